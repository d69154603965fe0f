#include "engine/legacy/ChildProcess.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

extern char** environ;

namespace deckweld::engine {

namespace {

// The groups started and not yet ended, kept where a program that ends at
// once can read them without a lock.
constexpr int kGroupSlots = 64;
std::atomic<pid_t> liveGroups[kGroupSlots];

// Held while a child starts, so that killAllGroups() finds every child either
// registered or not started at all.
std::mutex startMutex;
// This program's end of the watchdog's socket (-1 until the first start).
std::atomic<int> watchdogSocket{-1};

// One message to the watchdog: a group to end with this program (add) or no
// longer to (remove). A datagram of a sequenced-packet socket arrives whole.
struct WatchdogMessage {
  std::int32_t add;
  std::int32_t group;
};

// Async-signal-safe: also sent by a child between fork and exec.
void tellWatchdog(bool add, pid_t group) noexcept {
  const int socket = watchdogSocket.load();
  if (socket < 0) return;
  const WatchdogMessage message{add ? 1 : 0, static_cast<std::int32_t>(group)};
  while (send(socket, &message, sizeof message, MSG_NOSIGNAL) < 0 && errno == EINTR) {
  }
}

void noteGroup(pid_t group) {
  for (auto& slot : liveGroups) {
    pid_t empty = 0;
    if (slot.compare_exchange_strong(empty, group)) return;
  }
}

void forgetGroup(pid_t group) {
  for (auto& slot : liveGroups) {
    pid_t expected = group;
    if (slot.compare_exchange_strong(expected, 0)) break;
  }
  tellWatchdog(false, group);
}

void pause(long milliseconds) {
  timespec step{milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  while (nanosleep(&step, &step) < 0 && errno == EINTR) {
  }
}

// The watchdog: a forked copy of this program that learns which groups run
// and, once every copy of the other end of its socket is closed (this program
// has ended, however), ends them. Only async-signal-safe calls run in it,
// since the program may have other threads.
[[noreturn]] void watchGroups(int socket) {
  if (socket != 3) {
    dup2(socket, 3);
    socket = 3;
  }
  for (int fd = 0; fd < 3; ++fd) close(fd);
  if (syscall(SYS_close_range, 4U, ~0U, 0U) != 0) {
    for (int fd = 4; fd < 4096; ++fd) close(fd);
  }
  setsid();  // a Ctrl-C or hang-up meant for the program does not end the watchdog
  if (chdir("/") != 0) {
  }
  constexpr int kMaxGroups = 256;
  pid_t groups[kMaxGroups];
  int count = 0;
  for (;;) {
    WatchdogMessage message{};
    const ssize_t n = recv(socket, &message, sizeof message, 0);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (n != static_cast<ssize_t>(sizeof message) || message.group <= 1) continue;
    if (message.add) {
      if (count < kMaxGroups) groups[count++] = message.group;
    } else {
      for (int i = 0; i < count; ++i) {
        if (groups[i] == message.group) {
          groups[i] = groups[--count];
          break;
        }
      }
    }
  }
  // Politely first (LibreOffice then removes its request pipe), for a while.
  for (int i = 0; i < count; ++i) kill(-groups[i], SIGTERM);
  for (int wait = 0; wait < 50; ++wait) {
    bool any = false;
    for (int i = 0; i < count; ++i) any = any || kill(-groups[i], 0) == 0;
    if (!any) break;
    pause(100);
  }
  for (int i = 0; i < count; ++i) kill(-groups[i], SIGKILL);
  _exit(0);
}

// Every signal blocked in the calling thread while a copy of the program is
// forked, so no handler of the program runs in the copy.
class SignalsBlocked {
 public:
  SignalsBlocked() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &saved_);
  }
  ~SignalsBlocked() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
  SignalsBlocked(const SignalsBlocked&) = delete;
  SignalsBlocked& operator=(const SignalsBlocked&) = delete;

 private:
  sigset_t saved_;
};

// Under startMutex.
void startWatchdog() {
  if (watchdogSocket.load() >= 0) return;
  int ends[2];
  if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) {
    throw std::system_error(errno, std::generic_category(), "watchdog socket");
  }
  pid_t watchdog = -1;
  {
    SignalsBlocked blocked;
    watchdog = fork();
    if (watchdog == 0) {
      close(ends[1]);
      watchGroups(ends[0]);
    }
  }
  const int err = errno;
  close(ends[0]);
  if (watchdog < 0) {
    close(ends[1]);
    throw std::system_error(err, std::generic_category(), "watchdog");
  }
  watchdogSocket.store(ends[1]);
}

// In the child between fork and exec: async-signal-safe calls only.
[[noreturn]] void execChild(const char* program, char* const* argv, char* const* envp, const char* outputFile,
                            int report) {
  setpgid(0, 0);
  // Registered by the child itself, before it runs the program: a parent
  // killed at any moment after the fork leaves no group the watchdog misses.
  tellWatchdog(true, getpid());
  int err = 0;
  const int in = open("/dev/null", O_RDONLY);
  const int out = open(outputFile, O_WRONLY | O_CREAT | O_APPEND, 0600);
  if (in < 0 || out < 0) err = errno;
  if (err == 0 && (dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0)) err = errno;
  if (err == 0) {
    if (in > 2) close(in);
    if (out > 2) close(out);
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    for (int signal = 1; signal < NSIG; ++signal) sigaction(signal, &defaults, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execve(program, argv, envp);
    err = errno;
  }
  while (write(report, &err, sizeof err) < 0 && errno == EINTR) {
  }
  _exit(127);
}

}  // namespace

ChildProcess::~ChildProcess() {
  if (pid_ > 0 && !exited_) endGroup(std::chrono::milliseconds(0));
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), exited_(other.exited_), status_(other.status_) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    if (pid_ > 0 && !exited_) endGroup(std::chrono::milliseconds(0));
    pid_ = std::exchange(other.pid_, -1);
    exited_ = other.exited_;
    status_ = other.status_;
  }
  return *this;
}

ChildProcess ChildProcess::start(const std::string& program, const std::vector<std::string>& args,
                                 const std::string& outputFile, const std::string& temporaryFolder,
                                 const std::atomic<bool>* refused) {
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (const auto& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  std::string temporaryVariable;
  std::vector<char*> environment;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    if (temporaryFolder.empty() || std::strncmp(*variable, "TMPDIR=", 7) != 0)
      environment.push_back(*variable);
  }
  if (!temporaryFolder.empty()) {
    temporaryVariable = "TMPDIR=" + temporaryFolder;
    environment.push_back(temporaryVariable.data());
  }
  environment.push_back(nullptr);

  std::lock_guard lock(startMutex);
  if (refused && refused->load()) throw std::system_error(ECANCELED, std::generic_category(), program);
  startWatchdog();
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category(), program);
  pid_t pid = -1;
  {
    SignalsBlocked blocked;
    pid = fork();
    if (pid == 0) execChild(program.c_str(), argv.data(), environment.data(), outputFile.c_str(), report[1]);
  }
  const int forkError = errno;
  close(report[1]);
  if (pid < 0) {
    close(report[0]);
    throw std::system_error(forkError, std::generic_category(), program);
  }
  setpgid(pid, pid);  // the group exists whichever of the two gets there first
  noteGroup(pid);
  ChildProcess child;
  child.pid_ = pid;
  // The report pipe closes at the exec; an error number arrives when the
  // program could not be run.
  int err = 0;
  ssize_t n = 0;
  while ((n = read(report[0], &err, sizeof err)) < 0 && errno == EINTR) {
  }
  close(report[0]);
  if (n == static_cast<ssize_t>(sizeof err)) {
    child.endGroup(std::chrono::milliseconds(0));
    throw std::system_error(err, std::generic_category(), program);
  }
  return child;
}

void ChildProcess::finished() {
  exited_ = true;
  // What the program started and left running goes with it.
  kill(-pid_, SIGKILL);
  forgetGroup(pid_);
}

bool ChildProcess::running() {
  if (pid_ <= 0 || exited_) return false;
  int status = 0;
  const pid_t rc = waitpid(pid_, &status, WNOHANG);
  if (rc == pid_) {
    status_ = status;
    finished();
    return false;
  }
  if (rc < 0 && errno == ECHILD) {
    finished();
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
  if (pid_ <= 0 || exited_) return;
  kill(-pid_, SIGTERM);
  if (waitUntil(Clock::now() + grace)) return;
  kill(-pid_, SIGKILL);
  int status = 0;
  while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
  status_ = status;
  finished();
}

void ChildProcess::killAllGroups() noexcept {
  std::lock_guard lock(startMutex);
  for (auto& slot : liveGroups) {
    const pid_t group = slot.load();
    if (group > 0) kill(-group, SIGKILL);
  }
}

}  // namespace deckweld::engine
