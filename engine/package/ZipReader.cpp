// Reading zip archives by their central directory: entries read whole, as a
// stream or as stored, and checked against the directory once.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "engine/package/EntryChecks.h"
#include "engine/package/RegularFile.h"
#include "engine/package/WholeEntryCheck.h"
#include "engine/package/WrittenFiles.h"
#include "engine/package/ZipArchive.h"
#include "engine/package/ZipRecords.h"

namespace deckweld::engine {

using namespace zip;

namespace {

// Limits on what a directory may claim, far above any presentation's; the
// package applies its own, lower limits once the directory is read.
constexpr std::uint64_t kMaxDirectorySize = 64ull << 20;
// Together with the check that the count fits the directory's size, this bounds how much is
// reserved for entries before any record is parsed.
constexpr std::uint64_t kMaxEntries = 1000000;
// Entries whose compressed size is at most this are read together with their local header in one
// read; longer ones are read in pieces of this size.
constexpr std::size_t kChunk = 256 * 1024;

// Reads errno, so it must be called straight after the failing system call, before anything else
// can set it.
std::string systemError(const std::string& what) { return what + " (" + std::strerror(errno) + ")"; }

// Inflates a raw deflate stream piece by piece, checking the size and CRC-32
// the directory gives.
class Inflater {
 public:
  // A window of -15 makes zlib expect raw deflate data with no zlib header or trailer. Stored
  // entries never start a z_stream, and the destructor ends one only under the same condition.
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
    if (entry_.stored) {
      deliver(data, length, sink);
    } else {
      z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data));
      z_.avail_in = static_cast<uInt>(length);
      char out[64 * 1024];
      // The loop goes on while input is left or the output buffer came back full, since a full
      // buffer may mean zlib still holds inflated bytes.
      do {
        z_.next_out = reinterpret_cast<Bytef*>(out);
        z_.avail_out = sizeof out;
        const int result = inflate(&z_, Z_NO_FLUSH);
        // Z_BUF_ERROR only means no progress was possible with the buffers given; it is tolerated
        // so the next feed can bring more input.
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
          throw ZipError("the entry " + entry_.name + " is damaged (" + (z_.msg ? z_.msg : "inflate failed") +
                         ")");
        }
        deliver(out, sizeof out - z_.avail_out, sink);
        if (result == Z_STREAM_END) {
          ended_ = true;
          break;
        }
        // All input is used and zlib needs more: the caller's next feed continues the stream.
        if (result == Z_BUF_ERROR && z_.avail_in == 0) break;
      } while (z_.avail_in != 0 || z_.avail_out == 0);
    }
    if (last) finish();
  }

 private:
  template <typename Sink>
  void deliver(const char* data, std::size_t length, Sink& sink) {
    // Bytes are counted before the sink sees them. With a directory size of 10 and 8 bytes
    // delivered, a chunk of 4 makes the total 12 and throws, so the sink never gets those 4 bytes.
    if (length == 0) return;
    total_ += length;
    if (total_ > entry_.size)
      throw ZipError("the entry " + entry_.name + " is longer than its directory says");
    crc_ = crc32_z(crc_, reinterpret_cast<const Bytef*>(data), length);
    sink(data, length);
  }
  void finish() {
    // A deflated entry must reach its stream end, except when the directory gives it size 0. Then
    // the size and CRC must match what was delivered.
    if (!entry_.stored && !ended_ && entry_.size != 0) {
      throw ZipError("the entry " + entry_.name + " is shorter than its directory says");
    }
    if (total_ != entry_.size)
      throw ZipError("the entry " + entry_.name + " is shorter than its directory says");
    if (static_cast<std::uint32_t>(crc_) != entry_.crc) {
      throw ZipError("the entry " + entry_.name + " is damaged (its CRC-32 does not match the directory)");
    }
  }

  // Held by reference: the entry must outlive the Inflater.
  const ZipEntry& entry_;
  z_stream z_{};
  uLong crc_ = 0;
  std::uint64_t total_ = 0;
  bool ended_ = false;
};

}  // namespace

struct ZipReader::Handle {
  // While the file is closed, readAt() goes through the list of files opened again instead of this
  // descriptor.
  int fd = -1;  // -1 once closeFile() closed it
  std::string path;
  // Compared with sameFile() before a closed file is opened again or closed, so a replaced file is
  // noticed.
  struct stat opened {};  // the file as it was opened, to know it again
  bool closed = false;
  std::uint64_t fileSize = 0;
  std::uint64_t dataEnd = 0;  // entries lie before the central directory
  // 0 until the local header was read; both checking threads fill it in.
  std::unique_ptr<std::atomic<std::uint64_t>[]> dataOffsets;
  bool writtenHere = false;
  std::unique_ptr<EntryChecks> checks;
  // Indexed by entry index once any entry is refused; dataOffset() treats an empty string as "not
  // refused".
  std::vector<std::string> refusals;  // by entry index; empty until refuse()
  ~Handle();
};

namespace {

// Device, inode, size and modification time to the nanosecond must all agree for a file to count
// as the same one.
bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// Closed files opened again for a read, the most recently read last. A save
// copies from its sources one after the other, so a few are enough; under a
// limit of open files a join holds only the output and these.
constexpr std::size_t kMaxReopened = 4;
// Keyed by the Handle's address, which stays fixed while the reader lives.
struct Reopened {
  const void* owner;  // the reader's handle
  int fd;
};
// Function-local statics shared by every reader in the process; each access to the list holds this
// mutex.
std::mutex& reopenedMutex() {
  static std::mutex mutex;
  return mutex;
}
std::vector<Reopened>& reopenedFiles() {
  static std::vector<Reopened> files;
  return files;
}

// Called as a closed reader's Handle is destroyed, so no descriptor stays in the list under an
// address that may be reused.
void forgetReopened(const void* owner) {
  const std::lock_guard lock(reopenedMutex());
  auto& files = reopenedFiles();
  const auto found =
      std::find_if(files.begin(), files.end(), [owner](const Reopened& file) { return file.owner == owner; });
  if (found == files.end()) return;
  ::close(found->fd);
  files.erase(found);
}

// Loops over short reads and retries after EINTR. A read of 0 bytes means the file ended before
// `length` bytes came.
void readFrom(int fd, char* buffer, std::size_t length, std::uint64_t offset) {
  while (length > 0) {
    const ssize_t got = ::pread(fd, buffer, length, static_cast<off_t>(offset));
    if (got < 0) {
      if (errno == EINTR) continue;
      throw ZipError(systemError("cannot read the archive"));
    }
    if (got == 0) throw ZipError("the archive ends before its directory says");
    buffer += got;
    length -= static_cast<std::size_t>(got);
    offset += static_cast<std::uint64_t>(got);
  }
}

}  // namespace

// The checking thread is stopped before the descriptor it reads through is closed.
ZipReader::Handle::~Handle() {
  checks.reset();
  if (fd >= 0) ::close(fd);
  if (closed) forgetReopened(this);
}

ZipReader::ZipReader(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}
ZipReader::~ZipReader() {
  // The thread checking ahead reads the entries and the file: it stops first.
  handle_->checks.reset();
}

// When the file is open, reads go straight to the descriptor. Otherwise the descriptor is looked
// up, moved to the back as most recently read, or opened anew and checked with sameFile().
void ZipReader::readAt(char* buffer, std::size_t length, std::uint64_t offset) const {
  if (!handle_->closed) {
    readFrom(handle_->fd, buffer, length, offset);
    return;
  }
  // Only the thread that closed the file reads it from then on; the lock
  // keeps the list of files opened again whole all the same.
  const std::lock_guard lock(reopenedMutex());
  auto& files = reopenedFiles();
  const void* owner = handle_.get();
  auto found =
      std::find_if(files.begin(), files.end(), [owner](const Reopened& file) { return file.owner == owner; });
  int fd = -1;
  if (found != files.end()) {
    fd = found->fd;
    files.erase(found);
  } else {
    const OpenedFile opened = openRegularFile(handle_->path);
    if (opened.fd < 0) throw ZipError(handle_->path + " cannot be opened again (" + opened.problem + ")");
    struct stat info {};
    if (::fstat(opened.fd, &info) != 0 || !sameFile(info, handle_->opened)) {
      ::close(opened.fd);
      throw ZipError(handle_->path + " was changed by another program after it was read");
    }
    fd = opened.fd;
    // At most kMaxReopened descriptors are kept for all readers together. With four held, a fifth
    // closes the front one, the least recently read.
    if (files.size() >= kMaxReopened) {
      ::close(files.front().fd);
      files.erase(files.begin());
    }
  }
  files.push_back({owner, fd});
  readFrom(fd, buffer, length, offset);
}

void ZipReader::closeFile() const {
  Handle& h = *handle_;
  // A file this process wrote keeps its descriptor, so repeated calls do nothing.
  if (h.closed || h.writtenHere) return;
  struct stat now {};
  // A file that is gone or no longer the same one stays open, because its descriptor is the only
  // way left to its content.
  if (::stat(h.path.c_str(), &now) != 0 || !sameFile(now, h.opened)) return;
  // The thread checking ahead reads through the descriptor: it ends first.
  // What it did not reach is checked when a save first copies it.
  h.checks->stopAhead();
  ::close(h.fd);
  h.fd = -1;
  h.closed = true;
}

// Opens and stats the file, finds the end record (and the zip64 one if present), bounds-checks the
// directory, parses each central header, then sets up the offset cache and the check state sized
// to the entry count.
std::shared_ptr<ZipReader> ZipReader::open(const std::string& path) {
  auto handle = std::make_unique<Handle>();
  const OpenedFile opened = openRegularFile(path);
  if (opened.fd < 0) throw ZipError(opened.problem);
  handle->fd = opened.fd;
  struct stat info {};
  if (::fstat(handle->fd, &info) != 0) throw ZipError(systemError("cannot be read"));
  handle->opened = info;
  handle->fileSize = static_cast<std::uint64_t>(info.st_size);
  handle->path = path;
  handle->writtenHere = writtenByThisProcess(info);
  std::shared_ptr<ZipReader> reader(new ZipReader(std::move(handle)));
  Handle& h = *reader->handle_;

  // The end of central directory record, searched from the end (it may be
  // followed by a comment of up to 65535 bytes).
  if (h.fileSize < kEndSize) throw ZipError("not a zip archive (no central directory)");
  // The end record may carry a comment of up to 65535 bytes, so only the last kEndSize + 65535
  // bytes, or the whole file if smaller, can hold it.
  const std::size_t tailSize =
      static_cast<std::size_t>(std::min<std::uint64_t>(h.fileSize, kEndSize + 0xffff));
  std::string tail(tailSize, '\0');
  reader->readAt(tail.data(), tailSize, h.fileSize - tailSize);
  std::size_t at = std::string::npos;
  // Candidates are tried from the last possible start backwards. One is taken only if its stated
  // comment length fits in what follows, so comment bytes that look like a signature are skipped
  // when they are too near the end.
  for (std::size_t i = tailSize - kEndSize + 1; i-- > 0;) {
    if (u32(&tail[i]) == kEndSignature && i + kEndSize + u16(&tail[i + 20]) <= tailSize) {
      at = i;
      break;
    }
  }
  if (at == std::string::npos) throw ZipError("not a zip archive (no central directory)");
  const std::uint64_t endOffset = h.fileSize - tailSize + at;
  const char* end = &tail[at];
  if (u16(end + 4) != 0 || u16(end + 6) != 0)
    throw ZipError("archives split over several disks are not supported");
  // These 16- and 32-bit fields are replaced below when a zip64 locator stands right before the
  // end record.
  std::uint64_t count = u16(end + 10);
  std::uint64_t directorySize = u32(end + 12);
  std::uint64_t directoryOffset = u32(end + 16);
  std::uint64_t directoryEnd = endOffset;
  if (endOffset >= kZip64LocatorSize) {
    char locator[kZip64LocatorSize];
    reader->readAt(locator, sizeof locator, endOffset - kZip64LocatorSize);
    if (u32(locator) == kZip64LocatorSignature) {
      const std::uint64_t zip64End = u64(locator + 8);
      // The zip64 end record must fit wholly between its own offset and the locator. The
      // comparisons are written as subtractions so that no sum can overflow.
      if (zip64End > endOffset - kZip64LocatorSize ||
          endOffset - kZip64LocatorSize - zip64End < kZip64EndSize) {
        throw ZipError("the zip64 directory record lies outside the archive");
      }
      char record[kZip64EndSize];
      reader->readAt(record, sizeof record, zip64End);
      if (u32(record) != kZip64EndSignature) throw ZipError("the zip64 directory record is damaged");
      if (u32(record + 16) != 0 || u32(record + 20) != 0) {
        throw ZipError("archives split over several disks are not supported");
      }
      count = u64(record + 32);
      directorySize = u64(record + 40);
      directoryOffset = u64(record + 48);
      // With zip64 records the directory must end before the zip64 end record, not the plain one.
      directoryEnd = zip64End;
    }
  }
  // This is offset + size > end, written so that neither side can overflow.
  if (directoryOffset > directoryEnd || directorySize > directoryEnd - directoryOffset) {
    throw ZipError("the central directory lies outside the archive");
  }
  if (directorySize > kMaxDirectorySize) throw ZipError("the central directory is too large");
  // Each central header takes at least kCentralHeaderSize bytes, so a count larger than
  // directorySize / kCentralHeaderSize cannot be true.
  if (count > directorySize / kCentralHeaderSize)
    throw ZipError("the central directory is damaged (entry count)");
  if (count > kMaxEntries) throw ZipError("the archive holds too many entries");
  // Every entry's bytes must end by here; later bounds checks use this value.
  h.dataEnd = directoryOffset;

  std::string directory(static_cast<std::size_t>(directorySize), '\0');
  reader->readAt(directory.data(), directory.size(), directoryOffset);
  reader->entries_.reserve(static_cast<std::size_t>(count));
  std::size_t pos = 0;
  for (std::uint64_t i = 0; i < count; ++i) {
    // Each record is checked to fit before its fields are read. The subtraction cannot wrap,
    // because `pos` never passes the directory's size.
    if (directory.size() - pos < kCentralHeaderSize || u32(&directory[pos]) != kCentralHeaderSignature) {
      throw ZipError("the central directory is damaged");
    }
    const char* record = &directory[pos];
    const std::uint16_t flags = u16(record + 8);
    const std::uint16_t method = u16(record + 10);
    const std::size_t nameLength = u16(record + 28);
    const std::size_t extraLength = u16(record + 30);
    const std::size_t commentLength = u16(record + 32);
    // Safe from wrapping: the check above already left at least kCentralHeaderSize bytes after
    // `pos`.
    if (directory.size() - pos - kCentralHeaderSize < nameLength + extraLength + commentLength) {
      throw ZipError("the central directory is damaged");
    }
    ZipEntry entry;
    entry.name.assign(record + kCentralHeaderSize, nameLength);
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
      while (e + 4 <= extraLength) {
        const std::uint16_t id = u16(extra + e);
        const std::size_t length = u16(extra + e + 2);
        // A block that runs past the extra field ends the search, so the entry then fails for
        // lacking its zip64 field.
        if (e + 4 + length > extraLength) break;
        if (id == 0x0001) {
          const char* field = extra + e + 4;
          std::size_t f = 0;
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
    if (disk != 0 && disk != 0xffff) throw ZipError("archives split over several disks are not supported");
    if ((flags & 0x0001) != 0 || (flags & 0x0040) != 0)
      throw ZipError("the entry " + entry.name + " is encrypted");
    if (method != 0 && method != 8) {
      throw ZipError("the entry " + entry.name + " uses a compression method that is not supported");
    }
    entry.stored = method == 0;
    // A stored entry holds its bytes as they are, so the two sizes must agree.
    if (entry.stored && entry.size != entry.compressedSize) {
      throw ZipError("the entry " + entry.name + " is damaged (stored with two sizes)");
    }
    // The header, the name and the compressed bytes must all fit before the directory. The local
    // header's extra field is not known yet, so dataOffset() checks the bounds again once it is
    // read.
    if (entry.headerOffset > h.dataEnd || h.dataEnd - entry.headerOffset < kLocalHeaderSize + nameLength ||
        h.dataEnd - entry.headerOffset - kLocalHeaderSize - nameLength < entry.compressedSize) {
      throw ZipError("the entry " + entry.name + " lies outside the archive");
    }
    reader->entries_.push_back(std::move(entry));
    pos += kCentralHeaderSize + nameLength + extraLength + commentLength;
  }
  const std::size_t entryCount = reader->entries_.size();
  // All offsets start at 0, "not read"; the check state is built last, sized to the final entry
  // count.
  h.dataOffsets = std::make_unique<std::atomic<std::uint64_t>[]>(entryCount);
  for (std::size_t i = 0; i < entryCount; ++i) h.dataOffsets[i].store(0, std::memory_order_relaxed);
  h.checks = std::make_unique<EntryChecks>(entryCount);
  return reader;
}

bool ZipReader::writtenHere() const { return handle_->writtenHere; }

const std::string& ZipReader::path() const { return handle_->path; }

std::uint64_t ZipReader::dataEnd() const { return handle_->dataEnd; }

// The task captures `this` and reads entries_, so ~ZipReader() resets the checks before the
// entries are destroyed.
void ZipReader::checkAhead() const {
  if (handle_->writtenHere) return;
  EntryChecks& checks = *handle_->checks;
  handle_->checks->startAhead([this, &checks](std::size_t index) {
    checkEntry(entries_[index], [&checks] { return checks.stopping(); });
  });
}

// One read takes the local header, the name, an allowance for the local extra field and the data.
// If the extra field is longer than the allowance, the data is read a second time to the buffer's
// start. That is why the buffer holds max(wanted, compressed) bytes.
const char* ZipReader::readCompressed(const ZipEntry& entry, WholeEntryCheck& whole) const {
  const std::size_t compressed = static_cast<std::size_t>(entry.compressedSize);
  // With its local header in the same read while where the data begins is
  // not known yet.
  const std::size_t wanted = static_cast<std::size_t>(
      std::min<std::uint64_t>(handle_->dataEnd - entry.headerOffset,
                              kLocalHeaderSize + entry.name.size() + kExtraAllowance + compressed));
  char* bytes = whole.input(std::max(wanted, compressed));
  readAt(bytes, wanted, entry.headerOffset);
  const std::uint64_t start = dataOffset(entry, bytes, wanted) - entry.headerOffset;
  // The data lies wholly within the first read, so a pointer into it at the data's start is
  // returned.
  if (start + compressed <= wanted) return bytes + start;
  readAt(bytes, compressed, entry.headerOffset + start);
  return bytes;
}

template <typename Stopping>
void ZipReader::checkEntry(const ZipEntry& entry, Stopping&& stopping) const {
  // When WholeEntryCheck accepts the entry, it is checked from its compressed bytes in one buffer.
  // Otherwise it is inflated through a sink that drops the bytes.
  if (WholeEntryCheck whole(entry); whole) {
    whole.check(readCompressed(entry, whole));
    return;
  }
  readThrough(entry, [&stopping](const char*, std::size_t) {
    // The stop request is asked once per inflated chunk; the throw unwinds through readThrough()
    // and ends this check.
    if (stopping()) throw ZipError("stopped");
  });
}

template <typename Check>
void ZipReader::checkOnce(const ZipEntry& entry, Check&& check) const {
  // A file this process wrote is never checked. A failed claim also returns without running
  // `check`.
  if (handle_->writtenHere) return;
  const std::size_t index = static_cast<std::size_t>(entry.index);
  EntryChecks& checks = *handle_->checks;
  if (!checks.claim(index)) return;
  try {
    check();
  } catch (...) {
    // A failed check gives the entry back, so a later copy or verify checks it again and reports
    // the damage itself.
    checks.release(index);
    throw;
  }
  checks.markPassed(index);
}

void ZipReader::verify(const ZipEntry& entry) const {
  checkOnce(entry, [&] { checkEntry(entry, [] { return false; }); });
}

// Checks bytes the caller already holds, without reading the file again. The Inflater's sink drops
// the output, and last = true makes it compare the size and CRC.
void ZipReader::verifyStoredBytes(const ZipEntry& entry, const char* data) const {
  checkOnce(entry, [&] {
    if (WholeEntryCheck whole(entry); whole) {
      whole.check(data);
      return;
    }
    Inflater inflater(entry);
    inflater.feed(data, static_cast<std::size_t>(entry.compressedSize), true,
                  [](const char*, std::size_t) {});
  });
}

void ZipReader::refuse(const ZipEntry& entry, std::string reason) {
  // Resizing on each call keeps earlier reasons while making room for every index.
  handle_->refusals.resize(entries_.size());
  handle_->refusals[static_cast<std::size_t>(entry.index)] = std::move(reason);
}

// The refusal test comes first, so any read of a refused entry fails here. Later reads of the same
// entry use the cached offset without reading its header again.
std::uint64_t ZipReader::dataOffset(const ZipEntry& entry, const char* header, std::size_t available) const {
  // Every read of an entry's bytes starts here.
  if (!handle_->refusals.empty() && !handle_->refusals[static_cast<std::size_t>(entry.index)].empty())
    throw ZipError(handle_->refusals[static_cast<std::size_t>(entry.index)]);
  std::atomic<std::uint64_t>& known = handle_->dataOffsets[static_cast<std::size_t>(entry.index)];
  if (const std::uint64_t offset = known.load(std::memory_order_relaxed); offset != 0) return offset;
  char own[kLocalHeaderSize];
  // The caller's bytes are used only if they cover a whole local header; otherwise the header is
  // read here.
  if (!header || available < kLocalHeaderSize) {
    readAt(own, sizeof own, entry.headerOffset);
    header = own;
  }
  if (u32(header) != kLocalHeaderSignature)
    throw ZipError("the local header of " + entry.name + " is damaged");
  if ((u16(header + 6) & 0x0001) != 0) throw ZipError("the entry " + entry.name + " is encrypted");
  // The local header's own name and extra lengths are used, since they need not match the central
  // directory's.
  const std::uint64_t offset = entry.headerOffset + kLocalHeaderSize + u16(header + 26) + u16(header + 28);
  if (offset > handle_->dataEnd || handle_->dataEnd - offset < entry.compressedSize) {
    throw ZipError("the entry " + entry.name + " lies outside the archive");
  }
  known.store(offset, std::memory_order_relaxed);
  return offset;
}

void ZipReader::stream(const ZipEntry& entry,
                       const std::function<void(const char*, std::size_t)>& sink) const {
  // Marked passed only after readThrough() returns, because the Inflater throws on any size or CRC
  // mismatch before then.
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
    const auto bytes = std::make_unique_for_overwrite<char[]>(wanted);
    readAt(bytes.get(), wanted, entry.headerOffset);
    const std::uint64_t start = dataOffset(entry, bytes.get(), wanted) - entry.headerOffset;
    if (start + entry.compressedSize <= wanted) {
      inflater.feed(bytes.get() + start, static_cast<std::size_t>(entry.compressedSize), true, sink);
      return;
    }
  }
  std::uint64_t offset = dataOffset(entry);
  std::uint64_t left = entry.compressedSize;
  // At least 1 byte, so an entry of size 0 still goes once through the loop and its last feed runs
  // the final checks. For example, 600 KiB compressed is read as 256, 256 and 88 KiB, with `last`
  // set on the third.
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

// A raw stream hands out the compressed bytes as stored. Otherwise it inflates 64 KiB of input at
// a time into pending_ and hands out what is waiting first.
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
      pending_.clear();
      taken_ = 0;
      std::vector<char> input(static_cast<std::size_t>(std::min<std::uint64_t>(left_, 64 * 1024)));
      readAt_(input.data(), input.size(), offset_);
      offset_ += input.size();
      left_ -= input.size();
      inflater_->feed(input.data(), input.size(), left_ == 0,
                      [this](const char* data, std::size_t length) { pending_.append(data, length); });
    }
    // An entry with no compressed bytes never enters the loop above, so one empty last feed is
    // made to run the size and CRC checks.
    if (left_ == 0 && !finished_ && pending_.size() == taken_) {
      finished_ = true;
      if (entry_.compressedSize == 0) inflater_->feed(nullptr, 0, true, [](const char*, std::size_t) {});
    }
    const std::size_t now = std::min(capacity, pending_.size() - taken_);
    std::memcpy(buffer, pending_.data() + taken_, now);
    taken_ += now;
    return now;
  }

 private:
  std::function<void(char*, std::size_t, std::uint64_t)> readAt_;
  // A reference: the entry must outlive the stream, and the captured reader as well.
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
  // The offset is read when the stream is opened, so a refused entry or a damaged local header
  // fails here, not at the first read().
  const std::uint64_t offset = dataOffset(entry);
  return std::make_unique<EntryStream>(
      [this](char* buffer, std::size_t length, std::uint64_t at) { readAt(buffer, length, at); }, entry,
      offset, false);
}

std::unique_ptr<ZipReader::Stream> ZipReader::openRawStream(const ZipEntry& entry) const {
  // The raw bytes are not compared with the directory here; verify() does that.
  const std::uint64_t offset = dataOffset(entry);
  return std::make_unique<EntryStream>(
      [this](char* buffer, std::size_t length, std::uint64_t at) { readAt(buffer, length, at); }, entry,
      offset, true);
}

std::string ZipReader::read(const ZipEntry& entry, std::uint64_t limit) const {
  // The directory's size is checked against the limit before any allocation. The Inflater then
  // refuses output past that size, so the result never exceeds `limit`.
  if (entry.size > limit) {
    throw ZipError("the entry " + entry.name + " is too large (" + std::to_string(entry.size) + " bytes)");
  }
  std::string data;
  if (WholeEntryCheck whole(entry); whole) {
    data.resize(static_cast<std::size_t>(entry.size));
    whole.check(readCompressed(entry, whole), data.data());
    // With the whole check done on the way, the entry counts as checked, just as after stream().
    if (!handle_->writtenHere) handle_->checks->markPassed(static_cast<std::size_t>(entry.index));
    return data;
  }
  data.reserve(static_cast<std::size_t>(entry.size));
  stream(entry, [&data](const char* bytes, std::size_t length) { data.append(bytes, length); });
  return data;
}

}  // namespace deckweld::engine
