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

#include "engine/legacy/ChildProcess.h"
#include "engine/legacy/SharedOffice.h"
#include "platform/EndAtOnce.h"
#include "platform/Failure.h"
#include "platform/ReplacementFile.h"

namespace deckweld::engine {

namespace fs = std::filesystem;

namespace {

constexpr char kOle2Magic[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
constexpr char kZipMagic[] = "PK\x03\x04";
// What LibreOffice printed is quoted in a failure up to this length (its end).
constexpr std::size_t kQuotedOutput = 2000;
// The private folders' names, and the lock file in each.
constexpr char kFolderPrefix[] = "deckweld-legacy-";
constexpr char kLockName[] = "run.lock";
constexpr std::size_t kMegabyte = std::size_t{1} << 20;

[[noreturn]] void fail(const std::string& description) {
  throw Failure(ErrorNumber::AutomationUnspecified, description);
}

bool startsWith(const std::string& bytes, const char* magic, std::size_t length) {
  return bytes.size() >= length && bytes.compare(0, length, magic, length) == 0;
}

bool isOle2(const std::string& bytes) { return startsWith(bytes, kOle2Magic, 8); }
bool isZip(const std::string& bytes) { return startsWith(bytes, kZipMagic, 4); }

std::string quoted(const std::string& path) { return "\"" + path + "\""; }

// The size of a file to read, failing as "Cannot <purpose> <path>: why.".
std::uintmax_t sizeOf(const std::string& path, const std::string& purpose) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0)
    fail("Cannot " + purpose + " " + quoted(path) + ": " + std::strerror(errno) + ".");
  if (S_ISDIR(st.st_mode)) fail("Cannot " + purpose + " " + quoted(path) + ": it is a folder.");
  return static_cast<std::uintmax_t>(st.st_size);
}

// Up to limit bytes from the start of a file (fewer when it is shorter or
// cannot be read).
std::string readHead(const std::string& path, std::size_t limit) {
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
  std::ifstream in(path, std::ios::binary);
  if (!in) fail("Cannot " + purpose + " " + quoted(path) + ": " + std::strerror(errno) + ".");
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (in.bad()) fail("Cannot " + purpose + " " + quoted(path) + ": read error.");
  return std::move(bytes).str();
}

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) fail("Cannot write the private copy " + quoted(path) + ".");
}

// The name LibreOffice is given for a file to import: the content decides the
// extension, so a .pps or a .ppt named .pot reads as what it is.
std::string importExtension(const std::string& bytes, const std::string& sourceFile) {
  if (isOle2(bytes)) return "ppt";
  if (isZip(bytes)) {
    // An OpenDocument package stores its media type first, uncompressed.
    if (bytes.size() >= 38 && bytes.compare(30, 8, "mimetype") == 0) {
      const auto mediaType = bytes.find("opendocument", 38);
      if (mediaType != std::string::npos && mediaType < 100) return "odp";
    }
    return "pptx";
  }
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

// "file://" URL of an absolute path, every byte outside the unreserved set
// percent-encoded (spaces, non-Latin names).
std::string fileUrl(const std::string& path) {
  static const char* hex = "0123456789ABCDEF";
  std::string url = "file://";
  for (unsigned char c : path) {
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '/' || c == '-' || c == '.' || c == '_' || c == '~';
    if (keep) {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += hex[c >> 4];
      url += hex[c & 15];
    }
  }
  return url;
}

std::string trimmedOutput(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  if (text.size() > kQuotedOutput) text = "..." + text.substr(text.size() - kQuotedOutput);
  return text;
}

std::string printed(const std::string& text) {
  const std::string trimmed = trimmedOutput(text);
  if (trimmed.empty()) return " LibreOffice printed nothing.";
  return " LibreOffice printed:\n" + trimmed;
}

// What LibreOffice printed: only its end is quoted, so only the end is read.
std::string readOutput(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return {};
  const std::streamoff size = in.tellg();
  const std::streamoff keep = static_cast<std::streamoff>(kQuotedOutput) * 2;
  in.seekg(size > keep ? size - keep : 0);
  std::ostringstream text;
  text << in.rdbuf();
  return std::move(text).str();
}

std::string sizeText(std::uintmax_t bytes) {
  if (bytes < kMegabyte) return std::to_string(bytes) + " bytes";
  return std::to_string(bytes / kMegabyte) + " MB";
}

bool isExecutableFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// Copies the file source over target through a new file beside it, a piece
// at a time, so target is either the old file or the complete new one.
void replaceAtomically(const std::string& target, const std::string& source) {
  try {
    ReplacementFile file(target);
    const int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) throw failureFromErrno(errno, source);
    std::vector<char> buffer(kMegabyte);
    for (;;) {
      const ssize_t got = read(in, buffer.data(), buffer.size());
      if (got == 0) break;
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
    fail("Cannot write " + quoted(target) + ": " + failure.description() + ".");
  }
}

// Whether a folder is a private folder of this user: a real folder, not a
// link to one.
bool isOwnFolder(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid();
}

// Removes the private folders that runs ended without removing: the ones
// whose lock file is not locked (its program is gone). A folder without a
// lock file is being made, or is not ours to judge, and stays.
void removeLeftFolders(const fs::path& base) {
  std::error_code ec;
  fs::directory_iterator entries(base, ec);
  if (ec) return;
  for (; entries != fs::directory_iterator(); entries.increment(ec)) {
    const std::string name = entries->path().filename().string();
    if (name.rfind(kFolderPrefix, 0) != 0) continue;
    const std::string folder = entries->path().string();
    if (!isOwnFolder(folder)) continue;
    const int fd = open((folder + "/" + kLockName).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
      std::error_code removeError;
      fs::remove_all(folder, removeError);
    }
    close(fd);
  }
}

fs::path temporaryBase() {
  std::error_code ec;
  fs::path base = fs::temp_directory_path(ec);
  return ec ? fs::path("/tmp") : base;
}

// Fails for one file when LibreOffice's output is not what was asked: not
// there, larger than any conversion of the input gives, or not of the
// format (magic, its first bytes). Nothing of it is read but those bytes.
void checkOutput(const std::string& output, std::uintmax_t inputBytes, const char* magic,
                 std::size_t magicLength, const std::string& refusal, const std::string& format) {
  struct stat st {};
  if (stat(output.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
    fail(refusal + ": what it wrote is not " + format + ".");
  }
  const auto bytes = static_cast<std::uintmax_t>(st.st_size);
  const std::uintmax_t limit = LibreOfficeConverter::outputLimit(inputBytes);
  if (bytes > limit) {
    fail(refusal + ": what it wrote is " + sizeText(bytes) + ", more than the " + sizeText(limit) +
         " a conversion of " + sizeText(inputBytes) + " may give.");
  }
  if (!startsWith(readHead(output, magicLength), magic, magicLength)) {
    fail(refusal + ": what it wrote is not " + format + ".");
  }
}

}  // namespace

std::uintmax_t LibreOfficeConverter::outputLimit(std::uintmax_t inputBytes) {
  return 20 * inputBytes + 100 * std::uintmax_t{kMegabyte};
}

struct LibreOfficeConverter::Run {
  std::string program;
  std::vector<std::string> args;  // the conversion's own arguments
  std::string workFolder;
  std::string expectedOutput;
  std::string what;  // "converting \"x\"", for the failure texts
  ChildProcess::Clock::time_point deadline;
};

LibreOfficeConverter::LibreOfficeConverter(LibreOfficeOptions options) : options_(std::move(options)) {
  removeLeftFolders(temporaryBase());
}

LibreOfficeConverter::~LibreOfficeConverter() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  wake_.notify_all();
  if (idleEnder_.joinable()) idleEnder_.join();
  std::lock_guard lock(mutex_);
  endNow();
}

std::string LibreOfficeConverter::privateFolder() const {
  std::lock_guard lock(mutex_);
  return root_;
}

int LibreOfficeConverter::officeStarts() const {
  std::lock_guard lock(mutex_);
  return officeStarts_;
}

void LibreOfficeConverter::shutdown() {
  std::lock_guard lock(mutex_);
  if (inJoin_ && shared_ && options_.keepAfterShutdown.count() > 0 && shared_->running()) {
    clearWork();
    idle_ = true;
    idleUntil_ = std::chrono::steady_clock::now() + options_.keepAfterShutdown;
    if (!idleEnder_.joinable()) idleEnder_ = std::thread([this] { endWhenIdle(); });
    wake_.notify_all();
    return;
  }
  endNow();
}

void LibreOfficeConverter::beginJoin() {
  std::lock_guard lock(mutex_);
  inJoin_ = true;
  givenUp_.clear();
}

void LibreOfficeConverter::endJoin() {
  std::lock_guard lock(mutex_);
  inJoin_ = false;
  givenUp_.clear();
  endNow();
}

void LibreOfficeConverter::abandon() noexcept {
  // No LibreOffice starts after this, and none of its folders is made anew:
  // the conversion under way goes on in another thread until the program
  // ends, and finds them gone.
  abandoned_ = true;
  ChildProcess::killAllGroups();
  std::lock_guard lock(rootMutex_);
  if (liveRoot_.empty()) return;
  // Renamed first: whatever that conversion makes by path from now on fails.
  std::string folder = liveRoot_;
  const std::string ended = liveRoot_ + "-ended";
  if (std::rename(liveRoot_.c_str(), ended.c_str()) == 0) folder = ended;
  // What was being made as the folder was removed is removed by a further pass.
  for (int pass = 0; pass < 5; ++pass) {
    std::error_code ec;
    fs::remove_all(folder, ec);
    if (!fs::exists(folder, ec)) break;
  }
}

void LibreOfficeConverter::requireNotGivenUp() const {
  if (givenUp_.empty()) return;
  throw Failure(ErrorNumber::OperationAborted,
                "LibreOffice was not asked again in this join: " + givenUp_ + ".");
}

void LibreOfficeConverter::giveUp(const std::string& reason, const std::string& description) {
  if (inJoin_) givenUp_ = reason;
  fail(description);
}

void LibreOfficeConverter::resume() { idle_ = false; }

void LibreOfficeConverter::endNow() {
  idle_ = false;
  shared_.reset();
  removeFolder();
}

// Everything of the private folder but the shared instance's own: the
// packages handed out and the work folders.
void LibreOfficeConverter::clearWork() {
  if (root_.empty()) return;
  std::error_code ec;
  std::vector<fs::path> work;
  for (fs::directory_iterator entries(root_, ec); !ec && entries != fs::directory_iterator();
       entries.increment(ec)) {
    const std::string name = entries->path().filename().string();
    if (name == "packages" || name.rfind("work-", 0) == 0) work.push_back(entries->path());
  }
  for (const auto& path : work) fs::remove_all(path, ec);
  fs::create_directory(fs::path(root_) / "packages", ec);
}

void LibreOfficeConverter::endWhenIdle() {
  std::unique_lock lock(mutex_);
  while (!closing_) {
    if (!idle_) {
      wake_.wait(lock, [this] { return closing_ || idle_; });
      continue;
    }
    wake_.wait_until(lock, idleUntil_, [this] { return closing_ || !idle_; });
    if (closing_ || !idle_ || std::chrono::steady_clock::now() < idleUntil_) continue;
    endNow();
  }
}

std::string LibreOfficeConverter::resolveProgram(const std::string& purpose) const {
  const std::string& program = options_.program;
  if (program.find('/') != std::string::npos) {
    if (isExecutableFile(program)) return program;
    fail("LibreOffice is needed to " + purpose + ", but it is not installed at " + quoted(program) +
         " (no such program there).");
  }
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "";
  std::size_t start = 0;
  while (start <= folders.size()) {
    std::size_t end = folders.find(':', start);
    if (end == std::string::npos) end = folders.size();
    // An empty entry of the PATH names the current folder.
    const std::string candidate =
        (end > start ? folders.substr(start, end - start) : std::string(".")) + "/" + program;
    if (isExecutableFile(candidate)) return candidate;
    start = end + 1;
  }
  fail("LibreOffice is needed to " + purpose + ", but it is not installed: no " + quoted(program) +
       " program was found on the PATH.");
}

void LibreOfficeConverter::ensureFolder() {
  if (!root_.empty() && fs::is_directory(root_)) return;
  removeFolder();
  const fs::path base = temporaryBase();
  std::string pattern = (base / (std::string(kFolderPrefix) + "XXXXXX")).string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  // Made and registered for abandon() in one step: a program ending between
  // the two would leave the folder behind.
  std::lock_guard rootLock(rootMutex_);
  if (abandoned_) fail("LibreOffice is not started again: the program is ending.");
  if (!mkdtemp(name.data())) {
    fail("Cannot make a private folder for LibreOffice in " + quoted(base.string()) + ": " +
         std::strerror(errno) + ".");
  }
  const std::string folder = name.data();
  // The lock file appears under its name already locked, so no other program
  // ever finds it unlocked while this one lives.
  const std::string unlocked = folder + "/" + kLockName + ".new";
  const int fd = open(unlocked.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0 || flock(fd, LOCK_EX | LOCK_NB) != 0 ||
      std::rename(unlocked.c_str(), (folder + "/" + kLockName).c_str()) != 0) {
    const int err = errno;
    if (fd >= 0) close(fd);
    std::error_code ec;
    fs::remove_all(folder, ec);
    fail("Cannot make a private folder for LibreOffice in " + quoted(base.string()) + ": " +
         std::strerror(err) + ".");
  }
  root_ = folder;
  liveRoot_ = folder;
  lockFd_ = fd;
  std::error_code ec;
  fs::create_directory(fs::path(root_) / "packages", ec);
}

void LibreOfficeConverter::removeFolder() {
  std::lock_guard rootLock(rootMutex_);
  if (!root_.empty()) {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  // Unlocked only once removed: a folder still there is never taken for a
  // dead run's.
  if (lockFd_ >= 0) close(lockFd_);
  lockFd_ = -1;
  root_.clear();
  liveRoot_.clear();
}

// Every folder below the private folder is made only inside one that exists:
// a private folder removed by abandon() is never made anew.
std::string LibreOfficeConverter::newWorkFolder() {
  const std::string folder = root_ + "/work-" + std::to_string(++counter_);
  std::error_code ec;
  for (const std::string& path : {folder, folder + "/in", folder + "/out"}) {
    if (!ec) fs::create_directory(path, ec);
  }
  if (ec) fail("Cannot make a private folder " + quoted(folder) + ": " + ec.message() + ".");
  return folder;
}

std::string LibreOfficeConverter::toOpenXml(const std::string& sourceFile) {
  std::lock_guard lock(mutex_);
  resume();
  const std::uintmax_t sourceBytes = sizeOf(sourceFile, "open");
  if (sourceBytes == 0) fail("Cannot open " + quoted(sourceFile) + ": the file is empty.");
  const std::string digest = PackageCache::digestOfFile(sourceFile);
  if (digest.empty()) fail("Cannot open " + quoted(sourceFile) + ": " + std::strerror(errno) + ".");

  if (const std::string* remembered = cache_.find(digest)) {
    ensureFolder();
    const std::string package = root_ + "/packages/" + std::to_string(++counter_) + ".pptx";
    writeFile(package, *remembered);
    return package;
  }
  requireNotGivenUp();
  const std::string program = resolveProgram("open " + quoted(sourceFile));
  ensureFolder();
  const std::string package = root_ + "/packages/" + std::to_string(++counter_) + ".pptx";

  const std::string work = newWorkFolder();
  const std::string input = work + "/in/source." + importExtension(readHead(sourceFile, 128), sourceFile);
  std::error_code ec;
  fs::copy_file(sourceFile, input, ec);
  if (ec) fail("Cannot write the private copy " + quoted(input) + ": " + ec.message() + ".");
  const std::string output = convert(program, input, "pptx:Impress MS PowerPoint 2007 XML", "pptx",
                                     "converting " + quoted(sourceFile) + " to an Open XML presentation");
  checkOutput(output, sourceBytes, kZipMagic, 4,
              "LibreOffice could not convert " + quoted(sourceFile) + " to an Open XML presentation",
              "an Open XML package");
  // Moved into place, not read: only a package the memory keeps is read.
  if (std::rename(output.c_str(), package.c_str()) != 0) {
    fail("Cannot move the converted " + quoted(output) + " into place: " + std::strerror(errno) + ".");
  }
  fs::remove_all(work, ec);
  if (cache_.fits(sizeOf(package, "read the converted"))) {
    cache_.remember(digest, readFile(package, "read the converted"));
  }
  return package;
}

void LibreOfficeConverter::toLegacy(const std::string& openXmlFile, const std::string& targetFile) {
  std::lock_guard lock(mutex_);
  resume();
  requireNotGivenUp();
  const std::uintmax_t packageBytes = sizeOf(openXmlFile, "read");
  const std::string program =
      resolveProgram("save " + quoted(targetFile) + " as a PowerPoint 97-2003 presentation");
  const fs::path targetFolder = fs::path(targetFile).parent_path();
  const std::string folder = targetFolder.empty() ? "." : targetFolder.string();
  if (access(folder.c_str(), W_OK) != 0) {
    fail("Cannot write " + quoted(targetFile) + ": " + std::strerror(errno) + ".");
  }
  ensureFolder();
  const std::string work = newWorkFolder();
  const std::string input = work + "/in/source.pptx";
  std::error_code ec;
  fs::copy_file(openXmlFile, input, ec);
  if (ec) fail("Cannot write the private copy " + quoted(input) + ": " + ec.message() + ".");
  const std::string output =
      convert(program, input, "ppt:MS PowerPoint 97", "ppt",
              "saving " + quoted(targetFile) + " as a PowerPoint 97-2003 presentation");
  checkOutput(output, packageBytes, kOle2Magic, 8,
              "LibreOffice could not save " + quoted(targetFile) + " as a PowerPoint 97-2003 presentation",
              "a 97-2003 file");
  const std::string digest = cache_.fits(packageBytes) ? PackageCache::digestOfFile(output) : std::string();
  replaceAtomically(targetFile, output);
  if (!digest.empty()) cache_.remember(digest, readFile(input, "read"));
  fs::remove_all(work, ec);
}

std::string LibreOfficeConverter::convert(const std::string& program, const std::string& input,
                                          const std::string& target, const std::string& outputExtension,
                                          const std::string& what) {
  const fs::path inputPath(input);
  const std::string work = inputPath.parent_path().parent_path().string();
  Run run;
  run.program = program;
  run.args = {"--convert-to", target, "--outdir", work + "/out", input};
  run.workFolder = work;
  run.expectedOutput = work + "/out/" + inputPath.stem().string() + "." + outputExtension;
  run.what = what;
  run.deadline = ChildProcess::Clock::now() + options_.timeLimit;
  if (options_.sharedInstance && !sharedBroken_) return runShared(run);
  return runSeparately(run);
}

namespace {

std::vector<std::string> commonArgs(const std::string& program, const std::string& profile) {
  return {program,        "-env:UserInstallation=" + fileUrl(profile),
          "--headless",   "--invisible",
          "--nologo",     "--norestore",
          "--nolockcheck"};
}

std::string seconds(std::chrono::milliseconds limit) {
  const auto count = limit.count();
  if (count % 1000 == 0) return std::to_string(count / 1000) + " seconds";
  char text[32];
  std::snprintf(text, sizeof text, "%.1f seconds", static_cast<double>(count) / 1000.0);
  return text;
}

}  // namespace

ChildProcess LibreOfficeConverter::startOrGiveUp(const std::string& program,
                                                 const std::vector<std::string>& args, const std::string& log,
                                                 const std::string& what) {
  try {
    // LibreOffice's own temporary files stay in the private folder.
    const std::string temporary = std::filesystem::path(log).parent_path().string() + "/tmp";
    std::error_code ec;
    std::filesystem::create_directory(temporary, ec);
    return ChildProcess::start(program, args, log, ec ? std::string() : temporary, &abandoned_);
  } catch (const std::system_error& error) {
    giveUp("it could not be started: " + error.code().message(),
           "LibreOffice could not be started for " + what + ": " + error.code().message() + ".");
  }
}

void LibreOfficeConverter::giveUpAfterTimeLimit(const std::string& what, const std::string& printedText) {
  giveUp("it did not finish a conversion within " + seconds(options_.timeLimit),
         "LibreOffice did not finish " + what + " within " + seconds(options_.timeLimit) + " and was ended." +
             printed(printedText));
}

std::string LibreOfficeConverter::runSeparately(const Run& run) {
  const std::string profile = root_ + "/profile";
  std::vector<std::string> args = commonArgs(run.program, profile);
  args.insert(args.end(), run.args.begin(), run.args.end());
  const std::string log = run.workFolder + "/office.log";
  ChildProcess office = startOrGiveUp(run.program, args, log, run.what);
  ++officeStarts_;
  if (!office.waitUntil(run.deadline)) {
    office.endGroup(std::chrono::milliseconds(0));
    std::error_code ec;
    fs::remove_all(profile, ec);  // a profile left by a killed LibreOffice is not trusted again
    giveUpAfterTimeLimit(run.what, readOutput(log));
  }
  if (!fs::exists(run.expectedOutput)) {
    fail("LibreOffice failed " + run.what + "." + printed(readOutput(log)));
  }
  return run.expectedOutput;
}

std::string LibreOfficeConverter::runShared(const Run& run) {
  const std::string profile = root_ + "/profile";
  std::error_code ec;
  if (shared_ && !shared_->running()) shared_.reset();
  if (!shared_) {
    const std::string folder = root_ + "/office";
    fs::remove_all(folder, ec);
    fs::create_directory(folder, ec);
    try {
      shared_ =
          std::make_unique<SharedOffice>(run.program, commonArgs(run.program, profile), folder, &abandoned_);
    } catch (const std::system_error& error) {
      giveUp("it could not be started: " + error.code().message(),
             "LibreOffice could not be started for " + run.what + ": " + error.code().message() + ".");
    }
    ++officeStarts_;
    if (!shared_->waitReady(run.deadline)) {
      const bool timedOut = shared_->running();
      const std::string log = shared_->logFrom(0);
      shared_.reset();
      if (timedOut) {
        fs::remove_all(profile, ec);
        giveUpAfterTimeLimit(run.what, log);
      }
      // It would not stay running: from now on every conversion starts one.
      sharedBroken_ = true;
      return runSeparately(run);
    }
  }

  const std::size_t logStart = shared_->logSize();
  std::vector<std::string> args = commonArgs(run.program, profile);
  args.insert(args.end(), run.args.begin(), run.args.end());
  const std::string log = run.workFolder + "/messenger.log";
  ChildProcess messenger = startOrGiveUp(run.program, args, log, run.what);
  if (!messenger.waitUntil(run.deadline)) {
    messenger.endGroup(std::chrono::milliseconds(0));
    const std::string officeLog = shared_->logFrom(logStart);
    shared_.reset();
    fs::remove_all(profile, ec);
    giveUpAfterTimeLimit(run.what, readOutput(log) + officeLog);
  }
  if (!fs::exists(run.expectedOutput)) {
    fail("LibreOffice failed " + run.what + "." + printed(readOutput(log) + shared_->logFrom(logStart)));
  }
  return run.expectedOutput;
}

std::shared_ptr<LegacyConverter> makeLibreOfficeConverter() {
  return std::make_shared<LibreOfficeConverter>();
}

}  // namespace deckweld::engine
