// A program started in its own process group, its file names handed over as
// arguments (never through a shell), its standard output and error written to
// a file. Ending it ends the whole group, so the processes it starts in turn
// end with it. However this program ends (a SIGKILL included), the groups it
// started end too: a watchdog process, started with the first child, ends
// every group still registered with it once this program is gone.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

namespace deckweld::engine {

class ChildProcess {
 public:
  using Clock = std::chrono::steady_clock;

  ChildProcess() = default;
  // Ends the group if it still runs.
  ~ChildProcess();
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts program with args (args[0] is the program's name for itself);
  // standard input reads nothing, standard output and error go to outputFile.
  // Returns once the program runs. Throws std::system_error when it cannot be
  // started, or when refused is set: set before killAllGroups() is called, it
  // keeps every program from starting after the groups were killed. A
  // temporaryFolder given becomes the program's TMPDIR, so what it leaves
  // there goes with that folder.
  static ChildProcess start(const std::string& program, const std::vector<std::string>& args,
                            const std::string& outputFile, const std::string& temporaryFolder = {},
                            const std::atomic<bool>* refused = nullptr);

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  // True while the program has not exited (reaps it when it has, and ends
  // what is left of its group).
  bool running();
  // Waits until the program exits or the deadline passes; true when it exited.
  bool waitUntil(Clock::time_point deadline);
  // The exit status as waitpid gave it (valid once the program has exited).
  int status() const { return status_; }
  // Asks the group to end (SIGTERM), waits up to grace, then kills what is
  // left (SIGKILL) and reaps the program.
  void endGroup(std::chrono::milliseconds grace);

  // For a program that ends now: kills (SIGKILL) the group of every child
  // process still running, without waiting for any.
  static void killAllGroups() noexcept;

 private:
  void finished();

  pid_t pid_ = -1;
  bool exited_ = false;
  int status_ = 0;
};

}  // namespace deckweld::engine
