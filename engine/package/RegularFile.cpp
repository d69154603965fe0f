/*
 * Opens a path read-only only after checking, both before and after the open, that it names a
 * regular file, and returns either a descriptor or a message. The stat before the open refuses
 * FIFOs and devices without touching them. The fstat after it checks the object that was actually
 * opened.
 */
#include "engine/package/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace deckweld::engine {

namespace {

std::string kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO (named pipe)";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a file";
}

std::string refusal(mode_t mode) {
  return "it is " + kindOf(mode) + ", not a regular file; only regular files are opened";
}

}  // namespace

OpenedFile openRegularFile(const std::string& path) {
  OpenedFile opened;
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    opened.problem = std::strerror(errno);
    return opened;
  }
  if (!S_ISREG(info.st_mode)) {
    opened.problem = refusal(info.st_mode);
    return opened;
  }
  // Not blocking, and no controlling terminal: the name may have been given
  // to something else since it was looked at.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    opened.problem = std::strerror(errno);
    return opened;
  }
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    opened.problem = S_ISREG(info.st_mode) ? std::string(std::strerror(errno)) : refusal(info.st_mode);
    ::close(fd);
    return opened;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  // Reads block again once the file is known to be regular; if fcntl fails, the descriptor stays
  // non-blocking.
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  opened.fd = fd;
  return opened;
}

}  // namespace deckweld::engine
