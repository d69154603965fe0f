/*
 * Pushes a saved file and then its folder to disk with fsync, opening each read-only only for
 * that, and reports the first failure as an errno value, 0 on success.
 */
#include "engine/package/SaveFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace deckweld::engine {

int flushFileAndFolderOf(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int result = ::fsync(fd) != 0 ? errno : 0;
  ::close(fd);
  return result != 0 ? result : flushFolderOf(path);
}

int flushFolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  // A path without a slash lies in the current folder, "/x" lies in the root, and "a/b/f" lies in
  // "a/b".
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  int result = 0;
  // Some file systems cannot flush a folder (EINVAL): nothing more to do there.
  if (::fsync(fd) != 0 && errno != EINVAL) result = errno;
  ::close(fd);
  return result;
}

}  // namespace deckweld::engine
