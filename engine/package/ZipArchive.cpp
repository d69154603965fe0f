// Reading and writing zip archives (PKWARE APPNOTE): the central directory,
// local headers, stored and deflated entries, and the zip64 records.
#include "engine/package/ZipArchive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <utility>

#include "engine/package/EntryChecks.h"
#include "engine/package/GrowingBuffer.h"
#include "engine/package/RegularFile.h"
#include "engine/package/SaveFiles.h"
#include "engine/package/WholeEntryCheck.h"

namespace deckweld::engine {

namespace {

// The APPNOTE record signatures, compared with u32 of a record's first four bytes.
constexpr std::uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr std::uint32_t kCentralHeaderSignature = 0x02014b50;
constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kZip64EndSignature = 0x06064b50;
constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;
// The fixed parts of the local header, central header, end record, zip64 end record and zip64
// locator; the variable name, extra and comment fields follow them.
constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::size_t kCentralHeaderSize = 46;
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kZip64EndSize = 56;
constexpr std::size_t kZip64LocatorSize = 20;
// Limits on what a directory may claim, far above any presentation's; the
// package applies its own, lower limits once the directory is read.
constexpr std::uint64_t kMaxDirectorySize = 64ull << 20;
// Together with kMaxDirectorySize, this bounds what open() allocates before any entry is read.
constexpr std::uint64_t kMaxEntries = 1000000;
// How much of a local header's extra field is read along with it in one go.
constexpr std::size_t kExtraAllowance = 256;
// Compressed entries up to this size are read with their local header in one pread; larger ones
// are read in pieces of this size.
constexpr std::size_t kChunk = 256 * 1024;

std::uint16_t u16(const char* p) {
  // Fields are little-endian at any alignment: the bytes 0x14 0x00 read as 20.
  return static_cast<std::uint16_t>(static_cast<unsigned char>(p[0]) | static_cast<unsigned char>(p[1]) << 8);
}
std::uint32_t u32(const char* p) { return u16(p) | static_cast<std::uint32_t>(u16(p + 2)) << 16; }
std::uint64_t u64(const char* p) { return u32(p) | static_cast<std::uint64_t>(u32(p + 4)) << 32; }

// Reads errno when called, so it must be called straight after the failing call, before anything
// else can change errno.
std::string systemError(const std::string& what) { return what + " (" + std::strerror(errno) + ")"; }

// Inflates a raw deflate stream piece by piece, checking the size and CRC-32
// the directory gives.
class Inflater {
 public:
  // Window bits of -15 tell zlib the data is raw deflate with no zlib header or trailer, as zip
  // stores it; stored entries set up no zlib state, and the destructor ends it only for deflated
  // ones.
  explicit Inflater(const ZipEntry& entry) : entry_(entry) {
    if (!entry.stored && inflateInit2(&z_, -15) != Z_OK)
      throw ZipError("cannot start inflating " + entry.name);
    crc_ = crc32(0L, Z_NULL, 0);
  }
  ~Inflater() {
    if (!entry_.stored) inflateEnd(&z_);
  }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;

  // Feeds compressed bytes (all of them, over the calls); hands what they
  // inflate to `sink`.
  template <typename Sink>
  void feed(const char* data, std::size_t length, bool last, Sink&& sink) {
    // Stored bytes go through deliver unchanged, so they are counted and summed like inflated
    // ones.
    if (entry_.stored) {
      deliver(data, length, sink);
    } else {
      // zlib takes its input through a non-const pointer but only reads it.
      z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
      z_.avail_in = static_cast<uInt>(length);
      // Output is produced at most 64 KiB at a time and handed on before the next round.
      char out[64 * 1024];
      do {
        z_.next_out = reinterpret_cast<Bytef*>(out);
        z_.avail_out = sizeof out;
        const int result = inflate(&z_, Z_NO_FLUSH);
        // Z_BUF_ERROR means no progress was possible with the buffers given, which happens once
        // the input is used up; it is handled below, not as damage.
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
          throw ZipError("the entry " + entry_.name + " is damaged (" + (z_.msg ? z_.msg : "inflate failed") +
                         ")");
        }
        deliver(out, sizeof out - z_.avail_out, sink);
        // After the end of the deflate stream nothing more is inflated; ended_ lets finish() tell
        // a complete stream from a truncated one.
        if (result == Z_STREAM_END) {
          ended_ = true;
          break;
        }
        // All input is consumed and no progress is possible: the next feed must bring more.
        if (result == Z_BUF_ERROR && z_.avail_in == 0) break;
      } while (z_.avail_in != 0 || z_.avail_out == 0);
    }
    if (last) finish();
  }

 private:
  template <typename Sink>
  void deliver(const char* data, std::size_t length, Sink& sink) {
    if (length == 0) return;
    total_ += length;
    // The total is checked before the bytes reach the sink, so the sink never gets more than the
    // directory allows: with a size of 100 and pieces of 64, the second piece makes 128 and throws
    // before it is delivered.
    if (total_ > entry_.size)
      throw ZipError("the entry " + entry_.name + " is longer than its directory says");
    crc_ = crc32_z(crc_, reinterpret_cast<const Bytef*>(data), length);
    sink(data, length);
  }
  void finish() {
    // A deflated entry must reach its end marker; an empty one is exempt, as its compressed data
    // may be empty and never yield one.
    if (!entry_.stored && !ended_ && entry_.size != 0) {
      throw ZipError("the entry " + entry_.name + " is shorter than its directory says");
    }
    // Longer output was already refused in deliver, so a mismatch here means too few bytes.
    if (total_ != entry_.size)
      throw ZipError("the entry " + entry_.name + " is shorter than its directory says");
    // Only the low 32 bits of zlib's uLong running sum are compared.
    if (static_cast<std::uint32_t>(crc_) != entry_.crc) {
      throw ZipError("the entry " + entry_.name + " is damaged (its CRC-32 does not match the directory)");
    }
  }

  const ZipEntry& entry_;
  z_stream z_{};
  uLong crc_ = 0;
  std::uint64_t total_ = 0;
  bool ended_ = false;
};

// The files this process wrote, as they were when it wrote them: their
// entries need no check when they are read back (the join opens its growing
// output again for every input). A file changed since no longer matches.
struct FileIdentity {
  // Device and inode name the file; size and modification time to the nanosecond tell whether it
  // was rewritten since.
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  std::int64_t modifiedSeconds = 0;
  std::int64_t modifiedNanoseconds = 0;
  bool operator==(const FileIdentity&) const = default;
};

FileIdentity identityOf(const struct stat& info) {
  return {info.st_dev, info.st_ino, info.st_size, static_cast<std::int64_t>(info.st_mtim.tv_sec),
          static_cast<std::int64_t>(info.st_mtim.tv_nsec)};
}

struct WrittenFiles {
  // The last 64 identities are kept; adding a 65th drops the oldest.
  static constexpr std::size_t kRemembered = 64;
  std::mutex mutex;
  std::deque<FileIdentity> files;

  void add(const FileIdentity& file) {
    const std::lock_guard lock(mutex);
    files.push_back(file);
    if (files.size() > kRemembered) files.pop_front();
  }
  bool holds(const FileIdentity& file) {
    const std::lock_guard lock(mutex);
    return std::find(files.begin(), files.end(), file) != files.end();
  }
};

// A function-local static, created on first use and shared by every thread.
WrittenFiles& writtenFiles() {
  static WrittenFiles instance;
  return instance;
}

}  // namespace

struct ZipReader::Handle {
  int fd = -1;
  std::string path;
  std::uint64_t fileSize = 0;
  std::uint64_t dataEnd = 0;  // entries lie before the central directory
  // 0 until the local header was read; both checking threads fill it in.
  std::unique_ptr<std::atomic<std::uint64_t>[]> dataOffsets;
  // Set in open() when the file matches an identity recorded by commit(); such a file has no entry
  // checked.
  bool writtenHere = false;
  std::unique_ptr<EntryChecks> checks;
  ~Handle() {
    // The checks are released before the descriptor closes, the order the reader's destructor also
    // keeps.
    checks.reset();
    if (fd >= 0) ::close(fd);
  }
};

ZipReader::ZipReader(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}
ZipReader::~ZipReader() {
  // The thread checking ahead reads the entries and the file: it stops first.
  handle_->checks.reset();
}

void ZipReader::readAt(char* buffer, std::size_t length, std::uint64_t offset) const {
  while (length > 0) {
    // pread takes the offset explicitly and leaves the descriptor's own position alone, so the
    // thread checking ahead and the caller can read the same descriptor at once; short reads
    // continue and EINTR retries.
    const ssize_t got = ::pread(handle_->fd, buffer, length, static_cast<off_t>(offset));
    if (got < 0) {
      if (errno == EINTR) continue;
      throw ZipError(systemError("cannot read the archive"));
    }
    // End of file came before length bytes arrived, so the directory pointed past the data.
    if (got == 0) throw ZipError("the archive ends before its directory says");
    buffer += got;
    length -= static_cast<std::size_t>(got);
    offset += static_cast<std::uint64_t>(got);
  }
}

std::shared_ptr<ZipReader> ZipReader::open(const std::string& path) {
  auto handle = std::make_unique<Handle>();
  const OpenedFile opened = openRegularFile(path);
  // opened.problem holds the message when the descriptor is negative.
  if (opened.fd < 0) throw ZipError(opened.problem);
  handle->fd = opened.fd;
  struct stat info {};
  if (::fstat(handle->fd, &info) != 0) throw ZipError(systemError("cannot be read"));
  handle->fileSize = static_cast<std::uint64_t>(info.st_size);
  handle->path = path;
  // Matched against the identities recorded by this translation unit's commit().
  handle->writtenHere = writtenFiles().holds(identityOf(info));
  std::shared_ptr<ZipReader> reader(new ZipReader(std::move(handle)));
  Handle& h = *reader->handle_;

  // The end of central directory record, searched from the end (it may be
  // followed by a comment of up to 65535 bytes).
  if (h.fileSize < kEndSize) throw ZipError("not a zip archive (no central directory)");
  // The tail holds the end record plus the largest possible comment: a file of 100 bytes is read
  // whole, a large one only its last 65557 bytes.
  const std::size_t tailSize =
      static_cast<std::size_t>(std::min<std::uint64_t>(h.fileSize, kEndSize + 0xffff));
  std::string tail(tailSize, '\0');
  reader->readAt(tail.data(), tailSize, h.fileSize - tailSize);
  std::size_t at = std::string::npos;
  // The search starts at the last offset where a 22-byte record still fits and goes backwards, so
  // the candidate nearest the end wins; a candidate whose comment length at +20 would run past the
  // file's end is passed over.
  for (std::size_t i = tailSize - kEndSize + 1; i-- > 0;) {
    if (u32(&tail[i]) == kEndSignature && i + kEndSize + u16(&tail[i + 20]) <= tailSize) {
      at = i;
      break;
    }
  }
  if (at == std::string::npos) throw ZipError("not a zip archive (no central directory)");
  // The end record's absolute offset in the file.
  const std::uint64_t endOffset = h.fileSize - tailSize + at;
  const char* end = &tail[at];
  // Fields +4 and +6 are this disk's number and the disk where the directory starts; both must be
  // 0.
  if (u16(end + 4) != 0 || u16(end + 6) != 0)
    throw ZipError("archives split over several disks are not supported");
  // The total entry count is at +10, the directory size at +12 and its offset at +16; a zip64
  // record replaces all three below.
  std::uint64_t count = u16(end + 10);
  std::uint64_t directorySize = u32(end + 12);
  std::uint64_t directoryOffset = u32(end + 16);
  // The directory must end before the record that follows it: the end record, or the zip64 end
  // record when there is one.
  std::uint64_t directoryEnd = endOffset;
  // A zip64 locator, when present, sits immediately before the end record.
  if (endOffset >= kZip64LocatorSize) {
    char locator[kZip64LocatorSize];
    reader->readAt(locator, sizeof locator, endOffset - kZip64LocatorSize);
    if (u32(locator) == kZip64LocatorSignature) {
      // The locator gives the zip64 end record's absolute offset at +8.
      const std::uint64_t zip64End = u64(locator + 8);
      // The 56-byte record must lie wholly between the file's start and the locator; the
      // subtractions keep the check from wrapping around.
      if (zip64End > endOffset - kZip64LocatorSize ||
          endOffset - kZip64LocatorSize - zip64End < kZip64EndSize) {
        throw ZipError("the zip64 directory record lies outside the archive");
      }
      char record[kZip64EndSize];
      reader->readAt(record, sizeof record, zip64End);
      if (u32(record) != kZip64EndSignature) throw ZipError("the zip64 directory record is damaged");
      // The zip64 record's disk numbers are at +16 and +20.
      if (u32(record + 16) != 0 || u32(record + 20) != 0) {
        throw ZipError("archives split over several disks are not supported");
      }
      // Total entries are at +32, directory size at +40, and its offset at +48.
      count = u64(record + 32);
      directorySize = u64(record + 40);
      directoryOffset = u64(record + 48);
      directoryEnd = zip64End;
    }
  }
  // Written as a subtraction so that huge claimed values cannot overflow a sum.
  if (directoryOffset > directoryEnd || directorySize > directoryEnd - directoryOffset) {
    throw ZipError("the central directory lies outside the archive");
  }
  if (directorySize > kMaxDirectorySize) throw ZipError("the central directory is too large");
  // Every central header takes at least 46 bytes, so a 460-byte directory lists at most 10
  // entries; the reserve below then never follows an inflated count.
  if (count > directorySize / kCentralHeaderSize)
    throw ZipError("the central directory is damaged (entry count)");
  if (count > kMaxEntries) throw ZipError("the archive holds too many entries");
  // Entry data lies before the directory; the later bounds checks measure against this offset.
  h.dataEnd = directoryOffset;

  std::string directory(static_cast<std::size_t>(directorySize), '\0');
  reader->readAt(directory.data(), directory.size(), directoryOffset);
  reader->entries_.reserve(static_cast<std::size_t>(count));
  std::size_t pos = 0;
  for (std::uint64_t i = 0; i < count; ++i) {
    // The remaining length is checked before the signature is read, so a truncated last record is
    // refused, not read past.
    if (directory.size() - pos < kCentralHeaderSize || u32(&directory[pos]) != kCentralHeaderSignature) {
      throw ZipError("the central directory is damaged");
    }
    const char* record = &directory[pos];
    // Central header fields: flags at +8, method at +10, CRC at +16, compressed size at +20, size
    // at +24, name length at +28, extra length at +30, comment length at +32, starting disk at
    // +34, and local header offset at +42.
    const std::uint16_t flags = u16(record + 8);
    const std::uint16_t method = u16(record + 10);
    const std::size_t nameLength = u16(record + 28);
    const std::size_t extraLength = u16(record + 30);
    const std::size_t commentLength = u16(record + 32);
    // The name, extra and comment fields must fit in what remains of the directory.
    if (directory.size() - pos - kCentralHeaderSize < nameLength + extraLength + commentLength) {
      throw ZipError("the central directory is damaged");
    }
    ZipEntry entry;
    entry.name.assign(record + kCentralHeaderSize, nameLength);
    // index is the entry's position in directory order; it keys dataOffsets and the entry checks.
    entry.index = i;
    entry.crc = u32(record + 16);
    entry.compressedSize = u32(record + 20);
    entry.size = u32(record + 24);
    entry.headerOffset = u32(record + 42);
    const std::uint16_t disk = u16(record + 34);
    // Sizes and offset too large for their fields are in the zip64 extra
    // field, in this order, each only when its field says so.
    const bool bigSize = entry.size == 0xffffffffu;
    const bool bigCompressed = entry.compressedSize == 0xffffffffu;
    const bool bigOffset = entry.headerOffset == 0xffffffffu;
    if (bigSize || bigCompressed || bigOffset) {
      const char* extra = record + kCentralHeaderSize + nameLength;
      std::size_t e = 0;
      bool found = false;
      // The extra field is a chain of blocks, each a 2-byte id and a 2-byte length followed by
      // that many bytes; id 0x0001 is the zip64 block.
      while (e + 4 <= extraLength) {
        const std::uint16_t id = u16(extra + e);
        const std::size_t length = u16(extra + e + 2);
        // A block claiming more bytes than remain ends the walk, which then reports the zip64
        // field missing.
        if (e + 4 + length > extraLength) break;
        if (id == 0x0001) {
          const char* field = extra + e + 4;
          std::size_t f = 0;
          // Each take consumes 8 bytes; only the flagged values are present, so with only the
          // offset flagged the offset is the block's first 8 bytes.
          auto take = [&](std::uint64_t& value) {
            if (f + 8 > length) throw ZipError("the zip64 field of " + entry.name + " is damaged");
            value = u64(field + f);
            f += 8;
          };
          if (bigSize) take(entry.size);
          if (bigCompressed) take(entry.compressedSize);
          if (bigOffset) take(entry.headerOffset);
          found = true;
          break;
        }
        e += 4 + length;
      }
      if (!found) throw ZipError("the entry " + entry.name + " lacks its zip64 field");
    }
    // A disk of 0xffff is the zip64 sentinel and is accepted like 0.
    if (disk != 0 && disk != 0xffff) throw ZipError("archives split over several disks are not supported");
    // Bit 0 marks encryption and bit 6 strong encryption.
    if ((flags & 0x0001) != 0 || (flags & 0x0040) != 0)
      throw ZipError("the entry " + entry.name + " is encrypted");
    // Method 0 is stored and 8 is deflate; no other method is read.
    if (method != 0 && method != 8) {
      throw ZipError("the entry " + entry.name + " uses a compression method that is not supported");
    }
    entry.stored = method == 0;
    if (entry.stored && entry.size != entry.compressedSize) {
      throw ZipError("the entry " + entry.name + " is damaged (stored with two sizes)");
    }
    // The fixed local header, the name and the data must fit before the directory; the local extra
    // field is not known yet and is checked once dataOffset reads the header. With the data ending
    // at 5000, a header at 4900 and a 20-byte name, 50 bytes remain, so a compressed size of 60 is
    // refused.
    if (entry.headerOffset > h.dataEnd || h.dataEnd - entry.headerOffset < kLocalHeaderSize + nameLength ||
        h.dataEnd - entry.headerOffset - kLocalHeaderSize - nameLength < entry.compressedSize) {
      throw ZipError("the entry " + entry.name + " lies outside the archive");
    }
    reader->entries_.push_back(std::move(entry));
    // The position moves past the fixed header and its three variable fields.
    pos += kCentralHeaderSize + nameLength + extraLength + commentLength;
  }
  const std::size_t entryCount = reader->entries_.size();
  // Zero means not known yet; it cannot be a real data offset, since at least a 30-byte header
  // precedes any data.
  h.dataOffsets = std::make_unique<std::atomic<std::uint64_t>[]>(entryCount);
  for (std::size_t i = 0; i < entryCount; ++i) h.dataOffsets[i].store(0, std::memory_order_relaxed);
  h.checks = std::make_unique<EntryChecks>(entryCount);
  return reader;
}

bool ZipReader::writtenHere() const { return handle_->writtenHere; }

const std::string& ZipReader::path() const { return handle_->path; }

void ZipReader::checkAhead() const {
  // Files this process wrote skip checking altogether.
  if (handle_->writtenHere) return;
  EntryChecks& checks = *handle_->checks;
  // The callback checks one entry by its index and gives up between pieces once the checks report
  // stopping.
  handle_->checks->startAhead([this, &checks](std::size_t index) {
    checkEntry(entries_[index], [&checks] { return checks.stopping(); });
  });
}

const char* ZipReader::readCompressed(const ZipEntry& entry) const {
  const std::size_t compressed = static_cast<std::size_t>(entry.compressedSize);
  // With its local header in the same read while where the data begins is
  // not known yet.
  const std::size_t wanted = static_cast<std::size_t>(
      std::min<std::uint64_t>(handle_->dataEnd - entry.headerOffset,
                              kLocalHeaderSize + entry.name.size() + kExtraAllowance + compressed));
  // The buffer from wholeCheckInput is made big enough for either read: the first with the header,
  // or a second of the data alone.
  char* bytes = wholeCheckInput(std::max(wanted, compressed));
  readAt(bytes, wanted, entry.headerOffset);
  const std::uint64_t start = dataOffset(entry, bytes, wanted) - entry.headerOffset;
  // A 20-byte name and 1000 compressed bytes give wanted = 30 + 20 + 256 + 1000 = 1306; with a
  // 40-byte local extra field the data lies from 90 to 1090, inside the read. An extra field over
  // 256 bytes pushes it past the read, and the data is read again to the buffer's start.
  if (start + compressed <= wanted) return bytes + start;
  readAt(bytes, compressed, entry.headerOffset + start);
  return bytes;
}

template <typename Stopping>
void ZipReader::checkEntry(const ZipEntry& entry, Stopping&& stopping) const {
  // When checkableWhole allows it the entry is checked in memory; otherwise it is streamed through
  // a sink that discards the bytes.
  if (checkableWhole(entry)) {
    checkWhole(entry, readCompressed(entry));
    return;
  }
  readThrough(entry, [&stopping](const char*, std::size_t) {
    // The stop is raised as a ZipError between pieces, ending a long streaming check early.
    if (stopping()) throw ZipError("stopped");
  });
}

template <typename Check>
void ZipReader::checkOnce(const ZipEntry& entry, Check&& check) const {
  if (handle_->writtenHere) return;
  const std::size_t index = static_cast<std::size_t>(entry.index);
  EntryChecks& checks = *handle_->checks;
  // When claim refuses, this call checks nothing and returns.
  if (!checks.claim(index)) return;
  try {
    check();
  } catch (...) {
    // The claim is released before the error propagates, so the entry is not left held.
    checks.release(index);
    throw;
  }
  checks.markPassed(index);
}

void ZipReader::verify(const ZipEntry& entry) const {
  // A check asked for directly never stops early.
  checkOnce(entry, [&] { checkEntry(entry, [] { return false; }); });
}

void ZipReader::verifyStoredBytes(const ZipEntry& entry, const char* data) const {
  // data is the compressedSize bytes already in memory, so nothing is read from the file.
  checkOnce(entry, [&] {
    if (checkableWhole(entry)) {
      checkWhole(entry, data);
      return;
    }
    Inflater inflater(entry);
    // A single feed with last set inflates, counts and sums everything, then runs finish(); the
    // output is discarded.
    inflater.feed(data, static_cast<std::size_t>(entry.compressedSize), true,
                  [](const char*, std::size_t) {});
  });
}

std::uint64_t ZipReader::dataOffset(const ZipEntry& entry, const char* header, std::size_t available) const {
  std::atomic<std::uint64_t>& known = handle_->dataOffsets[static_cast<std::size_t>(entry.index)];
  // Relaxed order suffices: every thread computes the same value from the same header bytes, so a
  // racing store writes what is already there.
  if (const std::uint64_t offset = known.load(std::memory_order_relaxed); offset != 0) return offset;
  char own[kLocalHeaderSize];
  // Without at least the 30 fixed bytes in hand, the header is read on its own.
  if (!header || available < kLocalHeaderSize) {
    readAt(own, sizeof own, entry.headerOffset);
    header = own;
  }
  if (u32(header) != kLocalHeaderSignature)
    throw ZipError("the local header of " + entry.name + " is damaged");
  // The local flags at +6 are checked as well as the central ones.
  if ((u16(header + 6) & 0x0001) != 0) throw ZipError("the entry " + entry.name + " is encrypted");
  // The local header's own name length (+26) and extra length (+28) place the data, and these may
  // differ from the central record's: a header at 1000 with a 19-byte name and a 36-byte extra
  // field puts the data at 1085.
  const std::uint64_t offset = entry.headerOffset + kLocalHeaderSize + u16(header + 26) + u16(header + 28);
  if (offset > handle_->dataEnd || handle_->dataEnd - offset < entry.compressedSize) {
    throw ZipError("the entry " + entry.name + " lies outside the archive");
  }
  known.store(offset, std::memory_order_relaxed);
  return offset;
}

void ZipReader::stream(const ZipEntry& entry,
                       const std::function<void(const char*, std::size_t)>& sink) const {
  readThrough(entry, sink);
  // Read whole, it was checked on the way.
  if (!handle_->writtenHere) handle_->checks->markPassed(static_cast<std::size_t>(entry.index));
}

void ZipReader::readThrough(const ZipEntry& entry,
                            const std::function<void(const char*, std::size_t)>& sink) const {
  Inflater inflater(entry);
  // Small entries come with their local header in one read.
  if (entry.compressedSize <= kChunk) {
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(
        handle_->dataEnd - entry.headerOffset,
        kLocalHeaderSize + entry.name.size() + kExtraAllowance + entry.compressedSize));
    // The bytes are left uninitialised, as readAt fills them all.
    const auto bytes = std::make_unique_for_overwrite<char[]>(wanted);
    readAt(bytes.get(), wanted, entry.headerOffset);
    const std::uint64_t start = dataOffset(entry, bytes.get(), wanted) - entry.headerOffset;
    // When a long local extra field pushed the data past what was read, the chunked path below
    // reads it again, using the offset dataOffset has cached by then.
    if (start + entry.compressedSize <= wanted) {
      inflater.feed(bytes.get() + start, static_cast<std::size_t>(entry.compressedSize), true, sink);
      return;
    }
  }
  std::uint64_t offset = dataOffset(entry);
  std::uint64_t left = entry.compressedSize;
  // The buffer holds at least one byte, so an empty entry still runs the loop once and feeds with
  // last set, which makes finish() check its size and CRC.
  std::vector<char> buffer(
      static_cast<std::size_t>(std::min<std::uint64_t>(std::max<std::uint64_t>(left, 1), kChunk)));
  do {
    const std::size_t now = static_cast<std::size_t>(std::min<std::uint64_t>(left, buffer.size()));
    readAt(buffer.data(), now, offset);
    offset += now;
    left -= now;
    inflater.feed(buffer.data(), now, left == 0, sink);
  } while (left > 0);
}

namespace {

// Hands an entry out through read() calls. In raw mode it copies compressed bytes straight from
// the file. Otherwise it reads the input 64 KiB at a time, inflates it into pending_ and serves
// the caller from there. It holds the entry by reference and reads through a callback that refers
// to its reader, so both must outlive it.
class EntryStream : public ZipReader::Stream {
 public:
  EntryStream(std::function<void(char*, std::size_t, std::uint64_t)> readAt, const ZipEntry& entry,
              std::uint64_t offset, bool raw)
      : readAt_(std::move(readAt)), entry_(entry), offset_(offset), left_(entry.compressedSize), raw_(raw) {
    if (!raw) inflater_ = std::make_unique<Inflater>(entry);
  }

  std::size_t read(char* buffer, std::size_t capacity) override {
    if (raw_) {
      const std::size_t now = static_cast<std::size_t>(std::min<std::uint64_t>(left_, capacity));
      if (now != 0) readAt_(buffer, now, offset_);
      offset_ += now;
      left_ -= now;
      return now;
    }
    // Inflated bytes wait in pending_ until the caller takes them.
    while (pending_.size() == taken_ && left_ > 0) {
      // Feeding repeats while a round leaves nothing to hand out and input remains.
      pending_.clear();
      taken_ = 0;
      std::vector<char> input(static_cast<std::size_t>(std::min<std::uint64_t>(left_, 64 * 1024)));
      readAt_(input.data(), input.size(), offset_);
      offset_ += input.size();
      left_ -= input.size();
      inflater_->feed(input.data(), input.size(), left_ == 0,
                      [this](const char* data, std::size_t length) { pending_.append(data, length); });
    }
    // An entry with no compressed bytes never enters the loop, so an empty feed with last set runs
    // the final size and CRC check; finished_ limits this to once, and for other entries the last
    // feed in the loop already did it.
    if (left_ == 0 && !finished_ && pending_.size() == taken_) {
      finished_ = true;
      if (entry_.compressedSize == 0) inflater_->feed(nullptr, 0, true, [](const char*, std::size_t) {});
    }
    // 0 is returned once everything has been taken and the input is done.
    const std::size_t now = std::min(capacity, pending_.size() - taken_);
    std::memcpy(buffer, pending_.data() + taken_, now);
    taken_ += now;
    return now;
  }

 private:
  std::function<void(char*, std::size_t, std::uint64_t)> readAt_;
  const ZipEntry& entry_;
  std::uint64_t offset_;
  std::uint64_t left_;
  bool raw_;
  bool finished_ = false;
  std::unique_ptr<Inflater> inflater_;
  std::string pending_;
  std::size_t taken_ = 0;
};

}  // namespace

std::unique_ptr<ZipReader::Stream> ZipReader::openStream(const ZipEntry& entry) const {
  // The local header is read and checked when the stream opens, so its errors appear here rather
  // than on the first read.
  const std::uint64_t offset = dataOffset(entry);
  return std::make_unique<EntryStream>(
      [this](char* buffer, std::size_t length, std::uint64_t at) { readAt(buffer, length, at); }, entry,
      offset, false);
}

std::unique_ptr<ZipReader::Stream> ZipReader::openRawStream(const ZipEntry& entry) const {
  const std::uint64_t offset = dataOffset(entry);
  return std::make_unique<EntryStream>(
      [this](char* buffer, std::size_t length, std::uint64_t at) { readAt(buffer, length, at); }, entry,
      offset, true);
}

std::string ZipReader::read(const ZipEntry& entry, std::uint64_t limit) const {
  // The size is judged from the directory before anything is allocated or read.
  if (entry.size > limit) {
    throw ZipError("the entry " + entry.name + " is too large (" + std::to_string(entry.size) + " bytes)");
  }
  std::string data;
  if (checkableWhole(entry)) {
    data.resize(static_cast<std::size_t>(entry.size));
    // The entry is inflated straight into the string being returned and checked in the same pass.
    checkWhole(entry, readCompressed(entry), data.data());
    if (!handle_->writtenHere) handle_->checks->markPassed(static_cast<std::size_t>(entry.index));
    return data;
  }
  // Otherwise the entry is streamed into the string, with its size and CRC checked on the way.
  data.reserve(static_cast<std::size_t>(entry.size));
  stream(entry, [&data](const char* bytes, std::size_t length) { data.append(bytes, length); });
  return data;
}

namespace {

// Little-endian field writer for zip records.
class Record {
 public:
  // Appends little-endian fields in call order, mirroring the u16, u32 and u64 readers above.
  Record() { bytes_.reserve(128); }
  void u16(std::uint32_t value) {
    const char pair[] = {static_cast<char>(value & 0xff), static_cast<char>((value >> 8) & 0xff)};
    bytes_.append(pair, 2);
  }
  void u32(std::uint32_t value) {
    u16(value & 0xffff);
    u16(value >> 16);
  }
  void u64(std::uint64_t value) {
    u32(static_cast<std::uint32_t>(value & 0xffffffffu));
    u32(static_cast<std::uint32_t>(value >> 32));
  }
  void text(const std::string& value) { bytes_ += value; }
  const std::string& bytes() const { return bytes_; }
  std::size_t size() const { return bytes_.size(); }

 private:
  std::string bytes_;
};

constexpr std::uint32_t kMax32 = 0xffffffffu;
constexpr std::uint32_t kDosTime = 0;       // 00:00:00
constexpr std::uint32_t kDosDate = 0x0021;  // 1980-01-01, the earliest DOS date
// General purpose bit 11: entry names are UTF-8.
constexpr std::uint32_t kUtf8Names = 0x0800;

// What the central directory needs for each written entry, kept until commit().
struct WrittenEntry {
  std::string name;
  std::uint16_t method = 0;
  std::uint32_t crc = 0;
  std::uint64_t compressedSize = 0;
  std::uint64_t size = 0;
  std::uint64_t offset = 0;
};

// A copy waiting to be written: copies are gathered so that entries lying
// close together in their archive are read with one read.
struct PendingCopy {
  // The shared pointer keeps the source reader and its descriptor open until the copy is written.
  std::shared_ptr<const ZipReader> reader;
  const ZipEntry* entry = nullptr;
  std::string name;
};

// Copies read at most this much of an archive at once, and take in gaps of up
// to kCopyGap bytes between the entries they want rather than reading twice.
constexpr std::uint64_t kCopySpan = 4ull << 20;
constexpr std::uint64_t kCopyGap = 64 * 1024;
// Writes of at least this size go to the file directly, not through the buffer.
constexpr std::size_t kDirectWrite = 256 * 1024;
// New content: the compression level, and the size up to which it is small.
constexpr int kDeflateLevel = 1;
constexpr std::size_t kSmallData = 8 * 1024;

// Large buffers outlive a writer and serve the next one on the thread: the
// join saves once per input, and fresh buffers every time would have the
// kernel map and clear new pages for each save.
using Buffer = GrowingBuffer;

struct KeptBuffers {
  Buffer output, span, deflated;
};

// Per thread, so writers on different threads never share a buffer.
thread_local KeptBuffers kept;

// The slot is left empty, so a second writer alive on the same thread starts with buffers of its
// own.
Buffer takeKept(Buffer& slot) { return std::exchange(slot, Buffer{}); }

// Of the two buffers, the slot keeps the larger; the smaller is freed with the writer.
void giveBack(Buffer& slot, Buffer& buffer) {
  if (buffer.capacity > slot.capacity) slot = std::move(buffer);
}

}  // namespace

struct ZipWriter::Handle {
  std::string path;
  std::string temporary;
  int fd = -1;
  // Small writes collect in a 1 MiB buffer reserved from output; output must stay declared before
  // buffer, as buffer's initialiser reserves from it.
  static constexpr std::size_t kBufferSize = 1u << 20;
  Buffer output = takeKept(kept.output);
  char* buffer = output.reserve(kBufferSize);
  std::size_t buffered = 0;
  // The archive position of the next byte, whether buffered or not; entry offsets are taken from
  // it.
  std::uint64_t offset = 0;
  std::vector<WrittenEntry> entries;
  std::vector<PendingCopy> pending;
  // The bytes of the archive being copied from, and deflated new content.
  Buffer span = takeKept(kept.span);
  Buffer deflated = takeKept(kept.deflated);
  z_stream deflater{};
  bool deflaterReady = false;
  z_stream smallDeflater{};
  bool smallDeflaterReady = false;

  // A descriptor still open means commit() did not finish, so the partial temporary file is
  // removed; commit() clears fd before closing it.
  ~Handle() {
    if (deflaterReady) deflateEnd(&deflater);
    if (smallDeflaterReady) deflateEnd(&smallDeflater);
    giveBack(kept.output, output);
    giveBack(kept.span, span);
    giveBack(kept.deflated, deflated);
    if (fd >= 0) {
      ::close(fd);
      std::remove(temporary.c_str());
    }
  }

  void writeOut(const char* data, std::size_t length) {
    // Partial writes continue where they stopped, and EINTR retries.
    while (length > 0) {
      const ssize_t done = ::write(fd, data, length);
      if (done < 0) {
        if (errno == EINTR) continue;
        throw ZipError(std::string("cannot write ") + temporary + " (" + std::strerror(errno) + ")");
      }
      data += done;
      length -= static_cast<std::size_t>(done);
    }
  }
  void flush() {
    writeOut(buffer, buffered);
    buffered = 0;
  }
  void write(const char* data, std::size_t length) {
    offset += length;
    // The buffer is flushed first so that bytes still reach the file in the order they were
    // written.
    if (length >= kDirectWrite) {
      flush();
      writeOut(data, length);
      return;
    }
    if (buffered + length > kBufferSize) flush();
    std::memcpy(buffer + buffered, data, length);
    buffered += length;
  }
  void write(const std::string& data) { write(data.data(), data.size()); }

  static std::string localHeader(const WrittenEntry& entry) {
    // Sizes of 0xffffffff or more go to a zip64 extra field, size then compressed size, while
    // their 32-bit fields hold the sentinel; the version needed is 45 with zip64 and 20 without.
    // The 20-byte extra is the 4-byte block header plus two 8-byte values.
    const bool zip64 = entry.size >= kMax32 || entry.compressedSize >= kMax32;
    Record header;
    header.u32(kLocalHeaderSignature);
    header.u16(zip64 ? 45 : 20);
    header.u16(kUtf8Names);
    header.u16(entry.method);
    // Every entry gets the same fixed time and date.
    header.u16(kDosTime);
    header.u16(kDosDate);
    header.u32(entry.crc);
    header.u32(zip64 ? kMax32 : static_cast<std::uint32_t>(entry.compressedSize));
    header.u32(zip64 ? kMax32 : static_cast<std::uint32_t>(entry.size));
    header.u16(static_cast<std::uint32_t>(entry.name.size()));
    header.u16(zip64 ? 20 : 0);
    header.text(entry.name);
    if (zip64) {
      header.u16(0x0001);
      header.u16(16);
      header.u64(entry.size);
      header.u64(entry.compressedSize);
    }
    return header.bytes();
  }
};

ZipWriter::ZipWriter(const std::string& path) : handle_(std::make_unique<Handle>()) {
  handle_->path = path;
  // What interrupted saves of the same target left behind goes first.
  removeStaleSaveFiles(path);
  std::string error;
  // createSaveFile fills error when it returns a negative descriptor.
  const SaveFile file = createSaveFile(path, error);
  if (file.fd < 0) throw ZipError("cannot create a file beside " + path + " (" + error + ")");
  handle_->temporary = file.path;
  handle_->fd = file.fd;
  const int descriptor = file.fd;
  // The new file gets the old one's permissions, or the usual ones.
  struct stat existing {};
  mode_t mode = 0;
  if (stat(path.c_str(), &existing) == 0) {
    // Only the permission bits (07777) carry over from an existing target.
    mode = existing.st_mode & 07777;
  } else {
    // umask can only be read by setting it, so it is set to 0 and restored at once; with the
    // common 022 the mode is 0644.
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  fchmod(descriptor, mode);
}

ZipWriter::~ZipWriter() = default;

void ZipWriter::addCopy(const std::shared_ptr<const ZipReader>& reader, const ZipEntry& entry,
                        const std::string& name) {
  // Nothing is read here; copies wait until flushCopies(), which addData() and commit() call
  // first, so entries keep the order in which they were added.
  handle_->pending.push_back({reader, &entry, name});
}

void ZipWriter::flushCopies() {
  Handle& h = *handle_;
  // Copied bytes are passed on unchanged, so the directory's method, CRC and sizes stay valid for
  // the copy.
  auto writtenFor = [](const PendingCopy& copy) {
    WrittenEntry written;
    written.name = copy.name;
    written.method = copy.entry->stored ? 0 : 8;
    written.crc = copy.entry->crc;
    written.compressedSize = copy.entry->compressedSize;
    written.size = copy.entry->size;
    return written;
  };
  // Where the bytes an entry needs (header, name, some extra field, data) end.
  auto extentOf = [](const ZipReader& reader, const ZipEntry& entry) {
    // The same bound readCompressed uses: header, name, the extra allowance and the data, capped
    // at the directory's start.
    return std::min(reader.handle_->dataEnd, entry.headerOffset + kLocalHeaderSize + entry.name.size() +
                                                 kExtraAllowance + entry.compressedSize);
  };
  // Damage of an input is reported as such, not as a fault of the save.
  auto check = [](const ZipReader& reader, auto&& verify) {
    try {
      verify();
    } catch (const ZipError& error) {
      // The message names the input file ahead of the reader's own text.
      throw ZipError("the input " + reader.path() + " is damaged: " + error.what());
    }
  };
  // One entry on its own, its data read in pieces.
  auto copyAlone = [&](const PendingCopy& copy) {
    // verify may read the whole entry once; the copy then reads the compressed bytes again in
    // pieces of up to 1 MiB through the span buffer.
    const ZipEntry& entry = *copy.entry;
    check(*copy.reader, [&] { copy.reader->verify(entry); });
    WrittenEntry written = writtenFor(copy);
    std::uint64_t from = 0;
    check(*copy.reader, [&] { from = copy.reader->dataOffset(entry); });
    written.offset = h.offset;
    h.write(Handle::localHeader(written));
    std::uint64_t left = entry.compressedSize;
    // An empty entry reserves nothing and skips the loop, so only its header is written.
    const std::size_t piece = static_cast<std::size_t>(std::min<std::uint64_t>(left, 1u << 20));
    char* buffer = h.span.reserve(piece);
    while (left > 0) {
      const std::size_t now = static_cast<std::size_t>(std::min<std::uint64_t>(left, piece));
      check(*copy.reader, [&] { copy.reader->readAt(buffer, now, from); });
      h.write(buffer, now);
      from += now;
      left -= now;
    }
    h.entries.push_back(std::move(written));
  };

  std::size_t i = 0;
  // Consecutive copies from the same reader are gathered into one span read; a copy from another
  // reader ends the group.
  while (i < h.pending.size()) {
    const ZipReader& reader = *h.pending[i].reader;
    const std::uint64_t spanStart = h.pending[i].entry->headerOffset;
    std::uint64_t spanEnd = extentOf(reader, *h.pending[i].entry);
    // An entry whose bytes alone exceed 4 MiB is copied by itself.
    if (spanEnd - spanStart > kCopySpan) {
      copyAlone(h.pending[i]);
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    // previousEnd is where the last gathered entry's header, name and data end, leaving out its
    // extra field; a next entry starting before it would overlap or be out of order, and it ends
    // the group.
    std::uint64_t previousEnd =
        spanStart + kLocalHeaderSize + h.pending[i].entry->name.size() + h.pending[i].entry->compressedSize;
    while (j < h.pending.size() && h.pending[j].reader.get() == &reader) {
      const ZipEntry& next = *h.pending[j].entry;
      const std::uint64_t end = extentOf(reader, next);
      // The next entry must begin within 64 KiB of the span's end, and the span must stay within 4
      // MiB: with the span ending at 10000, an entry at 70000 joins, being under 75536, while one
      // at 80000 starts a new group.
      if (next.headerOffset < previousEnd || next.headerOffset > spanEnd + kCopyGap ||
          std::max(spanEnd, end) - spanStart > kCopySpan) {
        break;
      }
      spanEnd = std::max(spanEnd, end);
      previousEnd = next.headerOffset + kLocalHeaderSize + next.name.size() + next.compressedSize;
      ++j;
    }
    const std::size_t spanSize = static_cast<std::size_t>(spanEnd - spanStart);
    char* span = h.span.reserve(spanSize);
    // The whole span is read at once; copies in the group then take their bytes from it.
    check(reader, [&] { reader.readAt(span, spanSize, spanStart); });

    // Entries whose local header is already the one this writer would write
    // are passed on together with the bytes between them, as one block.
    std::uint64_t runStart = 0;
    std::uint64_t runEnd = 0;
    std::uint64_t runOutput = 0;
    bool running = false;
    // Writes the pending block of unchanged headers and data, if there is one, in one call.
    auto endRun = [&] {
      if (running) h.write(span + runStart, static_cast<std::size_t>(runEnd - runStart));
      running = false;
    };
    for (std::size_t k = i; k < j; ++k) {
      const PendingCopy& copy = h.pending[k];
      const ZipEntry& entry = *copy.entry;
      const std::uint64_t headerAt = entry.headerOffset - spanStart;
      std::uint64_t from = 0;
      check(reader, [&] {
        // The span bytes from the header on are offered to dataOffset, so no extra read is needed
        // for a header inside the span.
        from = reader.dataOffset(entry, span + headerAt, static_cast<std::size_t>(spanSize - headerAt));
      });
      const std::uint64_t dataAt = from - spanStart;
      if (dataAt + entry.compressedSize > spanSize) {
        // An extra field longer than was read along: this entry on its own.
        endRun();
        copyAlone(copy);
        continue;
      }
      // Checked from the span bytes, so the data is not read a second time.
      check(reader, [&] { reader.verifyStoredBytes(entry, span + dataAt); });
      WrittenEntry written = writtenFor(copy);
      const std::string header = Handle::localHeader(written);
      // The source header counts as written only when its data starts right after a header of
      // exactly this writer's length and the bytes match: same name, method, CRC, sizes, flags,
      // time and zip64 field.
      const bool asWritten = from - entry.headerOffset == header.size() &&
                             std::memcmp(span + headerAt, header.data(), header.size()) == 0;
      if (asWritten) {
        // No run yet, or a gap after the previous entry, starts a new run; adjacent matching
        // entries extend the current one.
        if (!running || runEnd != headerAt) {
          endRun();
          running = true;
          runStart = headerAt;
          // h.offset does not move until endRun writes the run, so it stays the run's output
          // start.
          runOutput = h.offset;
        }
        // Offsets inside a run keep their distance from its start: a run beginning at span offset
        // 0 and output offset 5000 puts an entry at span offset 1200 at 6200.
        written.offset = runOutput + (headerAt - runStart);
        runEnd = dataAt + entry.compressedSize;
      } else {
        // The run before this entry is written first to keep order, then a fresh header and the
        // data.
        endRun();
        written.offset = h.offset;
        h.write(header);
        h.write(span + dataAt, static_cast<std::size_t>(entry.compressedSize));
      }
      h.entries.push_back(std::move(written));
    }
    endRun();
    i = j;
  }
  // Every pending copy has been written by now, so the list is emptied.
  h.pending.clear();
}

void ZipWriter::addData(const std::string& name, std::string data) {
  // Pending copies are written first, so the new entry lands after them in both the archive and
  // the directory.
  flushCopies();
  Handle& h = *handle_;
  WrittenEntry written;
  written.name = name;
  written.method = 8;
  written.size = data.size();
  // The CRC covers the uncompressed bytes.
  written.crc = static_cast<std::uint32_t>(
      crc32_z(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(data.data()), data.size()));
  // New parts are deflated for speed: they are mostly XML that the join
  // rewrites at every save. Small ones go through a deflater with a small
  // window, which is quicker to reset.
  const bool small = data.size() <= kSmallData;
  z_stream& z = small ? h.smallDeflater : h.deflater;
  bool& ready = small ? h.smallDeflaterReady : h.deflaterReady;
  if (!ready) {
    // Negative window bits give raw deflate; small data uses a window of 2^13 bytes with memory
    // level 4, large data a 2^15 window with level 8.
    if (deflateInit2(&z, kDeflateLevel, Z_DEFLATED, small ? -13 : -15, small ? 4 : 8, Z_DEFAULT_STRATEGY) !=
        Z_OK) {
      throw ZipError("cannot start deflating");
    }
    ready = true;
  } else {
    // A stream already set up is reset and reused.
    deflateReset(&z);
  }
  // deflateBound leaves room for the whole output in one Z_FINISH call, so anything but
  // Z_STREAM_END is a failure.
  const std::size_t bound = deflateBound(&z, static_cast<uLong>(data.size()));
  char* out = h.deflated.reserve(bound);
  z.next_in = reinterpret_cast<Bytef*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out);
  z.avail_out = static_cast<uInt>(bound);
  if (deflate(&z, Z_FINISH) != Z_STREAM_END) throw ZipError("cannot deflate " + name);
  // The compressed size is the part of the bound that was used.
  written.compressedSize = bound - z.avail_out;
  written.offset = h.offset;
  h.write(Handle::localHeader(written));
  h.write(out, static_cast<std::size_t>(written.compressedSize));
  h.entries.push_back(std::move(written));
}

void ZipWriter::commit() {
  flushCopies();
  Handle& h = *handle_;
  const std::uint64_t directoryStart = h.offset;
  for (const WrittenEntry& entry : h.entries) {
    // Sizes and offsets of 0xffffffff and up go to the zip64 block in the order open() reads them,
    // size, compressed size and offset, each only when needed.
    const bool bigSize = entry.size >= kMax32 || entry.compressedSize >= kMax32;
    const bool bigOffset = entry.offset >= kMax32;
    Record extra;
    if (bigSize) {
      extra.u64(entry.size);
      extra.u64(entry.compressedSize);
    }
    if (bigOffset) extra.u64(entry.offset);
    Record header;
    header.u32(kCentralHeaderSignature);
    // The high byte 3 marks the entry as made on Unix, so the external attributes below are read
    // as Unix mode bits.
    header.u16((3u << 8) | (bigSize || bigOffset ? 45u : 20u));  // made on Unix
    header.u16(bigSize || bigOffset ? 45 : 20);
    header.u16(kUtf8Names);
    header.u16(entry.method);
    header.u16(kDosTime);
    header.u16(kDosDate);
    header.u32(entry.crc);
    header.u32(bigSize ? kMax32 : static_cast<std::uint32_t>(entry.compressedSize));
    header.u32(bigSize ? kMax32 : static_cast<std::uint32_t>(entry.size));
    header.u16(static_cast<std::uint32_t>(entry.name.size()));
    // The extra length counts the 4-byte block header, so one 16-byte zip64 block gives 20.
    header.u16(extra.size() == 0 ? 0 : static_cast<std::uint32_t>(extra.size() + 4));
    header.u16(0);               // comment
    header.u16(0);               // disk
    header.u16(0);               // internal attributes
    header.u32(0100644u << 16);  // a regular file, rw-r--r--
    header.u32(bigOffset ? kMax32 : static_cast<std::uint32_t>(entry.offset));
    header.text(entry.name);
    if (extra.size() != 0) {
      header.u16(0x0001);
      header.u16(static_cast<std::uint32_t>(extra.size()));
      header.text(extra.bytes());
    }
    h.write(header.bytes());
  }
  const std::uint64_t directorySize = h.offset - directoryStart;
  const std::uint64_t count = h.entries.size();
  // 0xffff entries or more, or a directory start or size of 0xffffffff or more, need the zip64
  // records; the classic fields then hold the sentinels.
  const bool zip64 = count >= 0xffff || directoryStart >= kMax32 || directorySize >= kMax32;
  Record end;
  if (zip64) {
    const std::uint64_t zip64End = h.offset;
    end.u32(kZip64EndSignature);
    // 44 is the record's size less the 12 bytes of signature and size field: 56 - 12.
    end.u64(44);
    end.u16((3u << 8) | 45u);
    end.u16(45);
    // Disk numbers 0 and 0, then the entries on this disk and in total.
    end.u32(0);
    end.u32(0);
    end.u64(count);
    end.u64(count);
    end.u64(directorySize);
    end.u64(directoryStart);
    // The locator follows at once: disk 0 holds the zip64 end record, at zip64End, out of 1 disk.
    end.u32(kZip64LocatorSignature);
    end.u32(0);
    end.u64(zip64End);
    end.u32(1);
  }
  end.u32(kEndSignature);
  end.u16(0);
  end.u16(0);
  end.u16(zip64 ? 0xffff : static_cast<std::uint32_t>(count));
  end.u16(zip64 ? 0xffff : static_cast<std::uint32_t>(count));
  end.u32(zip64 ? kMax32 : static_cast<std::uint32_t>(directorySize));
  end.u32(zip64 ? kMax32 : static_cast<std::uint32_t>(directoryStart));
  // The archive has no comment.
  end.u16(0);
  h.write(end.bytes());
  // The buffer's remainder reaches the file before fsync.
  h.flush();
  // The file reaches the disk before it takes the target's name, and the
  // name reaches it before the save is said to be done: after a crash the
  // target is the old file or the new one, whole.
  if (::fsync(h.fd) != 0) {
    const int err = errno;
    throw ZipError(std::string("cannot write ") + h.temporary + " (" + std::strerror(err) + ")");
  }
  struct stat written {};
  // The identity is taken from the descriptor before it closes, since rename keeps the inode and
  // times; when fstat fails the file is not remembered.
  const bool known = ::fstat(h.fd, &written) == 0;
  const int fd = h.fd;
  // fd is cleared before close so the Handle destructor neither closes it again nor removes the
  // temporary file; the failures below remove it themselves.
  h.fd = -1;
  if (::close(fd) != 0) {
    const int err = errno;
    std::remove(h.temporary.c_str());
    throw ZipError(std::string("cannot write ") + h.temporary + " (" + std::strerror(err) + ")");
  }
  // rename replaces the target in one step, within one file system.
  if (std::rename(h.temporary.c_str(), h.path.c_str()) != 0) {
    const int err = errno;
    std::remove(h.temporary.c_str());
    throw ZipError(std::string("cannot replace ") + h.path + " (" + std::strerror(err) + ")");
  }
  if (const int err = flushFolderOf(h.path); err != 0) {
    throw ZipError(std::string("cannot flush the folder of ") + h.path + " (" + std::strerror(err) + ")");
  }
  // Recorded so that a later open() of this file finds writtenHere set and skips the entry checks.
  if (known) writtenFiles().add(identityOf(written));
}

}  // namespace deckweld::engine
