/*
 * Runs deckweld-join as a child process and builds the files its command-line tests feed it.
 * startJoin forks and execs the binary with an environment of its own, its standard error and
 * output sent to per-run temporary files, and with optional resource limits. finishJoin waits on
 * that child, collects its exit status, peak resident size and both files' text, then deletes the
 * files, so each StartedJoin is finished once. runJoin does both steps. The JoinCommandTest
 * fixture gives each suite a fresh folder and writes built or deliberately damaged decks into it.
 */
#include "tests/join/JoinCommand.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <fstream>
#include <iterator>
#include <sstream>

#include "tests/support/StandInOffice.h"
#include "tools/deckbuilder/DeckBuilder.h"

namespace deckweld::testsupport {

namespace fs = std::filesystem;

// The returned StartedJoin keeps pid -1 when either capture file cannot be opened; finishJoin then
// skips the wait but still reads and removes the files.
StartedJoin startJoin(const std::vector<std::string>& arguments, const std::string& path, ChildLimits limits,
                      const std::vector<std::string>& extraEnvironment) {
  // One file per run: runs may go on side by side.
  static std::atomic<int> runs{0};
  StartedJoin started;
  // The name combines this process's id with a counter, e.g. pid 4121's third run writes
  // deckweld-join-stderr-4121-3, so parallel test processes and threads get separate files.
  started.errors = fs::temp_directory_path() /
                   ("deckweld-join-stderr-" + std::to_string(getpid()) + "-" + std::to_string(++runs));
  // The binary is named by its absolute path in the build folder, not looked up on PATH.
  std::vector<std::string> all = {std::string(DECKWELD_BINARY_DIR) + "/bin/deckweld-join"};
  all.insert(all.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  // argv and envp point into the strings of all and environment, which stay alive until the
  // child's execve.
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The child inherits nothing from the test process: it sees PATH as given, HOME and the extras
  // only.
  std::vector<std::string> environment = {"PATH=" + path};
  bool homeGiven = false;
  // rfind with position 0 matches only a leading "HOME=", so a variable such as MYHOME= does not
  // count as giving HOME.
  for (const auto& variable : extraEnvironment) homeGiven = homeGiven || variable.rfind("HOME=", 0) == 0;
  if (!homeGiven) environment.push_back("HOME=" + fs::temp_directory_path().string());
  environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
  std::vector<char*> envp;
  for (auto& variable : environment) envp.push_back(variable.data());
  envp.push_back(nullptr);

  // Standard output goes beside standard error, e.g. deckweld-join-stderr-4121-3-stdout.
  started.output = started.errors.string() + "-stdout";
  // O_CLOEXEC keeps these descriptors out of other children; the copies that dup2 makes on 1 and 2
  // do not carry the flag, so they survive the exec.
  const int errorFd = ::open(started.errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (errorFd < 0) return started;
  const int outputFd = ::open(started.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (outputFd < 0) {
    ::close(errorFd);
    return started;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    // Only async-signal-safe calls between fork and exec.
    dup2(errorFd, STDERR_FILENO);
    dup2(outputFd, STDOUT_FILENO);
    // A join that hangs is ended by the alarm, which outlives the exec.
    alarm(300);
    if (limits.fileSizeLimit > 0) {
      // Writes past the limit then fail with EFBIG instead of killing the join.
      signal(SIGXFSZ, SIG_IGN);
      const struct rlimit limit { limits.fileSizeLimit, limits.fileSizeLimit };
      // Soft and hard limits are equal, so the child cannot raise them again.
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (limits.openFilesLimit > 0) {
      const struct rlimit limit { limits.openFilesLimit, limits.openFilesLimit };
      setrlimit(RLIMIT_NOFILE, &limit);
    }
    // Only a root run drops its identity. The group is changed first, since after setuid the
    // process could no longer change it. A failure exits 126, apart from 127 for a failed exec.
    if (limits.unprivileged && geteuid() == 0) {
      if (setgid(65534) != 0 || setuid(65534) != 0) _exit(126);
    }
    execve(argv[0], argv.data(), envp.data());
    // _exit skips the atexit handlers and stream flushes that the forked copy of the test process
    // would otherwise run.
    _exit(127);
  }
  ::close(errorFd);
  ::close(outputFd);
  started.pid = pid;
  return started;
}

// Reads the whole error file at call time, so it can be polled while the child runs; a missing
// file gives an empty string.
std::string errorsSoFar(const StartedJoin& started) {
  std::ifstream in(started.errors);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

JoinRun finishJoin(const StartedJoin& started) {
  JoinRun run;
  if (started.pid > 0) {
    int status = 0;
    struct rusage usage {};
    wait4(started.pid, &status, 0, &usage);
    // A child killed by a signal, such as the alarm's SIGALRM, gives -1; ru_maxrss is in kilobytes
    // on Linux.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.peakKilobytes = usage.ru_maxrss;
  }
  run.errors = errorsSoFar(started);
  run.output = readAll(started.output);
  // The capture files are gone after this, so a second finishJoin on the same StartedJoin finds
  // nothing to read.
  fs::remove(started.errors);
  fs::remove(started.output);
  return run;
}

JoinRun runJoin(const std::vector<std::string>& arguments, const std::string& path, ChildLimits limits,
                const std::vector<std::string>& extraEnvironment) {
  return finishJoin(startJoin(arguments, path, limits, extraEnvironment));
}

JoinRun runJoin(const std::vector<std::string>& arguments, const std::string& path,
                const std::vector<std::string>& extraEnvironment) {
  // Lets callers pass extra environment without spelling out ChildLimits.
  return runJoin(arguments, path, ChildLimits{}, extraEnvironment);
}

std::string waitingOffice(const fs::path& folder, const fs::path& go, const std::string& answer) {
  return StandInOffice(folder / "fake-office", answer, go).searchPath();
}

std::string legacyFileHead() {
  // Eight fixed bytes followed by 504 zero bytes, 512 in all.
  return std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(504, '\0');
}

void JoinCommandTest::SetUp() {
  // Named after the suite, whose name may hold a '/' (parameterised suites).
  std::string suite = testing::UnitTest::GetInstance()->current_test_info()->test_suite_name();
  // e.g. Cases/ProcedureResults becomes Cases-ProcedureResults, keeping the folder one level deep.
  std::replace(suite.begin(), suite.end(), '/', '-');
  folder = fs::temp_directory_path() / ("deckweld-" + suite + "-" + std::to_string(getpid()));
  // The folder is shared by every test of the suite in this process, so it is emptied before each
  // one.
  fs::remove_all(folder);
  fs::create_directories(folder / "out");
  fs::create_directories(folder / "no-libreoffice");
}

void JoinCommandTest::TearDown() { fs::remove_all(folder); }

std::string JoinCommandTest::deck(const std::string& name, int slides, const std::string& fileName) const {
  deckbuilder::DeckBuilder builder(name);
  for (int i = 0; i < slides; ++i) builder.addSlide({});
  const std::string path = (folder / (fileName.empty() ? name + ".pptx" : fileName)).string();
  builder.save(path);
  return path;
}

std::string JoinCommandTest::damagedDeck(const std::string& name, int slides, int broken,
                                         const std::string& fileName) const {
  deckbuilder::DeckBuilder builder(name);
  for (int i = 0; i < slides; ++i) builder.addSlide({});
  auto parts = builder.parts();
  // Slide parts are numbered from 1; a broken number beyond the slide count matches no part and
  // the deck stays whole.
  const std::string brokenPart = "ppt/slides/slide" + std::to_string(broken) + ".xml";
  for (auto& part : parts) {
    // Cutting at the last </p:cSld> drops that closing tag and everything after it in the slide's
    // XML.
    if (part.name == brokenPart) part.bytes.resize(part.bytes.rfind("</p:cSld>"));
  }
  const std::string path = (folder / fileName).string();
  // The parts are zipped directly instead of through save, so the cut part reaches the file as it
  // is.
  std::ofstream(path, std::ios::binary) << deckbuilder::zipParts(parts);
  return path;
}

}  // namespace deckweld::testsupport
