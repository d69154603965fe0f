// The legacy converter over LibreOffice Impress run headless ("soffice"):
// what is asked of LibreOffice for each conversion and what is taken back. It
// runs with a user profile of its own in a private temporary folder
// (PrivateFolder), so a LibreOffice the user has open is neither used nor
// disturbed; every call has a time limit, after which LibreOffice is ended
// (OfficeProcess). By default one LibreOffice instance is kept running and
// every conversion is handed to it, which spares the start of a new
// LibreOffice per conversion. A converter made removes the private folders
// that killed programs left behind.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "engine/legacy/GiveUpRule.h"
#include "engine/legacy/LegacyConverter.h"
#include "engine/legacy/LibreOfficeOptions.h"
#include "engine/legacy/OfficeProcess.h"
#include "engine/legacy/PackageCache.h"
#include "engine/legacy/PrivateFolder.h"

namespace deckweld::engine {

class LibreOfficeConverter : public LegacyConverter {
 public:
  explicit LibreOfficeConverter(LibreOfficeOptions options = {});
  ~LibreOfficeConverter() override;
  LibreOfficeConverter(const LibreOfficeConverter&) = delete;
  LibreOfficeConverter& operator=(const LibreOfficeConverter&) = delete;

  std::string toOpenXml(const std::string& sourceFile) override;
  void toLegacy(const std::string& openXmlFile, const std::string& targetFile) override;
  // Ends the LibreOffice instance and removes the private folder (a shared
  // instance and its profile only once keepAfterShutdown has passed without a
  // further conversion). The converter stays usable (a later call makes them
  // anew) and keeps the packages it remembers.
  void shutdown() override;
  // Outside a join, shutdown() ends LibreOffice and removes the private
  // folder at once. Within one, a LibreOffice that could not be started or
  // did not finish within the time limit is not asked again: later
  // conversions fail at once with OperationAborted, saying why without naming
  // a file, so the user is told the reason once. A file LibreOffice cannot
  // read fails alone; the next one is converted as usual.
  void beginJoin() override;
  void endJoin() override;
  void abandon() noexcept override;

  // The private folder of this converter (empty until the first conversion).
  std::string privateFolder() const;
  // How many LibreOffice processes this converter started (conversions handed
  // to a running instance start only a short-lived messenger, not counted).
  int officeStarts() const;

  // The most LibreOffice may write for an input of inputBytes: more is taken
  // for a fault, not a presentation.
  static std::uintmax_t outputLimit(std::uintmax_t inputBytes);

 private:
  // Converts input (a file in a work folder) with the given --convert-to
  // argument; returns the path of the output LibreOffice wrote.
  std::string convert(const std::string& program, const std::string& input, const std::string& target,
                      const std::string& outputExtension, const std::string& what);
  std::string resolveProgram(const std::string& purpose) const;
  void endNow();

  LibreOfficeOptions options_;
  // Held by every call, for the whole of a conversion.
  mutable std::mutex mutex_;
  PackageCache cache_;
  GiveUpRule giveUpRule_;
  PrivateFolder folder_;
  OfficeProcess office_;
};

// The converter the program uses: LibreOffice found on the PATH, default time
// limit, one shared instance.
std::shared_ptr<LegacyConverter> makeLibreOfficeConverter();

}  // namespace deckweld::engine
