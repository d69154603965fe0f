#include "engine/legacy/PackageCache.h"

#include <QByteArray>
#include <QCryptographicHash>

namespace deckweld::engine {

PackageCache::PackageCache(std::size_t byteLimit) : byteLimit_(byteLimit) {}

std::string PackageCache::digestOf(const std::string& bytes) {
  QCryptographicHash hash(QCryptographicHash::Sha256);
  hash.addData(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
  return hash.result().toHex().toStdString();
}

void PackageCache::remember(const std::string& digest, std::string package) {
  for (auto it = entries_.begin(); it != entries_.end(); ++it) {
    if (it->digest == digest) {
      bytes_ -= it->package.size();
      entries_.erase(it);
      break;
    }
  }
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
      entries_.splice(entries_.begin(), entries_, it);
      return &entries_.front().package;
    }
  }
  return nullptr;
}

}  // namespace deckweld::engine
