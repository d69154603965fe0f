/*
 * Runs LibreOffice for one conversion at a time, either by handing the conversion to a kept
 * SharedOffice through a short-lived messenger process or by starting a LibreOffice of its own.
 * run() takes one deadline from the options' time limit and picks the path. A shared instance that
 * exits before it is ready sets sharedBroken_, and every later call goes the separate way. After
 * keepWhileIdle(), a thread in endWhenIdle() waits under guard_ until idleUntil_ and ends the
 * instance unless resume() or stopIdleEnd() comes first.
 */
#include "engine/legacy/OfficeProcess.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/legacy/ChildProcess.h"
#include "engine/legacy/ConversionFailure.h"
#include "engine/legacy/GiveUpRule.h"
#include "engine/legacy/SharedOffice.h"

namespace deckweld::engine {

namespace fs = std::filesystem;

namespace {

// What LibreOffice printed is quoted in a failure up to this length (its end).
constexpr std::size_t kQuotedOutput = 2000;

// "file://" URL of an absolute path, every byte outside the unreserved set
// percent-encoded (spaces, non-Latin names).
std::string fileUrl(const std::string& path) {
  static const char* hex = "0123456789ABCDEF";
  std::string url = "file://";
  // Bytes are read as unsigned char so that bytes above 127 shift to a hex index of 0 to 15, never
  // a negative one.
  for (unsigned char c : path) {
    const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '/' || c == '-' || c == '.' || c == '_' || c == '~';
    if (keep) {
      url += static_cast<char>(c);
    } else {
      // A space (0x20) becomes "%20" and a UTF-8 byte 0xC3 becomes "%C3": the high nibble picks
      // the first digit, the low nibble the second.
      url += '%';
      url += hex[c >> 4];
      url += hex[c & 15];
    }
  }
  return url;
}

std::string trimmedOutput(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  // A 2500-byte text becomes "..." followed by its last 2000 bytes.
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
  // A missing log gives empty text, which printed() reports as nothing printed.
  if (!in) return {};
  const std::streamoff size = in.tellg();
  // Twice the quoted length (4000 bytes) is read from the end, which leaves room for trailing
  // whitespace that trimmedOutput strips before cutting. A shorter log is read from its start.
  const std::streamoff keep = static_cast<std::streamoff>(kQuotedOutput) * 2;
  in.seekg(size > keep ? size - keep : 0);
  std::ostringstream text;
  text << in.rdbuf();
  return std::move(text).str();
}

// The shared instance and every messenger or separate run get the same profile path as a file URL.
std::vector<std::string> commonArgs(const std::string& program, const std::string& profile) {
  return {program,        "-env:UserInstallation=" + fileUrl(profile),
          "--headless",   "--invisible",
          "--nologo",     "--norestore",
          "--nolockcheck"};
}

std::string seconds(std::chrono::milliseconds limit) {
  const auto count = limit.count();
  // 120000 ms gives "120 seconds"; 1500 ms gives "1.5 seconds".
  if (count % 1000 == 0) return std::to_string(count / 1000) + " seconds";
  char text[32];
  std::snprintf(text, sizeof text, "%.1f seconds", static_cast<double>(count) / 1000.0);
  return text;
}

}  // namespace

OfficeProcess::OfficeProcess(const LibreOfficeOptions& options, GiveUpRule& rule, std::mutex& guard,
                             std::function<void()> afterIdleEnd)
    : options_(options), rule_(rule), guard_(guard), afterIdleEnd_(std::move(afterIdleEnd)) {}

// Resetting shared_ destroys the SharedOffice, whose destructor ends its process group.
OfficeProcess::~OfficeProcess() { shared_.reset(); }

void OfficeProcess::stopIdleEnd() {
  {
    std::lock_guard lock(guard_);
    // closing_ is set under guard_ so that the idle thread sees it between waits. The join happens
    // without guard_ held, because that thread takes guard_ itself.
    closing_ = true;
  }
  wake_.notify_all();
  if (idleEnder_.joinable()) idleEnder_.join();
}

// Called under guard_. Nothing is kept when there is no instance, when keepAfterShutdown is zero
// or less, or when the instance has stopped. The idle thread is started once and reused, and the
// notify wakes it to take up the new idleUntil_.
bool OfficeProcess::keepWhileIdle() {
  if (!shared_ || options_.keepAfterShutdown.count() <= 0 || !shared_->running()) return false;
  idle_ = true;
  idleUntil_ = std::chrono::steady_clock::now() + options_.keepAfterShutdown;
  if (!idleEnder_.joinable()) idleEnder_ = std::thread([this] { endWhenIdle(); });
  wake_.notify_all();
  return true;
}

// No notify is needed: the thread wakes at idleUntil_ at the latest, finds idle_ false and goes
// back to waiting.
void OfficeProcess::resume() { idle_ = false; }

void OfficeProcess::end() {
  idle_ = false;
  shared_.reset();
}

void OfficeProcess::abandon() noexcept {
  refused_ = true;
  ChildProcess::killAllGroups();
}

void OfficeProcess::endWhenIdle() {
  std::unique_lock lock(guard_);
  while (!closing_) {
    if (!idle_) {
      wake_.wait(lock, [this] { return closing_ || idle_; });
      continue;
    }
    wake_.wait_until(lock, idleUntil_, [this] { return closing_ || !idle_; });
    // A later keepWhileIdle() may have moved idleUntil_ further on. If so, the loop waits again
    // instead of ending the instance early.
    if (closing_ || !idle_ || std::chrono::steady_clock::now() < idleUntil_) continue;
    // end() and afterIdleEnd_ both run with guard_ held.
    end();
    afterIdleEnd_();
  }
}

std::string OfficeProcess::run(const OfficeRun& run, const std::string& folder) {
  // The deadline is taken once and covers starting LibreOffice as well, so a slow start leaves
  // less time for the conversion.
  const auto deadline = ChildProcess::Clock::now() + options_.timeLimit;
  // sharedBroken_ never resets, so the fallback lasts for this object's life.
  if (options_.sharedInstance && !sharedBroken_) return runShared(run, folder, deadline);
  return runSeparately(run, folder, deadline);
}

// One LibreOffice (or messenger) for a conversion; its own temporary files
// stay in the private folder.
ChildProcess OfficeProcess::startOrGiveUp(const OfficeRun& run, const std::string& profile,
                                          const std::string& log) {
  std::vector<std::string> args = commonArgs(run.program, profile);
  args.insert(args.end(), run.args.begin(), run.args.end());
  // The temporary folder sits beside the log, in the conversion's work folder. If it cannot be
  // made, an empty string is passed instead.
  const std::string temporary = fs::path(log).parent_path().string() + "/tmp";
  std::error_code ec;
  fs::create_directory(temporary, ec);
  try {
    // &refused_ is handed to ChildProcess so that a start can see the flag abandon() sets.
    return ChildProcess::start(run.program, args, log, ec ? std::string() : temporary, &refused_);
  } catch (const std::system_error& error) {
    // giveUpUnstarted is [[noreturn]], so control never reaches the end of this function without a
    // value.
    giveUpUnstarted(run.what, error);
  }
}

void OfficeProcess::giveUpUnstarted(const std::string& what, const std::system_error& error) {
  rule_.giveUp("it could not be started: " + error.code().message(),
               "LibreOffice could not be started for " + what + ": " + error.code().message() + ".");
}

void OfficeProcess::giveUpAfterTimeLimit(const std::string& what, const std::string& printedText) {
  rule_.giveUp("it did not finish a conversion within " + seconds(options_.timeLimit),
               "LibreOffice did not finish " + what + " within " + seconds(options_.timeLimit) +
                   " and was ended." + printed(printedText));
}

std::string OfficeProcess::runSeparately(const OfficeRun& run, const std::string& folder,
                                         std::chrono::steady_clock::time_point deadline) {
  const std::string profile = folder + "/profile";
  const std::string log = run.workFolder + "/office.log";
  ChildProcess office = startOrGiveUp(run, profile, log);
  ++starts_;
  // On timeout the whole group is killed with no grace period.
  if (!office.waitUntil(deadline)) {
    office.endGroup(std::chrono::milliseconds(0));
    std::error_code ec;
    fs::remove_all(profile, ec);  // a profile left by a killed LibreOffice is not trusted again
    giveUpAfterTimeLimit(run.what, readOutput(log));
  }
  // Success is judged by the output file existing, not by LibreOffice's exit status.
  if (!fs::exists(run.expectedOutput)) {
    failConversion("LibreOffice failed " + run.what + "." + printed(readOutput(log)));
  }
  return run.expectedOutput;
}

std::string OfficeProcess::runShared(const OfficeRun& run, const std::string& folder,
                                     std::chrono::steady_clock::time_point deadline) {
  const std::string profile = folder + "/profile";
  std::error_code ec;
  // An instance that exited since the last conversion is dropped and started anew.
  if (shared_ && !shared_->running()) shared_.reset();
  if (!shared_) {
    const std::string officeFolder = folder + "/office";
    // The office folder is made fresh for each start, so a lock file left by an earlier instance
    // cannot make waitReady() report ready at once.
    fs::remove_all(officeFolder, ec);
    fs::create_directory(officeFolder, ec);
    try {
      shared_ = std::make_unique<SharedOffice>(run.program, commonArgs(run.program, profile), officeFolder,
                                               &refused_);
    } catch (const std::system_error& error) {
      giveUpUnstarted(run.what, error);
    }
    ++starts_;
    if (!shared_->waitReady(deadline)) {
      // waitReady() failed. A process still running means the deadline passed; one that has exited
      // would not stay up.
      const bool timedOut = shared_->running();
      const std::string log = shared_->logFrom(0);
      shared_.reset();
      if (timedOut) {
        fs::remove_all(profile, ec);
        giveUpAfterTimeLimit(run.what, log);
      }
      // It would not stay running: from now on every conversion starts one.
      sharedBroken_ = true;
      // The fallback keeps the same deadline, so the time already spent counts.
      return runSeparately(run, folder, deadline);
    }
  }

  // Only what the instance logs after this offset is quoted, which keeps earlier conversions'
  // output out of this failure.
  const std::size_t logStart = shared_->logSize();
  const std::string log = run.workFolder + "/messenger.log";
  // The messenger uses the same profile and is not counted in starts_.
  ChildProcess messenger = startOrGiveUp(run, profile, log);
  if (!messenger.waitUntil(deadline)) {
    messenger.endGroup(std::chrono::milliseconds(0));
    const std::string officeLog = shared_->logFrom(logStart);
    // After a messenger timeout the shared instance is ended too and its profile removed, so the
    // next conversion starts a fresh one.
    shared_.reset();
    fs::remove_all(profile, ec);
    giveUpAfterTimeLimit(run.what, readOutput(log) + officeLog);
  }
  if (!fs::exists(run.expectedOutput)) {
    failConversion("LibreOffice failed " + run.what + "." +
                   printed(readOutput(log) + shared_->logFrom(logStart)));
  }
  return run.expectedOutput;
}

}  // namespace deckweld::engine
