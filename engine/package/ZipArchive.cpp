// The only source file that uses libzip.
#include "engine/package/ZipArchive.h"

#include <zip.h>

#include <cerrno>
#include <cstring>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

namespace deckweld::engine {

namespace {

std::string errorText(zip_error_t* error) { return zip_error_strerror(error); }

std::string archiveError(zip_t* archive) { return zip_error_strerror(zip_get_error(archive)); }

struct FileCloser {
  zip_file_t* file;
  ~FileCloser() { zip_fclose(file); }
};

}  // namespace

struct ZipReader::Handle {
  zip_t* archive = nullptr;
  ~Handle() {
    if (archive) zip_discard(archive);
  }
};

ZipReader::ZipReader(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}
ZipReader::~ZipReader() = default;

std::shared_ptr<ZipReader> ZipReader::open(const std::string& path) {
  int code = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
  if (!archive) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = errorText(&error);
    zip_error_fini(&error);
    throw ZipError(text);
  }
  auto handle = std::make_unique<Handle>();
  handle->archive = archive;
  std::shared_ptr<ZipReader> reader(new ZipReader(std::move(handle)));
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  if (count < 0) throw ZipError(archiveError(archive));
  reader->entries_.reserve(static_cast<std::size_t>(count));
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &st) != 0) throw ZipError(archiveError(archive));
    const zip_uint64_t needed = ZIP_STAT_NAME | ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC |
                                ZIP_STAT_COMP_METHOD;
    if ((st.valid & needed) != needed || !st.name) throw ZipError("an entry of the directory is incomplete");
    if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE) {
      throw ZipError(std::string("the entry ") + st.name + " is encrypted");
    }
    if (st.comp_method != ZIP_CM_STORE && st.comp_method != ZIP_CM_DEFLATE) {
      throw ZipError(std::string("the entry ") + st.name + " uses a compression method that is not supported");
    }
    ZipEntry entry;
    entry.name = st.name;
    entry.index = static_cast<std::uint64_t>(i);
    entry.size = st.size;
    entry.compressedSize = st.comp_size;
    entry.crc = st.crc;
    entry.stored = st.comp_method == ZIP_CM_STORE;
    reader->entries_.push_back(std::move(entry));
  }
  return reader;
}

void ZipReader::stream(const ZipEntry& entry, const std::function<void(const char*, std::size_t)>& sink) const {
  zip_file_t* file = zip_fopen_index(handle_->archive, entry.index, 0);
  if (!file) throw ZipError("cannot read " + entry.name + ": " + archiveError(handle_->archive));
  FileCloser closer{file};
  char buffer[64 * 1024];
  std::uint64_t total = 0;
  for (;;) {
    const zip_int64_t got = zip_fread(file, buffer, sizeof buffer);
    if (got < 0) throw ZipError("cannot read " + entry.name + ": " + zip_error_strerror(zip_file_get_error(file)));
    if (got == 0) break;
    total += static_cast<std::uint64_t>(got);
    if (total > entry.size) throw ZipError("the entry " + entry.name + " is longer than its directory says");
    sink(buffer, static_cast<std::size_t>(got));
  }
  if (total != entry.size) throw ZipError("the entry " + entry.name + " is shorter than its directory says");
}

namespace {

class EntryStream : public ZipReader::Stream {
 public:
  EntryStream(zip_file_t* file, const ZipEntry& entry, std::uint64_t expected)
      : file_(file), entry_(entry), expected_(expected) {}
  ~EntryStream() override { zip_fclose(file_); }
  EntryStream(const EntryStream&) = delete;
  EntryStream& operator=(const EntryStream&) = delete;

  std::size_t read(char* buffer, std::size_t capacity) override {
    const zip_int64_t got = zip_fread(file_, buffer, capacity);
    if (got < 0) throw ZipError("cannot read " + entry_.name + ": " + zip_error_strerror(zip_file_get_error(file_)));
    total_ += static_cast<std::uint64_t>(got);
    if (total_ > expected_) throw ZipError("the entry " + entry_.name + " is longer than its directory says");
    if (got == 0 && total_ != expected_) throw ZipError("the entry " + entry_.name + " is shorter than its directory says");
    return static_cast<std::size_t>(got);
  }

 private:
  zip_file_t* file_;
  const ZipEntry& entry_;
  std::uint64_t expected_;
  std::uint64_t total_ = 0;
};

}  // namespace

std::unique_ptr<ZipReader::Stream> ZipReader::openStream(const ZipEntry& entry) const {
  zip_file_t* file = zip_fopen_index(handle_->archive, entry.index, 0);
  if (!file) throw ZipError("cannot read " + entry.name + ": " + archiveError(handle_->archive));
  return std::make_unique<EntryStream>(file, entry, entry.size);
}

std::unique_ptr<ZipReader::Stream> ZipReader::openRawStream(const ZipEntry& entry) const {
  zip_file_t* file = zip_fopen_index(handle_->archive, entry.index, ZIP_FL_COMPRESSED);
  if (!file) throw ZipError("cannot read " + entry.name + ": " + archiveError(handle_->archive));
  return std::make_unique<EntryStream>(file, entry, entry.stored ? entry.size : entry.compressedSize);
}

std::string ZipReader::read(const ZipEntry& entry, std::uint64_t limit) const {
  if (entry.size > limit) {
    throw ZipError("the entry " + entry.name + " is too large (" + std::to_string(entry.size) + " bytes)");
  }
  std::string data;
  data.reserve(static_cast<std::size_t>(entry.size));
  stream(entry, [&data](const char* bytes, std::size_t length) { data.append(bytes, length); });
  return data;
}

namespace {

// Little-endian field writer for zip records.
class Record {
 public:
  void u16(std::uint32_t value) {
    bytes_ += static_cast<char>(value & 0xff);
    bytes_ += static_cast<char>((value >> 8) & 0xff);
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
constexpr std::uint32_t kUtf8Names = 0x0800;

struct WrittenEntry {
  std::string name;
  std::uint16_t method = 0;
  std::uint32_t crc = 0;
  std::uint64_t compressedSize = 0;
  std::uint64_t size = 0;
  std::uint64_t offset = 0;
};

}  // namespace

struct ZipWriter::Handle {
  std::string path;
  std::string temporary;
  FILE* file = nullptr;
  std::vector<char> buffer = std::vector<char>(1u << 20);
  std::uint64_t offset = 0;
  std::vector<WrittenEntry> entries;
  z_stream deflater{};
  bool deflaterReady = false;

  ~Handle() {
    if (deflaterReady) deflateEnd(&deflater);
    if (file) {
      std::fclose(file);
      std::remove(temporary.c_str());
    }
  }

  void write(const char* data, std::size_t length) {
    if (length != 0 && std::fwrite(data, 1, length, file) != length) {
      throw ZipError(std::string("cannot write ") + temporary + " (" + std::strerror(errno) + ")");
    }
    offset += length;
  }
  void write(const std::string& data) { write(data.data(), data.size()); }

  void localHeader(const WrittenEntry& entry) {
    const bool zip64 = entry.size >= kMax32 || entry.compressedSize >= kMax32;
    Record header;
    header.u32(0x04034b50);
    header.u16(zip64 ? 45 : 20);
    header.u16(kUtf8Names);
    header.u16(entry.method);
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
    write(header.bytes());
  }
};

ZipWriter::ZipWriter(const std::string& path) : handle_(std::make_unique<Handle>()) {
  handle_->path = path;
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string pattern = (slash == std::string::npos ? std::string() : folder) + "." + name + ".XXXXXX";
  const int descriptor = mkstemp(pattern.data());
  if (descriptor < 0) throw ZipError(std::string("cannot create a file beside ") + path + " (" + std::strerror(errno) + ")");
  handle_->temporary = pattern;
  // The new file gets the old one's permissions, or the usual ones.
  struct stat existing {};
  mode_t mode = 0;
  if (stat(path.c_str(), &existing) == 0) {
    mode = existing.st_mode & 07777;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  fchmod(descriptor, mode);
  handle_->file = fdopen(descriptor, "wb");
  if (!handle_->file) {
    close(descriptor);
    std::remove(pattern.c_str());
    throw ZipError(std::string("cannot write ") + pattern);
  }
  std::setvbuf(handle_->file, handle_->buffer.data(), _IOFBF, handle_->buffer.size());
}

ZipWriter::~ZipWriter() = default;

void ZipWriter::addCopy(const std::shared_ptr<const ZipReader>& reader, const ZipEntry& entry,
                        const std::string& name) {
  WrittenEntry written;
  written.name = name;
  written.method = entry.stored ? 0 : 8;
  written.crc = entry.crc;
  written.compressedSize = entry.compressedSize;
  written.size = entry.size;
  written.offset = handle_->offset;
  handle_->localHeader(written);
  auto raw = reader->openRawStream(entry);
  char chunk[64 * 1024];
  std::uint64_t copied = 0;
  for (std::size_t got = raw->read(chunk, sizeof chunk); got != 0; got = raw->read(chunk, sizeof chunk)) {
    handle_->write(chunk, got);
    copied += got;
  }
  if (copied != entry.compressedSize) throw ZipError("the entry " + entry.name + " is shorter than its directory says");
  handle_->entries.push_back(std::move(written));
}

void ZipWriter::addData(const std::string& name, std::string data) {
  WrittenEntry written;
  written.name = name;
  written.method = 8;
  written.size = data.size();
  written.offset = handle_->offset;
  written.crc = static_cast<std::uint32_t>(
      crc32_z(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(data.data()), data.size()));
  z_stream& z = handle_->deflater;
  if (!handle_->deflaterReady) {
    if (deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw ZipError("cannot start deflating");
    handle_->deflaterReady = true;
  } else {
    deflateReset(&z);
  }
  std::string compressed(deflateBound(&z, static_cast<uLong>(data.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(compressed.data());
  z.avail_out = static_cast<uInt>(compressed.size());
  if (deflate(&z, Z_FINISH) != Z_STREAM_END) throw ZipError("cannot deflate " + name);
  compressed.resize(compressed.size() - z.avail_out);
  written.compressedSize = compressed.size();
  handle_->localHeader(written);
  handle_->write(compressed);
  handle_->entries.push_back(std::move(written));
}

void ZipWriter::commit() {
  Handle& h = *handle_;
  const std::uint64_t directoryStart = h.offset;
  for (const WrittenEntry& entry : h.entries) {
    const bool bigSize = entry.size >= kMax32 || entry.compressedSize >= kMax32;
    const bool bigOffset = entry.offset >= kMax32;
    Record extra;
    if (bigSize) {
      extra.u64(entry.size);
      extra.u64(entry.compressedSize);
    }
    if (bigOffset) extra.u64(entry.offset);
    Record header;
    header.u32(0x02014b50);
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
    header.u16(extra.size() == 0 ? 0 : static_cast<std::uint32_t>(extra.size() + 4));
    header.u16(0);                 // comment
    header.u16(0);                 // disk
    header.u16(0);                 // internal attributes
    header.u32(0100644u << 16);    // a regular file, rw-r--r--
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
  const bool zip64 = count >= 0xffff || directoryStart >= kMax32 || directorySize >= kMax32;
  Record end;
  if (zip64) {
    const std::uint64_t zip64End = h.offset;
    end.u32(0x06064b50);
    end.u64(44);
    end.u16((3u << 8) | 45u);
    end.u16(45);
    end.u32(0);
    end.u32(0);
    end.u64(count);
    end.u64(count);
    end.u64(directorySize);
    end.u64(directoryStart);
    end.u32(0x07064b50);
    end.u32(0);
    end.u64(zip64End);
    end.u32(1);
  }
  end.u32(0x06054b50);
  end.u16(0);
  end.u16(0);
  end.u16(zip64 ? 0xffff : static_cast<std::uint32_t>(count));
  end.u16(zip64 ? 0xffff : static_cast<std::uint32_t>(count));
  end.u32(zip64 ? kMax32 : static_cast<std::uint32_t>(directorySize));
  end.u32(zip64 ? kMax32 : static_cast<std::uint32_t>(directoryStart));
  end.u16(0);
  h.write(end.bytes());
  FILE* file = h.file;
  h.file = nullptr;
  if (std::fclose(file) != 0) {
    const int err = errno;
    std::remove(h.temporary.c_str());
    throw ZipError(std::string("cannot write ") + h.temporary + " (" + std::strerror(err) + ")");
  }
  if (std::rename(h.temporary.c_str(), h.path.c_str()) != 0) {
    const int err = errno;
    std::remove(h.temporary.c_str());
    throw ZipError(std::string("cannot replace ") + h.path + " (" + std::strerror(err) + ")");
  }
}

}  // namespace deckweld::engine
