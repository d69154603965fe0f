/*
 * Keeps converted packages in memory, keyed by the hex SHA-256 digest, in a list ordered by last
 * use with a running byte total held at or below byteLimit_. remember() drops any entry with the
 * same digest, puts the new one at the front and evicts from the back. find() moves a hit to the
 * front.
 */
#include "engine/legacy/PackageCache.h"

#include <fcntl.h>
#include <unistd.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <cerrno>
#include <vector>

namespace deckweld::engine {

PackageCache::PackageCache(std::size_t byteLimit) : byteLimit_(byteLimit) {}

std::string PackageCache::digestOf(const std::string& bytes) {
  QCryptographicHash hash(QCryptographicHash::Sha256);
  hash.addData(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
  return hash.result().toHex().toStdString();
}

std::string PackageCache::digestOfFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  QCryptographicHash hash(QCryptographicHash::Sha256);
  // Reads in 1 MiB pieces. EINTR retries, and any other read error gives an empty digest rather
  // than one of partial content.
  std::vector<char> buffer(std::size_t{1} << 20);
  bool good = true;
  for (;;) {
    const ssize_t n = read(fd, buffer.data(), buffer.size());
    if (n > 0) {
      hash.addData(QByteArrayView(buffer.data(), static_cast<qsizetype>(n)));
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      good = false;
      break;
    }
  }
  close(fd);
  return good ? hash.result().toHex().toStdString() : std::string();
}

void PackageCache::remember(const std::string& digest, std::string package) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->digest == digest) {
      bytes_ -= it->package.size();
      entries_.erase(it);
      break;
    }
  }
  // A package larger than the limit is not kept, and the old entry under its digest is already
  // gone.
  if (package.size() > byteLimit_) return;
  bytes_ += package.size();
  entries_.push_front(Entry{digest, std::move(package)});
  while (bytes_ > byteLimit_ && !entries_.empty()) {
    bytes_ -= entries_.back().package.size();
    entries_.pop_back();
  }
}

const std::string* PackageCache::find(const std::string& digest) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->digest == digest) {
      // splice moves the list node without copying it, so the returned pointer stays valid until
      // that entry is evicted or replaced.
      entries_.splice(entries_.begin(), entries_, it);
      return &entries_.front().package;
    }
  }
  return nullptr;
}

}  // namespace deckweld::engine
