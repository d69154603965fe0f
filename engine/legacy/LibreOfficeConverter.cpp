/*
 * Converts presentations by copying each input into a fresh work folder under the private folder,
 * handing that copy to LibreOffice through OfficeProcess, and checking what LibreOffice wrote
 * before it is used. The conversions and the join, shutdown and query calls take mutex_ for their
 * whole run; abandon takes no lock. toOpenXml answers from the package cache when it already knows
 * the source's digest. toLegacy fills that cache, keyed by the 97-2003 file it wrote, so reopening
 * that file needs no LibreOffice. endNow ends LibreOffice before it removes the private folder
 * that holds LibreOffice's profile.
 */
#include "engine/legacy/LibreOfficeConverter.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

#include "engine/legacy/ConversionFailure.h"
#include "engine/legacy/ProgramLookup.h"
#include "platform/Failure.h"
#include "platform/ReplacementFile.h"

namespace deckweld::engine {

namespace fs = std::filesystem;

namespace {

// The leading bytes that importExtension takes for a 97-2003 file and for a ZIP package, and that
// checkOutput requires at the start of LibreOffice's output.
constexpr char kOle2Magic[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
constexpr char kZipMagic[] = "PK\x03\x04";
// 1 << 20 = 1048576 bytes, used for message sizes, the output limit and the copy buffer.
constexpr std::size_t kMegabyte = std::size_t{1} << 20;

bool startsWith(const std::string& bytes, const char* magic, std::size_t length) {
  // Input shorter than the magic never matches, so an empty or unreadable head matches no format.
  return bytes.size() >= length && bytes.compare(0, length, magic, length) == 0;
}

bool isOle2(const std::string& bytes) { return startsWith(bytes, kOle2Magic, 8); }
bool isZip(const std::string& bytes) { return startsWith(bytes, kZipMagic, 4); }

// The size of a file to read, failing as "Cannot <purpose> <path>: why.".
std::uintmax_t sizeOf(const std::string& path, const std::string& purpose) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0)
    failConversion("Cannot " + purpose + " " + quotedPath(path) + ": " + std::strerror(errno) + ".");
  if (S_ISDIR(st.st_mode)) failConversion("Cannot " + purpose + " " + quotedPath(path) + ": it is a folder.");
  return static_cast<std::uintmax_t>(st.st_size);
}

// Up to limit bytes from the start of a file (fewer when it is shorter or
// cannot be read).
std::string readHead(const std::string& path, std::size_t limit) {
  // The buffer starts at the full limit and is cut to what was read; a file that cannot be opened
  // gives an empty string.
  std::string bytes(limit, '\0');
  std::size_t got = 0;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    while (got < limit) {
      const ssize_t n = read(fd, bytes.data() + got, limit - got);
      if (n > 0) {
        got += static_cast<std::size_t>(n);
      } else if (n == 0 || errno != EINTR) {
        break;
      }
    }
    close(fd);
  }
  bytes.resize(got);
  return bytes;
}

// A whole file of known, bounded size.
std::string readFile(const std::string& path, const std::string& purpose) {
  // Called only after cache_.fits has accepted the file's size, so holding the whole file in
  // memory is bounded.
  std::ifstream in(path, std::ios::binary);
  if (!in) failConversion("Cannot " + purpose + " " + quotedPath(path) + ": " + std::strerror(errno) + ".");
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) failConversion("Cannot " + purpose + " " + quotedPath(path) + ": read error.");
  return std::move(bytes).str();
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // close() flushes the stream, so a failure while flushing is also caught by the test below.
  out.close();
  if (!out) failConversion("Cannot write the private copy " + quotedPath(path) + ".");
}

// The name LibreOffice is given for a file to import: the content decides the
// extension, so a .pps or a .ppt named .pot reads as what it is.
std::string importExtension(const std::string& bytes, const std::string& sourceFile) {
  if (isOle2(bytes)) return "ppt";
  if (isZip(bytes)) {
    // An OpenDocument package stores its media type first, uncompressed.
    if (bytes.size() >= 38 && bytes.compare(30, 8, "mimetype") == 0) {
      const auto mediaType = bytes.find("opendocument", 38);
      // The media type must begin before byte 100; the caller passes a 128-byte head, so the
      // search covers bytes 38 to 127.
      if (mediaType != std::string::npos && mediaType < 100) return "odp";
    }
    return "pptx";
  }
  // Text that starts with an XML declaration is handed over as "fodp".
  if (startsWith(bytes, "<?xml", 5)) return "fodp";
  // Older formats: let LibreOffice's own detection look at the file under its
  // own extension when that is a plain one.
  std::string extension = fs::path(sourceFile).extension().string();
  if (!extension.empty()) extension.erase(0, 1);
  bool plain = !extension.empty() && extension.size() <= 5;
  for (char c : extension) {
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) plain = false;
  }
  return plain ? extension : "ppt";
}

std::string sizeText(std::uintmax_t bytes) {
  // Below 1 MB the size is given exactly; above that it is whole megabytes rounded down, so
  // 1572864 bytes reads "1 MB".
  if (bytes < kMegabyte) return std::to_string(bytes) + " bytes";
  return std::to_string(bytes / kMegabyte) + " MB";
}

// Copies the file source over target through a new file beside it, a piece
// at a time, so target is either the old file or the complete new one.
void replaceAtomically(const std::string& target, const std::string& source) {
  // Every Failure, whether from ReplacementFile or from reading source, becomes one conversion
  // failure naming target. The source descriptor is closed on each way out of the loop.
  try {
    ReplacementFile file(target);
    const int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) throw failureFromErrno(errno, source);
    std::vector<char> buffer(kMegabyte);
    for (;;) {
      const ssize_t got = read(in, buffer.data(), buffer.size());
      if (got == 0) break;
      // An interrupted read is retried, not treated as an error.
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        const int err = errno;
        close(in);
        throw failureFromErrno(err, source);
      }
      try {
        file.write(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
      } catch (...) {
        close(in);
        throw;
      }
    }
    close(in);
    file.commit(true);
  } catch (const Failure& failure) {
    failConversion("Cannot write " + quotedPath(target) + ": " + failure.description() + ".");
  }
}

// Fails for one file when LibreOffice's output is not what was asked: not
// there, larger than any conversion of the input gives, or not of the
// format (magic, its first bytes). Nothing of it is read but those bytes.
void checkOutput(const std::string& output, std::uintmax_t inputBytes, const char* magic,
                 std::size_t magicLength, const std::string& refusal, const std::string& format) {
  // The checks run in order: a regular file, then the size, then the magic. An oversized or
  // non-regular output is therefore rejected before any of it is opened.
  struct stat st {};
  if (stat(output.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    failConversion(refusal + ": what it wrote is not " + format + ".");
  }
  const auto bytes = static_cast<std::uintmax_t>(st.st_size);
  const std::uintmax_t limit = LibreOfficeConverter::outputLimit(inputBytes);
  if (bytes > limit) {
    failConversion(refusal + ": what it wrote is " + sizeText(bytes) + ", more than the " + sizeText(limit) +
                   " a conversion of " + sizeText(inputBytes) + " may give.");
  }
  if (!startsWith(readHead(output, magicLength), magic, magicLength)) {
    failConversion(refusal + ": what it wrote is not " + format + ".");
  }
}

}  // namespace

// Example: a 2 MB input allows 40 MB + 100 MB = 140 MB. Even a tiny input allows 100 MB.
std::uintmax_t LibreOfficeConverter::outputLimit(std::uintmax_t inputBytes) {
  return 20 * inputBytes + 100 * std::uintmax_t{kMegabyte};
}

LibreOfficeConverter::LibreOfficeConverter(LibreOfficeOptions options)
    : options_(std::move(options)), office_(options_, giveUpRule_, mutex_, [this] { folder_.remove(); }) {
  PrivateFolder::removeLeftFolders();
}

LibreOfficeConverter::~LibreOfficeConverter() {
  office_.stopIdleEnd();
  std::lock_guard lock(mutex_);
  endNow();
}

std::string LibreOfficeConverter::privateFolder() const {
  std::lock_guard lock(mutex_);
  return folder_.path();
}

int LibreOfficeConverter::officeStarts() const {
  std::lock_guard lock(mutex_);
  return office_.starts();
}

void LibreOfficeConverter::shutdown() {
  std::lock_guard lock(mutex_);
  // Inside a join with an instance kept while idle, only the work folders are cleared. LibreOffice
  // and its profile stay for the join's next file until endJoin ends them.
  if (giveUpRule_.inJoin() && office_.keepWhileIdle()) {
    folder_.clearWork();
    return;
  }
  endNow();
}

void LibreOfficeConverter::beginJoin() {
  std::lock_guard lock(mutex_);
  giveUpRule_.beginJoin();
}

void LibreOfficeConverter::endJoin() {
  std::lock_guard lock(mutex_);
  giveUpRule_.endJoin();
  endNow();
}

// Takes no lock: a conversion in another thread may hold mutex_ for its whole run, and this call
// must not wait for it.
void LibreOfficeConverter::abandon() noexcept {
  // No LibreOffice starts after this, and none of its folders is made anew:
  // the conversion under way goes on in another thread until the program
  // ends, and finds them gone.
  office_.abandon();
  folder_.abandon();
}

// LibreOffice first, then its profile.
void LibreOfficeConverter::endNow() {
  office_.end();
  folder_.remove();
}

std::string LibreOfficeConverter::resolveProgram(const std::string& purpose) const {
  const std::string& program = options_.program;
  // An empty result means the program was not found. The message depends on whether program
  // contains a slash (a path, e.g. "/opt/x/soffice") or is a bare name looked up on PATH.
  std::string found = findProgramOnPath(program);
  if (!found.empty()) return found;
  if (program.find('/') != std::string::npos) {
    failConversion("LibreOffice is needed to " + purpose + ", but it is not installed at " +
                   quotedPath(program) + " (no such program there).");
  }
  failConversion("LibreOffice is needed to " + purpose + ", but it is not installed: no " +
                 quotedPath(program) + " program was found on the PATH.");
}

std::string LibreOfficeConverter::toOpenXml(const std::string& sourceFile) {
  std::lock_guard lock(mutex_);
  office_.resume();
  const std::uintmax_t sourceBytes = sizeOf(sourceFile, "open");
  // An empty source is refused before any LibreOffice is started.
  if (sourceBytes == 0) failConversion("Cannot open " + quotedPath(sourceFile) + ": the file is empty.");
  const std::string digest = PackageCache::digestOfFile(sourceFile);
  // An empty digest is taken to mean the source could not be read.
  if (digest.empty())
    failConversion("Cannot open " + quotedPath(sourceFile) + ": " + std::strerror(errno) + ".");

  // On a cache hit, each call gets the remembered bytes in a new package path. The give-up rule
  // and the program lookup are not consulted, so a remembered file opens even after LibreOffice
  // was given up or is absent.
  if (const std::string* remembered = cache_.find(digest)) {
    folder_.ensure();
    const std::string package = folder_.newPackagePath();
    writeFile(package, *remembered);
    return package;
  }
  // Only a cache miss needs LibreOffice, so the give-up check comes here, after the cache.
  giveUpRule_.requireNotGivenUp();
  const std::string program = resolveProgram("open " + quotedPath(sourceFile));
  folder_.ensure();
  const std::string package = folder_.newPackagePath();

  const std::string work = folder_.newWorkFolder();
  // The input is named work/in/source.<ext>; 128 bytes of head cover every check importExtension
  // makes.
  const std::string input = work + "/in/source." + importExtension(readHead(sourceFile, 128), sourceFile);
  std::error_code ec;
  fs::copy_file(sourceFile, input, ec);
  if (ec) failConversion("Cannot write the private copy " + quotedPath(input) + ": " + ec.message() + ".");
  const std::string output = convert(program, input, "pptx:Impress MS PowerPoint 2007 XML", "pptx",
                                     "converting " + quotedPath(sourceFile) + " to an Open XML presentation");
  checkOutput(output, sourceBytes, kZipMagic, 4,
              "LibreOffice could not convert " + quotedPath(sourceFile) + " to an Open XML presentation",
              "an Open XML package");
  // Moved into place, not read: only a package the memory keeps is read.
  if (std::rename(output.c_str(), package.c_str()) != 0) {
    failConversion("Cannot move the converted " + quotedPath(output) +
                   " into place: " + std::strerror(errno) + ".");
  }
  // Errors removing the work folder are ignored; the package is already in place.
  fs::remove_all(work, ec);
  // Only a package whose size cache_.fits accepts is read back into memory.
  if (cache_.fits(sizeOf(package, "read the converted"))) {
    cache_.remember(digest, readFile(package, "read the converted"));
  }
  return package;
}

void LibreOfficeConverter::toLegacy(const std::string& openXmlFile, const std::string& targetFile) {
  std::lock_guard lock(mutex_);
  office_.resume();
  giveUpRule_.requireNotGivenUp();
  const std::uintmax_t packageBytes = sizeOf(openXmlFile, "read");
  const std::string program =
      resolveProgram("save " + quotedPath(targetFile) + " as a PowerPoint 97-2003 presentation");
  const fs::path targetFolder = fs::path(targetFile).parent_path();
  // A bare file name has an empty parent, so "deck.ppt" is checked in ".".
  const std::string folder = targetFolder.empty() ? "." : targetFolder.string();
  // The target folder must be writable before LibreOffice is started, so an unwritable target
  // fails without a conversion.
  if (access(folder.c_str(), W_OK) != 0) {
    failConversion("Cannot write " + quotedPath(targetFile) + ": " + std::strerror(errno) + ".");
  }
  folder_.ensure();
  const std::string work = folder_.newWorkFolder();
  const std::string input = work + "/in/source.pptx";
  std::error_code ec;
  fs::copy_file(openXmlFile, input, ec);
  if (ec) failConversion("Cannot write the private copy " + quotedPath(input) + ": " + ec.message() + ".");
  const std::string output =
      convert(program, input, "ppt:MS PowerPoint 97", "ppt",
              "saving " + quotedPath(targetFile) + " as a PowerPoint 97-2003 presentation");
  checkOutput(
      output, packageBytes, kOle2Magic, 8,
      "LibreOffice could not save " + quotedPath(targetFile) + " as a PowerPoint 97-2003 presentation",
      "a 97-2003 file");
  // The digest is taken only when the package fits the cache, because the package is what gets
  // remembered. The key is the 97-2003 output, so a later toOpenXml of targetFile gets this
  // package back.
  const std::string digest = cache_.fits(packageBytes) ? PackageCache::digestOfFile(output) : std::string();
  replaceAtomically(targetFile, output);
  // Runs only after replaceAtomically succeeded; if that throws, nothing is remembered.
  if (!digest.empty()) cache_.remember(digest, readFile(input, "read"));
  fs::remove_all(work, ec);
}

std::string LibreOfficeConverter::convert(const std::string& program, const std::string& input,
                                          const std::string& target, const std::string& outputExtension,
                                          const std::string& what) {
  const fs::path inputPath(input);
  // The input's grandparent is the work folder: work/in/source.odp gives work, output goes to
  // work/out, and the expected output is work/out/source.pptx.
  const std::string work = inputPath.parent_path().parent_path().string();
  OfficeRun run;
  run.program = program;
  run.args = {"--convert-to", target, "--outdir", work + "/out", input};
  run.workFolder = work;
  run.expectedOutput = work + "/out/" + inputPath.stem().string() + "." + outputExtension;
  run.what = what;
  return office_.run(run, folder_.path());
}

std::shared_ptr<LegacyConverter> makeLibreOfficeConverter() {
  return std::make_shared<LibreOfficeConverter>();
}

}  // namespace deckweld::engine
