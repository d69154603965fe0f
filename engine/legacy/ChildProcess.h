// A program started in its own process group, its file names handed over as
// arguments (never through a shell), its standard output and error written to
// a file. Ending it ends the whole group, so the processes it starts in turn
// end with it.
#pragma once

#include <sys/types.h>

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
  // When watched, a small watchdog process ends the group should this process
  // die without ending it (so a long-lived LibreOffice never outlives us). Throws
  // std::system_error when the program cannot be started. A temporaryFolder
  // given becomes the program's TMPDIR, so what it leaves there goes with
  // that folder.
  static ChildProcess start(const std::string& program, const std::vector<std::string>& args,
                            const std::string& outputFile, bool watched = false,
                            const std::string& temporaryFolder = {});

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }
  // True while the program has not exited (reaps it when it has).
  bool running();
  // Waits until the program exits or the deadline passes; true when it exited.
  bool waitUntil(Clock::time_point deadline);
  // The exit status as waitpid gave it (valid once the program has exited).
  int status() const { return status_; }
  // Asks the group to end (SIGTERM), waits up to grace, then kills what is
  // left (SIGKILL) and reaps the program.
  void endGroup(std::chrono::milliseconds grace);

  // Kills (SIGKILL) the group of every child process still running, without
  // waiting or taking locks another thread may hold: for a program that ends
  // now.
  static void killAllGroups() noexcept;

 private:
  void stopWatchdog();
  void release();

  pid_t pid_ = -1;
  pid_t watchdog_ = -1;
  int watchdogPipe_ = -1;  // write end; closing it tells the watchdog to end the group
  bool exited_ = false;
  int status_ = 0;
};

}  // namespace deckweld::engine
