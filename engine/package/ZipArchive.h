// The zip container under an Open XML package, behind a narrow interface.
// Reading goes by the central directory alone: an entry's bytes are read only
// when a caller asks for them, with positioned reads (no seeking, no per-entry
// file handles). An entry can be copied into a new archive as its stored
// compressed bytes, so unchanged parts and media are never inflated when a
// package is saved; runs of entries that are already laid out as the writer
// would lay them out are copied as one block.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace deckweld::engine {

// A zip failure; the package layer adds the file name and turns it into an
// automation error.
class ZipError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ZipEntry {
  std::string name;
  std::uint64_t index = 0;
  std::uint64_t size = 0;  // inflated size as the directory states it
  std::uint64_t compressedSize = 0;
  std::uint32_t crc = 0;
  bool stored = false;             // kept without compression
  std::uint64_t headerOffset = 0;  // where the entry's local header begins
};

class WholeEntryCheck;

class ZipReader {
 public:
  // Reads the central directory of the archive at `path`.
  static std::shared_ptr<ZipReader> open(const std::string& path);
  ~ZipReader();
  ZipReader(const ZipReader&) = delete;
  ZipReader& operator=(const ZipReader&) = delete;

  const std::vector<ZipEntry>& entries() const { return entries_; }
  // The inflated bytes of an entry; fails when they exceed `limit` or do not
  // match the directory.
  std::string read(const ZipEntry& entry, std::uint64_t limit) const;
  // Reads the inflated bytes of an entry piece by piece.
  class Stream {
   public:
    virtual ~Stream() = default;
    // Up to `capacity` bytes into `buffer`; 0 at the end.
    virtual std::size_t read(char* buffer, std::size_t capacity) = 0;
  };
  std::unique_ptr<Stream> openStream(const ZipEntry& entry) const;
  // The entry's bytes as they are stored (compressed), piece by piece.
  std::unique_ptr<Stream> openRawStream(const ZipEntry& entry) const;
  // Hands the inflated bytes of an entry to `sink` chunk by chunk.
  void stream(const ZipEntry& entry, const std::function<void(const char*, std::size_t)>& sink) const;
  // Reads the entry through and checks it against the directory (its sizes
  // and CRC-32), so that damage is never passed on by copying its stored
  // bytes. Done once per entry of an open reader (an entry read whole was
  // checked on the way), and never for an archive this process wrote itself.
  void verify(const ZipEntry& entry) const;
  // Starts checking every entry on a second thread (see EntryChecks.h), for
  // an archive whose entries are about to be copied.
  void checkAhead() const;
  // Closes the file once the presentation read from it is finished with.
  // Parts copied from it may still be written from it by a save held back:
  // such reads open it again for as long as a few of them are needed at once
  // (the least recently read is closed first), and fail when the file there
  // is no longer the one that was read. A file this process wrote, and one
  // no longer found under its name, stay open: the descriptor is then all
  // that reaches their content.
  void closeFile() const;
  // Refuses every later read of the entry with `reason` (an entry over the
  // limits a package sets): the parts that need it fail, not the archive.
  // Only before checkAhead().
  void refuse(const ZipEntry& entry, std::string reason);
  // Whether this process wrote the file (as it is now) with a ZipWriter.
  bool writtenHere() const;
  const std::string& path() const;

 private:
  struct Handle;
  explicit ZipReader(std::unique_ptr<Handle> handle);
  friend class ZipWriter;
  // Where the entries end: the central directory begins there.
  std::uint64_t dataEnd() const;
  // Reads exactly `length` bytes at `offset`; fails when the file ends first.
  void readAt(char* buffer, std::size_t length, std::uint64_t offset) const;
  // Where the entry's compressed bytes begin, from its local header (read
  // once). `header` may hold the file's bytes from the header on.
  std::uint64_t dataOffset(const ZipEntry& entry, const char* header = nullptr,
                           std::size_t available = 0) const;
  // Runs `check` unless the entry has passed or this process wrote the file;
  // waits instead while the other thread checks it.
  template <typename Check>
  void checkOnce(const ZipEntry& entry, Check&& check) const;
  // Reads the entry through and checks it; `stopping` is asked between
  // chunks of a long one.
  template <typename Stopping>
  void checkEntry(const ZipEntry& entry, Stopping&& stopping) const;
  // The entry's compressed bytes, read into the input buffer of `whole`.
  const char* readCompressed(const ZipEntry& entry, WholeEntryCheck& whole) const;
  // stream() without marking the entry checked.
  void readThrough(const ZipEntry& entry, const std::function<void(const char*, std::size_t)>& sink) const;
  // Checks the entry from its stored bytes in hand.
  void verifyStoredBytes(const ZipEntry& entry, const char* data) const;

  std::unique_ptr<Handle> handle_;
  std::vector<ZipEntry> entries_;
};

// Writes a new archive at a path: entries go to a temporary file beside the
// target as they are added (see SaveFiles.h; those that interrupted saves of
// the same target left behind are removed first), and commit() flushes it to
// disk, renames it over the target and flushes the folder; without commit()
// the temporary file is removed and the target stays as it was. A commit
// without the flushes still never leaves a half-written target while the
// system runs (the rename comes after the last write); only a crash of the
// machine may then lose it.
// Entries keep the order in which they were added; every entry gets the same
// fixed time stamp, so the same content gives the same bytes. Copied entries
// are streamed as stored; sizes and CRC are known beforehand, so nothing is
// ever sought back and rewritten. Zip64 records are written when needed.
class ZipWriter {
 public:
  explicit ZipWriter(const std::string& path);
  ~ZipWriter();
  ZipWriter(const ZipWriter&) = delete;
  ZipWriter& operator=(const ZipWriter&) = delete;

  // Copies an entry of an open archive as its compressed bytes (no inflating,
  // no re-compression), checked against its directory first unless that was
  // done before; a damaged entry fails the save, naming its archive. The
  // reader must stay open until commit().
  void addCopy(const std::shared_ptr<const ZipReader>& reader, const ZipEntry& entry,
               const std::string& name);
  // Adds new content, deflated.
  void addData(const std::string& name, std::string data);
  void commit(bool flushToDisk = true);

 private:
  struct Handle;
  void flushCopies();
  std::unique_ptr<Handle> handle_;
};

}  // namespace deckweld::engine
