#include "engine/legacy/ChildProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <system_error>
#include <thread>
#include <utility>

extern char** environ;

namespace deckweld::engine {

namespace {

// The groups started and not yet reaped, kept where a program that ends at
// once can read them without a lock.
constexpr int kGroupSlots = 64;
std::atomic<pid_t> liveGroups[kGroupSlots];

void noteGroup(pid_t group) {
  for (auto& slot : liveGroups) {
    pid_t empty = 0;
    if (slot.compare_exchange_strong(empty, group)) return;
  }
}

void forgetGroup(pid_t group) {
  for (auto& slot : liveGroups) {
    pid_t expected = group;
    if (slot.compare_exchange_strong(expected, 0)) return;
  }
}

// The watchdog: a forked copy of this process that waits for the end of the
// pipe and then ends the group. Only async-signal-safe calls run in it, since
// the parent may have other threads.
[[noreturn]] void watchGroup(int readEnd, pid_t group) {
  for (int fd = 0; fd < 1024; ++fd) {
    if (fd != readEnd) close(fd);
  }
  setsid();  // a Ctrl-C or hang-up meant for the program does not end the watchdog
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGINT, &ignore, nullptr);
  sigaction(SIGHUP, &ignore, nullptr);
  sigaction(SIGPIPE, &ignore, nullptr);
  char byte = 0;
  for (;;) {
    const ssize_t n = read(readEnd, &byte, 1);
    if (n == 0) break;
    if (n < 0 && errno != EINTR) break;
  }
  kill(-group, SIGTERM);
  sleep(3);
  kill(-group, SIGKILL);
  _exit(0);
}

class SpawnSetup {
 public:
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions_);
    posix_spawnattr_init(&attr_);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attr_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attr_;
};

}  // namespace

ChildProcess::~ChildProcess() { release(); }

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      watchdog_(std::exchange(other.watchdog_, -1)),
      watchdogPipe_(std::exchange(other.watchdogPipe_, -1)),
      exited_(other.exited_),
      status_(other.status_) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    release();
    pid_ = std::exchange(other.pid_, -1);
    watchdog_ = std::exchange(other.watchdog_, -1);
    watchdogPipe_ = std::exchange(other.watchdogPipe_, -1);
    exited_ = other.exited_;
    status_ = other.status_;
  }
  return *this;
}

void ChildProcess::release() {
  if (pid_ > 0 && !exited_) endGroup(std::chrono::milliseconds(0));
  stopWatchdog();
  pid_ = -1;
}

ChildProcess ChildProcess::start(const std::string& program, const std::vector<std::string>& args,
                                 const std::string& outputFile, bool watched,
                                 const std::string& temporaryFolder) {
  SpawnSetup setup;
  posix_spawn_file_actions_addopen(&setup.actions_, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&setup.actions_, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                   0600);
  posix_spawn_file_actions_adddup2(&setup.actions_, 1, 2);

  sigset_t noSignals;
  sigemptyset(&noSignals);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int signal : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGCHLD}) sigaddset(&defaults, signal);
  posix_spawnattr_setsigmask(&setup.attr_, &noSignals);
  posix_spawnattr_setsigdefault(&setup.attr_, &defaults);
  posix_spawnattr_setpgroup(&setup.attr_, 0);
  posix_spawnattr_setflags(&setup.attr_, static_cast<short>(POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK |
                                                            POSIX_SPAWN_SETSIGDEF));

  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  std::vector<std::string> variables;
  std::vector<char*> environment;
  char** envp = environ;
  if (!temporaryFolder.empty()) {
    for (char** variable = environ; *variable != nullptr; ++variable) {
      if (std::strncmp(*variable, "TMPDIR=", 7) != 0) environment.push_back(*variable);
    }
    variables.push_back("TMPDIR=" + temporaryFolder);
    environment.push_back(variables.back().data());
    environment.push_back(nullptr);
    envp = environment.data();
  }

  ChildProcess child;
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, program.c_str(), &setup.actions_, &setup.attr_, argv.data(), envp);
  if (rc != 0) throw std::system_error(rc, std::generic_category(), program);
  child.pid_ = pid;
  noteGroup(pid);

  if (watched) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
      throw std::system_error(errno, std::generic_category(), "watchdog pipe");
    }
    const pid_t watchdog = fork();
    if (watchdog == 0) watchGroup(ends[0], pid);
    close(ends[0]);
    if (watchdog < 0) {
      const int err = errno;
      close(ends[1]);
      throw std::system_error(err, std::generic_category(), "watchdog");
    }
    child.watchdog_ = watchdog;
    child.watchdogPipe_ = ends[1];
  }
  return child;
}

bool ChildProcess::running() {
  if (pid_ <= 0 || exited_) return false;
  int status = 0;
  const pid_t rc = waitpid(pid_, &status, WNOHANG);
  if (rc == pid_) {
    exited_ = true;
    status_ = status;
    forgetGroup(pid_);
    return false;
  }
  if (rc < 0 && errno == ECHILD) {
    exited_ = true;
    forgetGroup(pid_);
    return false;
  }
  return true;
}

bool ChildProcess::waitUntil(Clock::time_point deadline) {
  for (;;) {
    if (!running()) return true;
    const auto now = Clock::now();
    if (now >= deadline) return false;
    const auto step = std::chrono::milliseconds(10);
    std::this_thread::sleep_for(std::min<Clock::duration>(step, deadline - now));
  }
}

void ChildProcess::endGroup(std::chrono::milliseconds grace) {
  stopWatchdog();
  if (pid_ <= 0) return;
  if (!exited_) {
    kill(-pid_, SIGTERM);
    waitUntil(Clock::now() + grace);
  }
  // The group may outlive its leader (the leader's own children); end them too.
  kill(-pid_, SIGKILL);
  if (!exited_) {
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    exited_ = true;
    status_ = status;
  }
  forgetGroup(pid_);
}

void ChildProcess::killAllGroups() noexcept {
  for (auto& slot : liveGroups) {
    const pid_t group = slot.load();
    if (group > 0) kill(-group, SIGKILL);
  }
}

void ChildProcess::stopWatchdog() {
  if (watchdog_ > 0) {
    kill(watchdog_, SIGKILL);
    int status = 0;
    while (waitpid(watchdog_, &status, 0) < 0 && errno == EINTR) {
    }
    watchdog_ = -1;
  }
  if (watchdogPipe_ >= 0) {
    close(watchdogPipe_);
    watchdogPipe_ = -1;
  }
}

}  // namespace deckweld::engine
