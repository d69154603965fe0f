// Runs one step of a test in a child process under a time limit, so that a
// hang fails the test (the child is killed) and a crash fails it with the
// signal, instead of stopping or taking down the whole test binary.
#pragma once

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <exception>
#include <functional>
#include <string>

namespace deckweld::engine::testing {

struct ChildOutcome {
  bool finished = false;  // ended by itself within the limit
  int signal = 0;         // the signal that ended it, 0 when it exited
  std::string failure;    // what the step reported as wrong ("" when all held)

  bool held() const { return finished && signal == 0 && failure.empty(); }
  std::string describe(int seconds) const {
    if (!finished) return "did not finish within " + std::to_string(seconds) + " s";
    if (signal != 0) return std::string("ended by signal ") + strsignal(signal);
    return failure;
  }
};

// `step` returns "" when everything held, or what went wrong; an exception it
// lets through counts as what went wrong.
inline ChildOutcome runWithinTimeLimit(int seconds, const std::function<std::string()>& step) {
  int channel[2];
  if (pipe(channel) != 0) return {true, 0, "no pipe"};
  const pid_t child = fork();
  if (child < 0) return {true, 0, "no child process"};
  if (child == 0) {
    close(channel[0]);
    std::string failure;
    try {
      failure = step();
    } catch (const std::exception& error) {
      failure = std::string("exception: ") + error.what();
    } catch (...) {
      failure = "an exception of unknown kind";
    }
    std::size_t done = 0;
    while (done < failure.size()) {
      const ssize_t wrote = write(channel[1], failure.data() + done, failure.size() - done);
      if (wrote <= 0) break;
      done += static_cast<std::size_t>(wrote);
    }
    _exit(failure.empty() ? 0 : 1);
  }
  close(channel[1]);
  ChildOutcome outcome;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  bool open = true;
  while (open) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd watch{channel[0], POLLIN, 0};
    if (poll(&watch, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[4096];
    const ssize_t got = read(channel[0], buffer, sizeof buffer);
    if (got <= 0) {
      open = false;
    } else {
      outcome.failure.append(buffer, static_cast<std::size_t>(got));
    }
  }
  close(channel[0]);
  int status = 0;
  if (open) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return outcome;  // not finished
  }
  waitpid(child, &status, 0);
  outcome.finished = true;
  if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0 && outcome.failure.empty()) {
    outcome.failure = "exited with status " + std::to_string(WEXITSTATUS(status));
  }
  return outcome;
}

}  // namespace deckweld::engine::testing
