// The Open XML packages a converter converted 97-2003 presentations from or
// to, remembered by the content digest of the 97-2003 file. Reopening the
// joined.ppt that was just written then gives back the package it was written
// from, so slides do not pass through the binary format again and again.
#pragma once

#include <cstddef>
#include <list>
#include <string>

namespace deckweld::engine {

class PackageCache {
 public:
  // byteLimit bounds the packages kept; the least recently used go first.
  explicit PackageCache(std::size_t byteLimit = std::size_t{256} << 20);

  // The SHA-256 digest of bytes, as 64 lowercase hex digits.
  static std::string digestOf(const std::string& bytes);
  // The same digest of a file's content, read a piece at a time; empty when
  // the file cannot be read.
  static std::string digestOfFile(const std::string& path);

  // Whether a package of this many bytes is kept at all.
  bool fits(std::size_t bytes) const { return bytes <= byteLimit_; }

  void remember(const std::string& digest, std::string package);
  // The package remembered for digest, or null.
  const std::string* find(const std::string& digest);

  std::size_t size() const { return entries_.size(); }

 private:
  struct Entry {
    std::string digest;
    std::string package;
  };
  std::size_t byteLimit_;
  std::size_t bytes_ = 0;
  std::list<Entry> entries_;  // most recently used first
};

}  // namespace deckweld::engine
