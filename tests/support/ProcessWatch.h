// Watching processes in tests: whether a process has ended, its parent, this
// process's memory, and a condition polled until it holds. The one place that
// reads /proc. Limits are generous because a busy machine may take seconds to
// reap what a test ended.
#pragma once

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace deckweld::testsupport {

// A file of /proc whole, or empty when it cannot be read: the process it
// describes may end at any moment.
inline std::string readProcFile(const std::string& path) {
  std::string text;
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return text;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      text.append(buffer, static_cast<std::size_t>(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  ::close(fd);
  return text;
}

// The fields of /proc/PID/stat after the name, from the state on (empty when
// the process is gone). They follow the last ')', since the name before it may
// hold spaces and parentheses.
inline std::string statFields(pid_t pid) {
  const std::string stat = readProcFile("/proc/" + std::to_string(pid) + "/stat");
  const auto close = stat.rfind(')');
  if (close == std::string::npos || close + 2 >= stat.size()) return {};
  return stat.substr(close + 2);
}

// True when the process is gone or only a zombie is left of it; a process
// that ends while being read counts as gone.
inline bool processGone(pid_t pid) {
  const std::string fields = statFields(pid);
  return fields.empty() || fields[0] == 'Z' || fields[0] == 'X';
}

// The parent of a process (0 when it has ended).
inline pid_t parentOf(pid_t pid) {
  const std::string fields = statFields(pid);
  return fields.size() > 2 ? static_cast<pid_t>(std::strtol(fields.c_str() + 2, nullptr, 10)) : 0;
}

// The living processes whose command line names text (a private folder, say).
inline std::vector<pid_t> processesNaming(const std::string& text) {
  std::vector<pid_t> found;
  std::error_code ec;
  for (std::filesystem::directory_iterator entries("/proc", ec);
       !ec && entries != std::filesystem::directory_iterator(); entries.increment(ec)) {
    const std::string name = entries->path().filename().string();
    if (name.empty() || !std::all_of(name.begin(), name.end(), [](char c) { return std::isdigit(c) != 0; }))
      continue;
    std::string commandLine = readProcFile(entries->path().string() + "/cmdline");
    std::replace(commandLine.begin(), commandLine.end(), '\0', ' ');
    const auto pid = static_cast<pid_t>(std::stol(name));
    if (!processGone(pid) && commandLine.find(text) != std::string::npos) found.push_back(pid);
  }
  return found;
}

// The names of the named (Unix domain) sockets the given processes hold.
inline std::vector<std::string> socketNamesOf(const std::vector<pid_t>& pids) {
  std::set<std::string> inodes;
  for (pid_t pid : pids) {
    std::error_code ec;
    for (std::filesystem::directory_iterator fds("/proc/" + std::to_string(pid) + "/fd", ec);
         !ec && fds != std::filesystem::directory_iterator(); fds.increment(ec)) {
      std::error_code linkError;
      const std::string target = std::filesystem::read_symlink(fds->path(), linkError).string();
      if (!linkError && target.rfind("socket:[", 0) == 0) inodes.insert(target.substr(8, target.size() - 9));
    }
  }
  std::vector<std::string> names;
  std::istringstream table(readProcFile("/proc/net/unix"));
  for (std::string line; std::getline(table, line);) {
    std::istringstream fields(line);
    std::string field[8];
    for (auto& value : field) fields >> value;
    if (inodes.count(field[6]) && !field[7].empty()) names.push_back(field[7]);
  }
  return names;
}

// A line of /proc/self/status in kilobytes: "VmHWM" (the peak resident
// memory of this process since its start or the last resetPeakMemory()) or
// "VmRSS" (now); 0 when it cannot be read.
inline long memoryKilobytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(field + ":", 0) == 0) return std::strtol(line.c_str() + field.size() + 1, nullptr, 10);
  }
  return 0;
}

inline void resetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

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
