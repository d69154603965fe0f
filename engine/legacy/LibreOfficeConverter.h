// The legacy converter over LibreOffice Impress run headless ("soffice"). It
// runs with a user profile of its own in a private temporary folder, so a
// LibreOffice the user has open is neither used nor disturbed; every call has
// a time limit, after which LibreOffice is ended. By default one LibreOffice
// instance is kept running and every conversion is handed to it, which spares
// the start of a new LibreOffice per conversion.
//
// The private folder holds a lock file, locked while the folder is in use. A
// program killed before it could remove its folder leaves it unlocked, and
// the next converter made removes it.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/legacy/LegacyConverter.h"
#include "engine/legacy/PackageCache.h"

namespace deckweld::engine {

class ChildProcess;
class SharedOffice;

struct LibreOfficeOptions {
  // The program to run: a path, or a name looked up on the PATH at each call.
  std::string program = "soffice";
  // The longest one conversion (including the start of LibreOffice) may take.
  std::chrono::milliseconds timeLimit = std::chrono::seconds(120);
  // Keep one LibreOffice running and hand every conversion to it; when false,
  // every conversion starts (and ends) a LibreOffice of its own.
  bool sharedInstance = true;
  // How long the shared LibreOffice outlives shutdown(), waiting for the next
  // conversion: the join quits the engine after every file and the next file
  // follows at once. Zero ends it at shutdown().
  std::chrono::milliseconds keepAfterShutdown = std::chrono::seconds(30);
};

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
  struct Run;
  std::string resolveProgram(const std::string& purpose) const;
  void ensureFolder();
  void removeFolder();
  std::string newWorkFolder();
  // Converts input (a file in a work folder) with the given --convert-to
  // argument; returns the path of the output LibreOffice wrote.
  std::string convert(const std::string& program, const std::string& input, const std::string& target,
                      const std::string& outputExtension, const std::string& what);
  std::string runSeparately(const Run& run);
  std::string runShared(const Run& run);
  void resume();
  void endNow();
  void clearWork();
  void endWhenIdle();
  // Fails at once when LibreOffice was given up in this join.
  void requireNotGivenUp() const;
  // Fails with description; within a join, LibreOffice is not asked again
  // (reason says why, without naming a file).
  [[noreturn]] void giveUp(const std::string& reason, const std::string& description);
  [[noreturn]] void giveUpAfterTimeLimit(const std::string& what, const std::string& printedText);
  ChildProcess startOrGiveUp(const std::string& program, const std::vector<std::string>& args,
                             const std::string& log, const std::string& what);

  LibreOfficeOptions options_;
  mutable std::mutex mutex_;
  std::string root_;
  int counter_ = 0;
  int officeStarts_ = 0;
  bool sharedBroken_ = false;
  std::unique_ptr<SharedOffice> shared_;
  PackageCache cache_;
  // The shared instance kept after shutdown() until idleUntil_; the thread
  // that ends it then.
  bool idle_ = false;
  bool closing_ = false;
  std::chrono::steady_clock::time_point idleUntil_;
  std::condition_variable wake_;
  std::thread idleEnder_;
  bool inJoin_ = false;
  std::string givenUp_;  // why LibreOffice is not asked again in this join
  // The private folder as abandon() reads it: never behind mutex_, which a
  // conversion holds while it waits for LibreOffice. Once abandoned, no
  // private folder is made again.
  std::mutex rootMutex_;
  std::string liveRoot_;
  std::atomic<bool> abandoned_{false};
  int lockFd_ = -1;  // the private folder's lock file, locked while in use
};

// The converter the program uses: LibreOffice found on the PATH, default time
// limit, one shared instance.
std::shared_ptr<LegacyConverter> makeLibreOfficeConverter();

}  // namespace deckweld::engine
