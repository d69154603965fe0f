#include "platform/ReplacementFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <utility>

#include "platform/EndAtOnce.h"
#include "platform/Failure.h"

namespace deckweld {

namespace {

constexpr const char* kMarker = ".saving-";
constexpr std::size_t kRandomLength = 6;
// The longest name a folder entry may have on the file systems we write to,
// and the most digits a process number takes: the target's name is cut so
// that the new file's name always fits.
constexpr std::size_t kNameMax = 255;
constexpr std::size_t kPidDigits = 10;
constexpr std::size_t kStemMax = kNameMax - 1 - 8 - kPidDigits - 1 - kRandomLength;

struct Split {
  std::string folder;  // "." when the path has none
  std::string name;
};

Split split(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? std::string("/") : path.substr(0, slash), path.substr(slash + 1)};
}

std::string prefixFor(const std::string& targetName) {
  return "." + targetName.substr(0, kStemMax) + kMarker;
}

bool alive(pid_t pid) {
  // EPERM: it exists, under another user.
  return ::kill(pid, 0) == 0 || errno != ESRCH;
}

bool isRandomCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

std::optional<std::string> refusalFor(const struct stat& info, const std::string& path) {
  if (S_ISLNK(info.st_mode)) return path + " is a symbolic link, not a file Deckweld may replace";
  if (S_ISDIR(info.st_mode)) return path + " is a folder, not a file Deckweld may replace";
  if (!S_ISREG(info.st_mode)) return path + " is not a regular file; Deckweld does not replace it";
  if (info.st_nlink > 1)
    return path + " has other names (hard links); Deckweld does not replace a file reached by another name";
  return std::nullopt;
}

int openFolder(const std::string& folder) { return ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC); }

}  // namespace

std::optional<std::string> whyNotReplaceable(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return std::nullopt;
  return refusalFor(info, path);
}

std::optional<pid_t> replacementOwner(const std::string& fileName, const std::string& targetName) {
  const std::string prefix = prefixFor(targetName);
  if (fileName.size() <= prefix.size() + 1 + kRandomLength ||
      fileName.compare(0, prefix.size(), prefix) != 0) {
    return std::nullopt;
  }
  const std::string rest = fileName.substr(prefix.size());
  const std::size_t dash = rest.find('-');
  if (dash == 0 || dash == std::string::npos || dash > kPidDigits ||
      rest.size() != dash + 1 + kRandomLength) {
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

int removeStaleReplacements(const std::string& target) {
  const Split parts = split(target);
  const int folderFd = ::open(parts.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd < 0) return 0;
  DIR* listing = ::fdopendir(folderFd);
  if (!listing) {
    ::close(folderFd);
    return 0;
  }
  int removed = 0;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string fileName = entry->d_name;
    const std::optional<pid_t> owner = replacementOwner(fileName, parts.name);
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
                       info.st_nlink == 1 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
                       ::fstatat(folderFd, fileName.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
                       named.st_dev == info.st_dev && named.st_ino == info.st_ino;
    if (stale && ::unlinkat(folderFd, fileName.c_str(), 0) == 0) ++removed;
    ::close(fd);
  }
  ::closedir(listing);
  return removed;
}

ReplacementFile::ReplacementFile(const std::string& target) : target_(target) {
  const Split parts = split(target);
  folder_ = parts.folder;
  name_ = parts.name;
  if (name_.empty() || name_ == "." || name_ == "..") throw failureFromErrno(EISDIR, target);
  removeStaleReplacements(target);
  // Everything from here on is relative to the folder as it is now: a folder
  // renamed or replaced meanwhile is not followed to another place.
  folderFd_ = openFolder(folder_);
  if (folderFd_ < 0) throw failureFromErrno(errno, target);
  struct stat existing {};
  mode_t mode = 0;
  if (::fstatat(folderFd_, name_.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
    if (const auto refusal = refusalFor(existing, target)) {
      ::close(folderFd_);
      throw Failure(ErrorNumber::PermissionDenied, *refusal);
    }
    // The new file gets the old one's permissions.
    mode = existing.st_mode & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }

  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::random_device random;
  std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
  const std::string prefix = prefixFor(name_) + std::to_string(::getpid()) + "-";
  // Made and registered in one step: a program ending at once removes it.
  const auto whole = EndAtOnce::hold();
  int error = EEXIST;
  for (int attempt = 0; attempt < 100 && fd_ < 0 && error == EEXIST; ++attempt) {
    std::string candidate = prefix;
    for (std::size_t i = 0; i < kRandomLength; ++i) candidate += kLetters[pick(random)];
    fd_ = ::openat(folderFd_, candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd_ >= 0) {
      temporaryName_ = candidate;
    } else {
      error = errno;
    }
  }
  if (fd_ < 0) {
    ::close(folderFd_);
    throw failureFromErrno(error, target);
  }
  // Nobody else knows the file yet, so the lock is free; it goes with the
  // process.
  ::flock(fd_, LOCK_EX | LOCK_NB);
  ::fchmod(fd_, mode);
  endUndo_ = EndAtOnce::add(
      [folderFd = folderFd_, name = temporaryName_] { ::unlinkat(folderFd, name.c_str(), 0); });
}

ReplacementFile::~ReplacementFile() {
  if (!committed_) discard();
  if (folderFd_ >= 0) ::close(folderFd_);
}

std::string ReplacementFile::temporaryPath() const {
  return (folder_ == "/" ? std::string("/") : folder_ + "/") + temporaryName_;
}

void ReplacementFile::discard() noexcept {
  const auto whole = EndAtOnce::hold();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporaryName_.empty()) ::unlinkat(folderFd_, temporaryName_.c_str(), 0);
  temporaryName_.clear();
  if (endUndo_ != 0) EndAtOnce::remove(endUndo_);
  endUndo_ = 0;
}

void ReplacementFile::write(std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t put = ::write(fd_, bytes.data() + done, bytes.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) throw failureFromErrno(put < 0 ? errno : ENOSPC, temporaryPath());
    done += static_cast<std::size_t>(put);
  }
}

void ReplacementFile::finish(bool flushToDisk, bool keepOpen) {
  if (committed_ || fd_ < 0)
    throw Failure(ErrorNumber::InvalidArgument, "nothing left to commit for " + target_);
  // The file reaches the disk before it takes the target's name, and the
  // name reaches it before the write is said to be done: after a crash the
  // target is the old file or the new one, whole. A file system that tells
  // of a failed write only at the close (NFS) tells it before the rename.
  if ((flushToDisk && ::fsync(fd_) != 0) || (!keepOpen && ::close(std::exchange(fd_, -1)) != 0)) {
    const Failure failure = failureFromErrno(errno, temporaryPath());
    discard();
    throw failure;
  }
  {
    // The target is the old file or the new one at any end of the program.
    const auto whole = EndAtOnce::hold();
    struct stat existing {};
    if (::fstatat(folderFd_, name_.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
      if (const auto refusal = refusalFor(existing, target_)) {
        discard();
        throw Failure(ErrorNumber::PermissionDenied, *refusal);
      }
    }
    if (::renameat(folderFd_, temporaryName_.c_str(), folderFd_, name_.c_str()) != 0) {
      const Failure failure = failureFromErrno(errno, target_);
      discard();
      throw failure;
    }
    temporaryName_.clear();
    committed_ = true;
    EndAtOnce::remove(endUndo_);
    endUndo_ = 0;
  }
  if (flushToDisk) {
    const int folder = ::openat(folderFd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Some file systems cannot flush a folder (EINVAL): nothing more to do there.
    const int error = folder < 0 ? errno : (::fsync(folder) != 0 ? errno : 0);
    if (folder >= 0) ::close(folder);
    if (error != 0 && error != EINVAL) throw failureFromErrno(error, folder_);
  }
}

void ReplacementFile::commit(bool flushToDisk) { finish(flushToDisk, false); }

int ReplacementFile::commitKeepingOpen(bool flushToDisk) {
  finish(flushToDisk, true);
  return std::exchange(fd_, -1);
}

void replaceFile(const std::string& target, std::string_view contents, bool flushToDisk) {
  ReplacementFile file(target);
  file.write(contents);
  file.commit(flushToDisk);
}

}  // namespace deckweld
