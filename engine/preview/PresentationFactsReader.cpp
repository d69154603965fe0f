#include "engine/preview/PresentationFactsReader.h"

#include <exception>
#include <filesystem>
#include <system_error>

#include "engine/package/FileFormat.h"
#include "engine/preview/BoundedZip.h"
#include "engine/preview/CompoundFacts.h"
#include "engine/preview/OpenDocumentFacts.h"
#include "engine/preview/OpenXmlFacts.h"
#include "platform/Failure.h"

namespace deckweld::engine {

namespace {

// The engine's descriptions begin with the file's name; the look is shown
// beside that name already.
std::string withoutFileName(const std::string& description, const std::string& path) {
  const std::string prefix = path + ": ";
  return description.compare(0, prefix.size(), prefix) == 0 ? description.substr(prefix.size()) : description;
}

void readFacts(const std::string& path, const PackageLimits& limits, PresentationFacts& facts) {
  switch (detectFileFormat(path)) {
    case FileFormat::OpenXml:
      facts.kind = PresentationFacts::Kind::OpenXml;
      readOpenXmlFacts(BoundedZip(path, limits), facts);
      return;
    case FileFormat::OpenDocument:
      facts.kind = PresentationFacts::Kind::OpenDocument;
      readOpenDocumentFacts(BoundedZip(path, limits), facts);
      return;
    case FileFormat::LegacyBinary:
      facts.kind = PresentationFacts::Kind::Legacy97;
      facts.slides = compoundSlideCount(path);
      return;
    // A compound file whose directory this reader cannot follow still goes to
    // LibreOffice at a join, as any 97-2003 file does; it may well read it.
    case FileFormat::DamagedCompound:
      facts.kind = PresentationFacts::Kind::Legacy97;
      return;
    case FileFormat::EncryptedOpenXml:
      facts.kind = PresentationFacts::Kind::PasswordProtected;
      return;
    case FileFormat::Unknown:
      break;
  }
  throw Failure(ErrorNumber::AutomationUnspecified, "not a presentation");
}

}  // namespace

PresentationFacts PresentationFactsReader::read(const std::string& path) const {
  std::error_code sizeError;
  const auto size = std::filesystem::file_size(path, sizeError);
  // What was read before a failure is not to be trusted: a failed look tells
  // only why it failed, and the size.
  PresentationFacts failed;
  failed.fileSize = sizeError ? 0 : size;
  try {
    PresentationFacts facts;
    facts.fileSize = failed.fileSize;
    readFacts(path, limits_, facts);
    return facts;
  } catch (const Failure& failure) {
    failed.errorNumber = failure.number();
    failed.errorDescription = withoutFileName(failure.description(), path);
  } catch (const std::exception& failure) {
    failed.errorNumber = ErrorNumber::AutomationUnspecified;
    failed.errorDescription = withoutFileName(failure.what(), path);
  }
  return failed;
}

}  // namespace deckweld::engine
