// Waiting on other processes in tests: whether a process has ended, and a
// condition polled until it holds. Limits are generous because a busy machine
// may take seconds to reap what a test ended.
#pragma once

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>

namespace deckweld::testsupport {

// True when the process is gone or only a zombie is left of it. The state
// follows the last ')' of /proc/PID/stat, since the name before it may hold
// spaces and parentheses; a process that ends while being read counts as gone.
inline bool processGone(int pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto close = stat.rfind(')');
  if (close == std::string::npos || close + 2 >= stat.size()) return true;
  const char state = stat[close + 2];
  return state == 'Z' || state == 'X';
}

inline bool eventually(const std::function<bool()>& condition,
                       std::chrono::seconds limit = std::chrono::seconds(30)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return condition();
}

}  // namespace deckweld::testsupport
