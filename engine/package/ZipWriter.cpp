// Writing zip archives: entries copied as stored from open archives (runs of
// them as one block) and new content deflated, into a file beside the target
// that takes its name on commit.
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "engine/package/GrowingBuffer.h"
#include "engine/package/WrittenFiles.h"
#include "engine/package/ZipArchive.h"
#include "engine/package/ZipRecords.h"
#include "platform/Failure.h"
#include "platform/ReplacementFile.h"

namespace deckweld::engine {

using namespace zip;

namespace {

// A copy waiting to be written: copies are gathered so that entries lying
// close together in their archive are read with one read.
struct PendingCopy {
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

thread_local KeptBuffers kept;

Buffer takeKept(Buffer& slot) { return std::exchange(slot, Buffer{}); }

void giveBack(Buffer& slot, Buffer& buffer) {
  if (buffer.capacity > slot.capacity) slot = std::move(buffer);
}

}  // namespace

struct ZipWriter::Handle {
  std::string path;
  std::unique_ptr<ReplacementFile> file;  // removed unless committed
  int fd = -1;
  static constexpr std::size_t kBufferSize = 1u << 20;
  Buffer output = takeKept(kept.output);
  char* buffer = output.reserve(kBufferSize);
  std::size_t buffered = 0;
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

  ~Handle() {
    if (deflaterReady) deflateEnd(&deflater);
    if (smallDeflaterReady) deflateEnd(&smallDeflater);
    giveBack(kept.output, output);
    giveBack(kept.span, span);
    giveBack(kept.deflated, deflated);
  }

  void writeOut(const char* data, std::size_t length) {
    while (length > 0) {
      const ssize_t done = ::write(fd, data, length);
      if (done < 0) {
        if (errno == EINTR) continue;
        throw ZipError(std::string("cannot write ") + file->temporaryPath() + " (" + std::strerror(errno) +
                       ")");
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
};

ZipWriter::ZipWriter(const std::string& path) : handle_(std::make_unique<Handle>()) {
  handle_->path = path;
  try {
    handle_->file = std::make_unique<ReplacementFile>(path);
  } catch (const Failure& failure) {
    throw ZipError("cannot create a file beside " + path + " (" + failure.description() + ")");
  }
  handle_->fd = handle_->file->descriptor();
}

ZipWriter::~ZipWriter() = default;

void ZipWriter::addCopy(const std::shared_ptr<const ZipReader>& reader, const ZipEntry& entry,
                        const std::string& name) {
  handle_->pending.push_back({reader, &entry, name});
}

void ZipWriter::flushCopies() {
  Handle& h = *handle_;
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
    return std::min(reader.dataEnd(), entry.headerOffset + kLocalHeaderSize + entry.name.size() +
                                          kExtraAllowance + entry.compressedSize);
  };
  // Damage of an input is reported as such, not as a fault of the save.
  auto check = [](const ZipReader& reader, auto&& verify) {
    try {
      verify();
    } catch (const ZipError& error) {
      throw ZipError("the input " + reader.path() + " is damaged: " + error.what());
    }
  };
  // One entry on its own, its data read in pieces.
  auto copyAlone = [&](const PendingCopy& copy) {
    const ZipEntry& entry = *copy.entry;
    check(*copy.reader, [&] { copy.reader->verify(entry); });
    WrittenEntry written = writtenFor(copy);
    std::uint64_t from = 0;
    check(*copy.reader, [&] { from = copy.reader->dataOffset(entry); });
    written.offset = h.offset;
    h.write(localHeader(written));
    std::uint64_t left = entry.compressedSize;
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
  while (i < h.pending.size()) {
    const ZipReader& reader = *h.pending[i].reader;
    const std::uint64_t spanStart = h.pending[i].entry->headerOffset;
    std::uint64_t spanEnd = extentOf(reader, *h.pending[i].entry);
    if (spanEnd - spanStart > kCopySpan) {
      copyAlone(h.pending[i]);
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    std::uint64_t previousEnd =
        spanStart + kLocalHeaderSize + h.pending[i].entry->name.size() + h.pending[i].entry->compressedSize;
    while (j < h.pending.size() && h.pending[j].reader.get() == &reader) {
      const ZipEntry& next = *h.pending[j].entry;
      const std::uint64_t end = extentOf(reader, next);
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
    check(reader, [&] { reader.readAt(span, spanSize, spanStart); });

    // Entries whose local header is already the one this writer would write
    // are passed on together with the bytes between them, as one block.
    std::uint64_t runStart = 0;
    std::uint64_t runEnd = 0;
    std::uint64_t runOutput = 0;
    bool running = false;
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
        from = reader.dataOffset(entry, span + headerAt, static_cast<std::size_t>(spanSize - headerAt));
      });
      const std::uint64_t dataAt = from - spanStart;
      if (dataAt + entry.compressedSize > spanSize) {
        // An extra field longer than was read along: this entry on its own.
        endRun();
        copyAlone(copy);
        continue;
      }
      check(reader, [&] { reader.verifyStoredBytes(entry, span + dataAt); });
      WrittenEntry written = writtenFor(copy);
      const std::string header = localHeader(written);
      const bool asWritten = from - entry.headerOffset == header.size() &&
                             std::memcmp(span + headerAt, header.data(), header.size()) == 0;
      if (asWritten) {
        if (!running || runEnd != headerAt) {
          endRun();
          running = true;
          runStart = headerAt;
          runOutput = h.offset;
        }
        written.offset = runOutput + (headerAt - runStart);
        runEnd = dataAt + entry.compressedSize;
      } else {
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
  h.pending.clear();
}

void ZipWriter::addData(const std::string& name, std::string data) {
  flushCopies();
  Handle& h = *handle_;
  WrittenEntry written;
  written.name = name;
  written.method = 8;
  written.size = data.size();
  written.crc = static_cast<std::uint32_t>(
      crc32_z(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(data.data()), data.size()));
  // New parts are deflated for speed: they are mostly XML that the join
  // rewrites at every save. Small ones go through a deflater with a small
  // window, which is quicker to reset.
  const bool small = data.size() <= kSmallData;
  z_stream& z = small ? h.smallDeflater : h.deflater;
  bool& ready = small ? h.smallDeflaterReady : h.deflaterReady;
  if (!ready) {
    if (deflateInit2(&z, kDeflateLevel, Z_DEFLATED, small ? -13 : -15, small ? 4 : 8, Z_DEFAULT_STRATEGY) !=
        Z_OK) {
      throw ZipError("cannot start deflating");
    }
    ready = true;
  } else {
    deflateReset(&z);
  }
  const std::size_t bound = deflateBound(&z, static_cast<uLong>(data.size()));
  char* out = h.deflated.reserve(bound);
  z.next_in = reinterpret_cast<Bytef*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out);
  z.avail_out = static_cast<uInt>(bound);
  if (deflate(&z, Z_FINISH) != Z_STREAM_END) throw ZipError("cannot deflate " + name);
  written.compressedSize = bound - z.avail_out;
  written.offset = h.offset;
  h.write(localHeader(written));
  h.write(out, static_cast<std::size_t>(written.compressedSize));
  h.entries.push_back(std::move(written));
}

void ZipWriter::commit(bool flushToDisk) {
  flushCopies();
  Handle& h = *handle_;
  const std::uint64_t directoryStart = h.offset;
  for (const WrittenEntry& entry : h.entries) h.write(centralHeader(entry));
  h.write(endRecords(h.entries.size(), directoryStart, h.offset - directoryStart));
  h.flush();
  struct stat written {};
  const bool known = ::fstat(h.fd, &written) == 0;
  h.fd = -1;
  try {
    h.file->commit(flushToDisk);
  } catch (const Failure& failure) {
    throw ZipError("cannot replace " + h.path + " (" + failure.description() + ")");
  }
  if (known) rememberWrittenFile(written);
}

}  // namespace deckweld::engine
