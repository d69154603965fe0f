#include "platform/posix/PosixFileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "platform/Failure.h"
#include "platform/ReplacementFile.h"
#include "platform/posix/NameOrder.h"
#include "platform/posix/WildcardMatch.h"

namespace deckweld {

namespace {

[[noreturn]] void failFromErrno(const std::string& path) { throw failureFromErrno(errno, path); }

bool isDotOrDotDot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

struct DirCloser {
  void operator()(DIR* dir) const { closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

// Whether a directory entry is a folder (a symbolic link to a folder counts).
bool entryIsFolder(int dirFd, const dirent& entry) {
  if (entry.d_type == DT_DIR) return true;
  if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return false;
  struct stat info {};
  return fstatat(dirFd, entry.d_name, &info, 0) == 0 && S_ISDIR(info.st_mode);
}

// Calls visit(entry, dirFd) for every entry but "." and "..", in listing order.
// Returns false when the folder cannot be opened; errno tells why. A read
// error part way through also ends with false.
template <class Visit>
bool forEachEntry(const std::string& folder, Visit&& visit) {
  DirHandle dir(opendir(folder.c_str()));
  if (!dir) return false;
  const int fd = dirfd(dir.get());
  for (;;) {
    errno = 0;
    const dirent* entry = readdir(dir.get());
    if (!entry) return errno == 0;
    if (isDotOrDotDot(entry->d_name)) continue;
    visit(*entry, fd);
  }
}

// The attribute word of a path (given without trailing separators) whose
// status is info (the target's status for a link).
int attributeWord(const std::string& bare, const struct stat& info, bool link) {
  int word = S_ISDIR(info.st_mode) ? Attribute::Directory : Attribute::Archive;
  if (link) word |= Attribute::Alias;
  if ((info.st_mode & S_IWUSR) == 0) word |= Attribute::ReadOnly;
  const auto slash = bare.rfind('/');
  const char* name = bare.c_str() + (slash == std::string::npos ? 0 : slash + 1);
  if (name[0] == '.' && !isDotOrDotDot(name)) word |= Attribute::Hidden;
  return word;
}

}  // namespace

std::int64_t PosixFileSystem::modifiedTime(const std::string& path) {
  struct stat info {};
  if (path.empty()) throw failureFromErrno(ENOENT, path);
  if (stat(path.c_str(), &info) != 0) failFromErrno(path);
  return static_cast<std::int64_t>(info.st_mtim.tv_sec);
}

int PosixFileSystem::attributes(const std::string& path) {
  if (path.empty()) throw failureFromErrno(ENOENT, path);
  // The link bit belongs to the last name itself, so it is read without the
  // trailing separators (with them, lstat would follow the link).
  std::string bare = path;
  while (bare.size() > 1 && bare.back() == '/') bare.pop_back();
  const bool trailingSeparator = bare.size() < path.size();

  struct stat info {};
  if (lstat(bare.c_str(), &info) != 0) failFromErrno(path);
  bool link = false;
  if (S_ISLNK(info.st_mode)) {
    link = true;
    struct stat target {};
    if (stat(path.c_str(), &target) == 0) {
      info = target;
    } else if (trailingSeparator) {
      failFromErrno(path);
    }
    // A link to nothing keeps the link's own mode: a writable file.
  } else if (trailingSeparator && !S_ISDIR(info.st_mode)) {
    throw failureFromErrno(ENOTDIR, path);
  }
  return attributeWord(bare, info, link);
}

std::optional<int> PosixFileSystem::existingFileAttributes(const std::string& path) {
  if (path.empty() || path.back() == '/') return std::nullopt;
  // One lstat answers both questions for anything but a link; a link needs
  // its target, which must be there and be no folder.
  struct stat info {};
  if (lstat(path.c_str(), &info) != 0) return std::nullopt;
  const bool link = S_ISLNK(info.st_mode);
  if (link && stat(path.c_str(), &info) != 0) return std::nullopt;
  if (S_ISDIR(info.st_mode)) return std::nullopt;
  return attributeWord(path, info, link);
}

bool PosixFileSystem::isRootFolder(const std::string& path) {
  struct stat info {};
  struct stat root {};
  if (path.empty()) throw failureFromErrno(ENOENT, path);
  if (stat(path.c_str(), &info) != 0) failFromErrno(path);
  if (stat("/", &root) != 0) failFromErrno("/");
  return S_ISDIR(info.st_mode) && info.st_dev == root.st_dev && info.st_ino == root.st_ino;
}

std::vector<std::string> PosixFileSystem::subFolderNames(const std::string& folder) {
  std::vector<std::string> names;
  if (folder.empty()) throw failureFromErrno(ENOENT, folder);
  const bool complete = forEachEntry(folder, [&](const dirent& entry, int fd) {
    if (entryIsFolder(fd, entry)) names.emplace_back(entry.d_name);
  });
  if (!complete) failFromErrno(folder);
  sortForListing(names);
  return names;
}

std::vector<std::string> PosixFileSystem::listFiles(const std::string& folder, const std::string& pattern) {
  std::vector<std::string> names;
  if (folder.empty()) return names;
  const WildcardPattern wildcard(pattern);
  // A folder that cannot be read lists nothing; a read error ends the list.
  forEachEntry(folder, [&](const dirent& entry, int fd) {
    if (entry.d_type == DT_DIR || !wildcard.matches(entry.d_name)) return;
    if (entry.d_type == DT_LNK || entry.d_type == DT_UNKNOWN) {
      struct stat info {};
      if (fstatat(fd, entry.d_name, &info, 0) == 0 && S_ISDIR(info.st_mode)) return;
    }
    names.emplace_back(entry.d_name);
  });
  sortForListing(names);
  return names;
}

bool PosixFileSystem::canOpenFile(const std::string& path) {
  if (path.empty()) return false;
  // An open for no data access (O_PATH) succeeds exactly when the path
  // resolves, which is what stat asks too; stat answers without a handle.
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

void PosixFileSystem::deleteFile(const std::string& path) {
  struct stat info {};
  if (path.empty()) throw failureFromErrno(ENOENT, path);
  if (lstat(path.c_str(), &info) != 0) failFromErrno(path);
  // The ordinary delete refuses a read-only file, as the forced one does not.
  if ((info.st_mode & S_IWUSR) == 0) throw failureFromErrno(EACCES, path);
  if (unlink(path.c_str()) != 0) failFromErrno(path);
}

void PosixFileSystem::forceDeleteFile(const std::string& path) {
  if (path.empty()) throw failureFromErrno(ENOENT, path);
  if (unlink(path.c_str()) != 0) failFromErrno(path);
}

void PosixFileSystem::renameFile(const std::string& from, const std::string& to) {
  if (from.empty()) throw failureFromErrno(ENOENT, from);
  if (to.empty()) throw failureFromErrno(ENOENT, to);
  if (std::rename(from.c_str(), to.c_str()) != 0) failFromErrno(from);
}

bool PosixFileSystem::moveToFreeName(const std::string& from, const std::string& to) {
  if (from.empty()) throw failureFromErrno(ENOENT, from);
  if (to.empty()) throw failureFromErrno(ENOENT, to);
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno == EEXIST) return false;
  if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) failFromErrno(from);
  // A file system that cannot refuse to replace in a rename: a second name
  // made with link(), which never replaces, and then the first one removed.
  if (::link(from.c_str(), to.c_str()) != 0) {
    if (errno == EEXIST) return false;
    failFromErrno(from);
  }
  if (::unlink(from.c_str()) != 0) {
    const int error = errno;
    ::unlink(to.c_str());
    throw failureFromErrno(error, from);
  }
  return true;
}

namespace {

bool sameInode(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The most of a lock file that is read: a record names a few copies, and a
// larger file is no record this program wrote.
constexpr off_t kLockRecordLimit = 4096;

class PosixFileLock : public FileLock {
 public:
  PosixFileLock(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~PosixFileLock() override { ::close(fd_); }
  PosixFileLock(const PosixFileLock&) = delete;
  PosixFileLock& operator=(const PosixFileLock&) = delete;

  std::string contents() override {
    std::string text(static_cast<std::size_t>(kLockRecordLimit), '\0');
    std::size_t have = 0;
    while (have < text.size()) {
      const ssize_t got = ::pread(fd_, text.data() + have, text.size() - have, static_cast<off_t>(have));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) failFromErrno(path_);
      if (got == 0) break;
      have += static_cast<std::size_t>(got);
    }
    text.resize(have);
    return text;
  }

  void replaceContents(const std::string& text) override {
    // A new file under the lock's name, locked before it takes the name: at
    // no moment can another join lock the file the name leads to, and
    // nothing but the file this join made is ever written.
    ReplacementFile next(path_);
    next.write(text);
    const int fd = next.commitKeepingOpen(false);
    ::close(fd_);
    fd_ = fd;
  }

  void removeFile() override {
    // Only the name of the locked file: while the lock is held, nobody who
    // keeps to it replaces that name, but someone who does not may have.
    struct stat held {};
    struct stat named {};
    if (::fstat(fd_, &held) != 0 || ::lstat(path_.c_str(), &named) != 0) return;
    if (sameInode(held, named)) ::unlink(path_.c_str());
  }

 private:
  int fd_;
  std::string path_;
};

// Why the file open at fd is not a lock file this program may use: the lock
// file is only ever one this user's joins made (a regular file of its own
// name, small), never something placed under its name to be written through.
std::string refusalOfLock(int fd, const std::string& path) {
  struct stat held {};
  if (::fstat(fd, &held) != 0) return path + " cannot be examined: " + std::strerror(errno);
  if (S_ISDIR(held.st_mode)) return path + " is a folder, not a lock file of Deckweld";
  if (!S_ISREG(held.st_mode)) return path + " is not a regular file, so not a lock file of Deckweld";
  if (held.st_nlink != 1) return path + " has other names (hard links), so it is not a lock file of Deckweld";
  if (held.st_uid != ::geteuid())
    return path + " belongs to another user, so it is not a lock file of this join";
  if (held.st_size > kLockRecordLimit) return path + " is too large to be a lock file of Deckweld";
  return {};
}

}  // namespace

LockAttempt PosixFileSystem::lockFile(const std::string& path) {
  if (path.empty()) return {};
  // The lock is on the file the descriptor opened; the name may have been
  // removed, or given to a new file, between the open and the lock by a
  // holder that ended meanwhile. The lock counts only while the name still
  // leads to the locked file; otherwise the new file is tried.
  // Never through a link, never waiting on a FIFO or a device.
  constexpr int kFlags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
  for (int attempt = 0; attempt < 100; ++attempt) {
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | kFlags, 0666);
    // A lock file in a folder that cannot be written is still locked through
    // a descriptor that only reads.
    if (fd < 0 && (errno == EACCES || errno == EPERM || errno == EROFS || errno == EISDIR)) {
      fd = ::open(path.c_str(), O_RDONLY | kFlags);
    }
    if (fd < 0 && errno == ELOOP)
      return {nullptr, false, path + " is a symbolic link, not a lock file of Deckweld"};
    if (fd < 0) return {};
    struct stat held {};
    if (::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode)) {
      std::string why = refusalOfLock(fd, path);
      ::close(fd);
      return {nullptr, false, why};
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const int error = errno;
      ::close(fd);
      if (error == EINTR) continue;
      if (error == EWOULDBLOCK) return {nullptr, true};
      return {};
    }
    struct stat named {};
    if (::lstat(path.c_str(), &named) == 0 && sameInode(held, named)) {
      if (std::string why = refusalOfLock(fd, path); !why.empty()) {
        ::close(fd);
        return {nullptr, false, why};
      }
      return {std::make_unique<PosixFileLock>(fd, path), false};
    }
    ::close(fd);
  }
  // The name changed under every attempt: others are at work on it.
  return {nullptr, true};
}

namespace {

// The folder's descriptor, reached by the kernel's own name for it: every
// operation through that name (the engine's saves, LibreOffice's output, the
// lock, the set-aside copy) resolves relative to the descriptor, as openat()
// would, so a folder renamed or replaced by a link is never followed.
class PosixHeldFolder : public HeldFolder {
 public:
  explicit PosixHeldFolder(int fd) : fd_(fd), path_("/proc/self/fd/" + std::to_string(fd)) {}
  ~PosixHeldFolder() override { ::close(fd_); }
  PosixHeldFolder(const PosixHeldFolder&) = delete;
  PosixHeldFolder& operator=(const PosixHeldFolder&) = delete;

  std::string path() const override { return path_; }
  bool isAt(const std::string& folderPath) const override {
    struct stat held {};
    struct stat named {};
    return ::fstat(fd_, &held) == 0 && ::stat(folderPath.c_str(), &named) == 0 && sameInode(held, named);
  }

 private:
  int fd_;
  std::string path_;
};

}  // namespace

std::unique_ptr<HeldFolder> PosixFileSystem::holdFolder(const std::string& path) {
  if (path.empty()) return nullptr;
  const int fd = ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  auto held = std::make_unique<PosixHeldFolder>(fd);
  // Without /proc there is no name for the descriptor: the path it is.
  struct stat through {};
  struct stat direct {};
  if (::stat(held->path().c_str(), &through) != 0 || ::fstat(fd, &direct) != 0 || !sameInode(through, direct))
    return nullptr;
  return held;
}

namespace {

FileIdentity identityFrom(const struct stat& info) {
  FileIdentity identity;
  identity.device = static_cast<std::uint64_t>(info.st_dev);
  identity.inode = static_cast<std::uint64_t>(info.st_ino);
  identity.changedNanoseconds = static_cast<std::int64_t>(info.st_ctim.tv_sec) * 1000000000 +
                                static_cast<std::int64_t>(info.st_ctim.tv_nsec);
  identity.regularFile = S_ISREG(info.st_mode);
  identity.directory = S_ISDIR(info.st_mode);
  return identity;
}

}  // namespace

std::optional<FileIdentity> PosixFileSystem::identityOf(const std::string& path) {
  struct stat info {};
  if (path.empty() || lstat(path.c_str(), &info) != 0) return std::nullopt;
  return identityFrom(info);
}

std::optional<FileIdentity> PosixFileSystem::identityBehind(const std::string& path) {
  struct stat info {};
  if (path.empty() || stat(path.c_str(), &info) != 0) return std::nullopt;
  return identityFrom(info);
}

std::string PosixFileSystem::linkTarget(const std::string& path) {
  std::string buffer(PATH_MAX, '\0');
  const ssize_t length = path.empty() ? -1 : readlink(path.c_str(), buffer.data(), buffer.size());
  if (length <= 0) return {};
  buffer.resize(static_cast<std::size_t>(length));
  return buffer;
}

std::string PosixFileSystem::desktopFolder() {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QDir::homePath();
  std::string result = folder.toStdString();
  while (result.size() > 1 && result.back() == '/') result.pop_back();
  return result;
}

std::string PosixFileSystem::programFolder() {
  if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath().toStdString();
  std::string buffer(4096, '\0');
  const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
  if (length <= 0) return {};
  buffer.resize(static_cast<std::size_t>(length));
  const auto slash = buffer.rfind('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? std::string("/") : buffer.substr(0, slash);
}

std::string PosixFileSystem::canonicalPath(const std::string& path) {
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved) == nullptr) return path;
  return resolved;
}

}  // namespace deckweld
