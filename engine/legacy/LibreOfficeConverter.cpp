#include "engine/legacy/LibreOfficeConverter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

#include "engine/legacy/ChildProcess.h"
#include "engine/legacy/SharedOffice.h"
#include "platform/Failure.h"

namespace deckweld::engine {

namespace fs = std::filesystem;

namespace {

constexpr char kOle2Magic[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
constexpr char kZipMagic[] = "PK\x03\x04";
// What LibreOffice printed is quoted in a failure up to this length (its end).
constexpr std::size_t kQuotedOutput = 2000;

[[noreturn]] void fail(const std::string& description) {
  throw Failure(ErrorNumber::AutomationUnspecified, description);
}

bool startsWith(const std::string& bytes, const char* magic, std::size_t length) {
  return bytes.size() >= length && bytes.compare(0, length, magic, length) == 0;
}

bool isOle2(const std::string& bytes) { return startsWith(bytes, kOle2Magic, 8); }
bool isZip(const std::string& bytes) { return startsWith(bytes, kZipMagic, 4); }

std::string quoted(const std::string& path) { return "\"" + path + "\""; }

std::string readFile(const std::string& path, const std::string& purpose) {
  std::ifstream in(path, std::ios::binary);
  if (!in) fail("Cannot " + purpose + " " + quoted(path) + ": " + std::strerror(errno) + ".");
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) fail("Cannot " + purpose + " " + quoted(path) + ": read error.");
  return bytes;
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

std::string readOutput(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool isExecutableFile(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

// Writes bytes beside target under a private name, then renames it over
// target, so target is either the old file or the complete new one.
void replaceAtomically(const std::string& target, const std::string& bytes) {
  const fs::path targetPath(target);
  fs::path folder = targetPath.parent_path();
  if (folder.empty()) folder = ".";
  std::string pattern = (folder / ("." + targetPath.filename().string() + ".deckweld-XXXXXX")).string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = mkstemp(name.data());
  if (fd < 0) {
    fail("Cannot write " + quoted(target) + ": " + std::strerror(errno) + ".");
  }
  const std::string temporary(name.data());
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);
  std::size_t written = 0;
  int err = 0;
  while (written < bytes.size()) {
    const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    written += static_cast<std::size_t>(n);
  }
  if (err == 0 && fsync(fd) != 0) err = errno;
  if (close(fd) != 0 && err == 0) err = errno;
  if (err == 0 && std::rename(temporary.c_str(), target.c_str()) != 0) err = errno;
  if (err != 0) {
    unlink(temporary.c_str());
    fail("Cannot write " + quoted(target) + ": " + std::strerror(err) + ".");
  }
}

}  // namespace

struct LibreOfficeConverter::Run {
  std::string program;
  std::vector<std::string> args;  // the conversion's own arguments
  std::string workFolder;
  std::string expectedOutput;
  std::string what;  // "converting \"x\"", for the failure texts
  ChildProcess::Clock::time_point deadline;
};

LibreOfficeConverter::LibreOfficeConverter(LibreOfficeOptions options) : options_(std::move(options)) {}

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
  ChildProcess::killAllGroups();
  std::lock_guard lock(rootMutex_);
  if (!liveRoot_.empty()) {
    std::error_code ec;
    fs::remove_all(liveRoot_, ec);
  }
}

void LibreOfficeConverter::requireNotGivenUp(const std::string& what) const {
  if (givenUp_.empty()) return;
  throw Failure(ErrorNumber::OperationAborted, "LibreOffice was not asked for " + what +
                                                   ": it failed earlier in this join, as reported then.");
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
  for (const auto& entry : fs::directory_iterator(root_, ec)) {
    const std::string name = entry.path().filename().string();
    if (name == "packages" || name.rfind("work-", 0) == 0) fs::remove_all(entry.path(), ec);
  }
  fs::create_directories(fs::path(root_) / "packages", ec);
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
    std::string folder = folders.substr(start, end - start);
    if (folder.empty()) folder = ".";
    const std::string candidate = folder + "/" + program;
    if (isExecutableFile(candidate)) return candidate;
    start = end + 1;
  }
  fail("LibreOffice is needed to " + purpose + ", but it is not installed: no " + quoted(program) +
       " program was found on the PATH.");
}

void LibreOfficeConverter::ensureFolder() {
  if (!root_.empty() && fs::is_directory(root_)) return;
  std::error_code ec;
  fs::path base = fs::temp_directory_path(ec);
  if (ec) base = "/tmp";
  std::string pattern = (base / "deckweld-legacy-XXXXXX").string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  if (!mkdtemp(name.data())) {
    fail("Cannot make a private folder for LibreOffice in " + quoted(base.string()) + ": " +
         std::strerror(errno) + ".");
  }
  root_ = name.data();
  {
    std::lock_guard rootLock(rootMutex_);
    liveRoot_ = root_;
  }
  fs::create_directories(fs::path(root_) / "packages", ec);
}

void LibreOfficeConverter::removeFolder() {
  if (root_.empty()) return;
  std::error_code ec;
  fs::remove_all(root_, ec);
  root_.clear();
  std::lock_guard rootLock(rootMutex_);
  liveRoot_.clear();
}

std::string LibreOfficeConverter::newWorkFolder() {
  const std::string folder = root_ + "/work-" + std::to_string(++counter_);
  std::error_code ec;
  fs::create_directories(folder + "/in", ec);
  fs::create_directories(folder + "/out", ec);
  if (ec) fail("Cannot make a private folder " + quoted(folder) + ": " + ec.message() + ".");
  return folder;
}

std::string LibreOfficeConverter::toOpenXml(const std::string& sourceFile) {
  std::lock_guard lock(mutex_);
  resume();
  const std::string bytes = readFile(sourceFile, "open");
  if (bytes.empty()) fail("Cannot open " + quoted(sourceFile) + ": the file is empty.");
  const std::string digest = PackageCache::digestOf(bytes);

  if (const std::string* remembered = cache_.find(digest)) {
    ensureFolder();
    const std::string package = root_ + "/packages/" + std::to_string(++counter_) + ".pptx";
    writeFile(package, *remembered);
    return package;
  }
  requireNotGivenUp("opening " + quoted(sourceFile));
  const std::string program = resolveProgram("open " + quoted(sourceFile));
  ensureFolder();
  const std::string package = root_ + "/packages/" + std::to_string(++counter_) + ".pptx";

  const std::string work = newWorkFolder();
  const std::string input = work + "/in/source." + importExtension(bytes, sourceFile);
  writeFile(input, bytes);
  const std::string output = convert(program, input, "pptx:Impress MS PowerPoint 2007 XML", "pptx",
                                     "converting " + quoted(sourceFile) + " to an Open XML presentation");
  std::string result = readFile(output, "read the converted");
  std::error_code ec;
  fs::remove_all(work, ec);
  if (!isZip(result)) {
    fail("LibreOffice could not convert " + quoted(sourceFile) +
         " to an Open XML presentation: what it wrote is not an Open XML package.");
  }
  writeFile(package, result);
  cache_.remember(digest, std::move(result));
  return package;
}

void LibreOfficeConverter::toLegacy(const std::string& openXmlFile, const std::string& targetFile) {
  std::lock_guard lock(mutex_);
  resume();
  requireNotGivenUp("saving " + quoted(targetFile) + " as a PowerPoint 97-2003 presentation");
  std::string package = readFile(openXmlFile, "read");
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
  writeFile(input, package);
  const std::string output =
      convert(program, input, "ppt:MS PowerPoint 97", "ppt",
              "saving " + quoted(targetFile) + " as a PowerPoint 97-2003 presentation");
  const std::string result = readFile(output, "read the converted");
  std::error_code ec;
  fs::remove_all(work, ec);
  if (!isOle2(result)) {
    fail("LibreOffice could not save " + quoted(targetFile) +
         " as a PowerPoint 97-2003 presentation: what it wrote is not a 97-2003 file.");
  }
  replaceAtomically(targetFile, result);
  cache_.remember(PackageCache::digestOf(result), std::move(package));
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
  try {
    if (options_.sharedInstance && !sharedBroken_) return runShared(run);
    return runSeparately(run);
  } catch (const Failure& failure) {
    if (inJoin_) givenUp_ = failure.description();
    throw;
  }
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

ChildProcess startOrFail(const std::string& program, const std::vector<std::string>& args,
                         const std::string& log, bool watched, const std::string& what) {
  try {
    // LibreOffice's own temporary files stay in the private folder.
    const std::string temporary = std::filesystem::path(log).parent_path().string() + "/tmp";
    std::error_code ec;
    std::filesystem::create_directories(temporary, ec);
    return ChildProcess::start(program, args, log, watched, ec ? std::string() : temporary);
  } catch (const std::system_error& error) {
    fail("LibreOffice could not be started for " + what + ": " + error.code().message() + ".");
  }
}

}  // namespace

std::string LibreOfficeConverter::runSeparately(const Run& run) {
  const std::string profile = root_ + "/profile";
  std::vector<std::string> args = commonArgs(run.program, profile);
  args.insert(args.end(), run.args.begin(), run.args.end());
  const std::string log = run.workFolder + "/office.log";
  ChildProcess office = startOrFail(run.program, args, log, false, run.what);
  ++officeStarts_;
  if (!office.waitUntil(run.deadline)) {
    office.endGroup(std::chrono::milliseconds(0));
    std::error_code ec;
    fs::remove_all(profile, ec);  // a profile left by a killed LibreOffice is not trusted again
    fail("LibreOffice did not finish " + run.what + " within " + seconds(options_.timeLimit) +
         " and was ended." + printed(readOutput(log)));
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
    fs::create_directories(folder, ec);
    try {
      shared_ = std::make_unique<SharedOffice>(run.program, commonArgs(run.program, profile), folder);
    } catch (const std::system_error& error) {
      fail("LibreOffice could not be started for " + run.what + ": " + error.code().message() + ".");
    }
    ++officeStarts_;
    if (!shared_->waitReady(run.deadline)) {
      const bool timedOut = shared_->running();
      const std::string log = shared_->logFrom(0);
      shared_.reset();
      if (timedOut) {
        fs::remove_all(profile, ec);
        fail("LibreOffice did not finish " + run.what + " within " + seconds(options_.timeLimit) +
             " and was ended." + printed(log));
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
  ChildProcess messenger = startOrFail(run.program, args, log, false, run.what);
  if (!messenger.waitUntil(run.deadline)) {
    messenger.endGroup(std::chrono::milliseconds(0));
    const std::string officeLog = shared_->logFrom(logStart);
    shared_.reset();
    fs::remove_all(profile, ec);
    fail("LibreOffice did not finish " + run.what + " within " + seconds(options_.timeLimit) +
         " and was ended." + printed(readOutput(log) + officeLog));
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
