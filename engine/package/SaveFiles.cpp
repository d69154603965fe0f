#include "engine/package/SaveFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace deckweld::engine {

namespace {

constexpr const char* kMarker = ".saving-";
constexpr std::size_t kRandomLength = 6;  // what mkostemp puts in place of XXXXXX

struct Split {
  std::string folder;  // "" or ending in '/'
  std::string name;
};

Split split(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {"", path};
  return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

bool alive(pid_t pid) {
  // EPERM: it exists, under another user.
  return ::kill(pid, 0) == 0 || errno != ESRCH;
}

bool isRandomCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

std::optional<pid_t> saveFileOwner(const std::string& fileName, const std::string& targetName) {
  const std::string prefix = "." + targetName + kMarker;
  if (fileName.size() <= prefix.size() + 1 + kRandomLength ||
      fileName.compare(0, prefix.size(), prefix) != 0) {
    return std::nullopt;
  }
  const std::string rest = fileName.substr(prefix.size());
  const std::size_t dash = rest.find('-');
  if (dash == 0 || dash == std::string::npos || dash > 10 || rest.size() != dash + 1 + kRandomLength) {
    return std::nullopt;
  }
  long pid = 0;
  for (std::size_t i = 0; i < dash; ++i) {
    if (rest[i] < '0' || rest[i] > '9') return std::nullopt;
    pid = pid * 10 + (rest[i] - '0');
  }
  for (std::size_t i = dash + 1; i < rest.size(); ++i) {
    if (!isRandomCharacter(rest[i])) return std::nullopt;
  }
  if (pid <= 0 || pid > 0x3fffffff) return std::nullopt;
  return static_cast<pid_t>(pid);
}

SaveFile createSaveFile(const std::string& target, std::string& error) {
  const Split parts = split(target);
  std::string pattern = parts.folder + "." + parts.name + kMarker + std::to_string(::getpid()) + "-XXXXXX";
  const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (fd < 0) {
    error = std::strerror(errno);
    return {};
  }
  // Nobody else knows the file yet, so the lock is free; it goes with the
  // process.
  ::flock(fd, LOCK_EX | LOCK_NB);
  return {fd, pattern};
}

int removeStaleSaveFiles(const std::string& target) {
  const Split parts = split(target);
  const std::string folder = parts.folder.empty() ? std::string(".") : parts.folder;
  DIR* listing = ::opendir(folder.c_str());
  if (!listing) return 0;
  const int folderFd = ::dirfd(listing);
  int removed = 0;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string fileName = entry->d_name;
    const std::optional<pid_t> owner = saveFileOwner(fileName, parts.name);
    if (!owner || *owner == ::getpid() || alive(*owner)) continue;
    // Not through a link, not blocking on anything that is no file.
    const int fd =
        ::openat(folderFd, fileName.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) continue;
    struct stat info {};
    struct stat named {};
    // A lock still held means a live writer the process check cannot see
    // (one in another PID namespace, say).
    const bool stale = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
                       ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
                       ::fstatat(folderFd, fileName.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                       named.st_dev == info.st_dev && named.st_ino == info.st_ino;
    if (stale && ::unlinkat(folderFd, fileName.c_str(), 0) == 0) ++removed;
    ::close(fd);
  }
  ::closedir(listing);
  return removed;
}

int flushFileAndFolderOf(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int result = ::fsync(fd) != 0 ? errno : 0;
  ::close(fd);
  return result != 0 ? result : flushFolderOf(path);
}

int flushFolderOf(const std::string& path) {
  const Split parts = split(path);
  const std::string folder = parts.folder.empty() ? std::string(".") : parts.folder;
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  int result = 0;
  // Some file systems cannot flush a folder (EINVAL): nothing more to do there.
  if (::fsync(fd) != 0 && errno != EINVAL) result = errno;
  ::close(fd);
  return result;
}

}  // namespace deckweld::engine
