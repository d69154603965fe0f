// The only source file that uses libzip.
#include "engine/package/ZipArchive.h"

#include <zip.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <deque>

namespace deckweld::engine {

namespace {

std::string errorText(zip_error_t* error) { return zip_error_strerror(error); }

std::string archiveError(zip_t* archive) { return zip_error_strerror(zip_get_error(archive)); }

// 1980-01-01 00:00:00 local time: the earliest DOS time stamp, the same bytes
// whatever the time zone.
time_t fixedTimeStamp() {
  std::tm tm{};
  tm.tm_year = 80;
  tm.tm_mon = 0;
  tm.tm_mday = 1;
  tm.tm_hour = 12;  // noon keeps daylight-saving shifts inside the day
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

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
  EntryStream(zip_file_t* file, const ZipEntry& entry) : file_(file), entry_(entry) {}
  ~EntryStream() override { zip_fclose(file_); }
  EntryStream(const EntryStream&) = delete;
  EntryStream& operator=(const EntryStream&) = delete;

  std::size_t read(char* buffer, std::size_t capacity) override {
    const zip_int64_t got = zip_fread(file_, buffer, capacity);
    if (got < 0) throw ZipError("cannot read " + entry_.name + ": " + zip_error_strerror(zip_file_get_error(file_)));
    total_ += static_cast<std::uint64_t>(got);
    if (total_ > entry_.size) throw ZipError("the entry " + entry_.name + " is longer than its directory says");
    if (got == 0 && total_ != entry_.size) throw ZipError("the entry " + entry_.name + " is shorter than its directory says");
    return static_cast<std::size_t>(got);
  }

 private:
  zip_file_t* file_;
  const ZipEntry& entry_;
  std::uint64_t total_ = 0;
};

}  // namespace

std::unique_ptr<ZipReader::Stream> ZipReader::openStream(const ZipEntry& entry) const {
  zip_file_t* file = zip_fopen_index(handle_->archive, entry.index, 0);
  if (!file) throw ZipError("cannot read " + entry.name + ": " + archiveError(handle_->archive));
  return std::make_unique<EntryStream>(file, entry);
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

struct ZipWriter::Handle {
  std::string path;
  zip_t* archive = nullptr;
  std::deque<std::string> buffers;  // kept until the archive is written
  std::deque<std::shared_ptr<const ZipReader>> sources;
  time_t stamp = fixedTimeStamp();
  ~Handle() {
    if (archive) zip_discard(archive);
  }
};

ZipWriter::ZipWriter(const std::string& path) : handle_(std::make_unique<Handle>()) {
  handle_->path = path;
  int code = 0;
  // ZIP_TRUNCATE: the old file is not read; libzip writes a temporary file
  // beside it and renames it into place when the archive is closed.
  handle_->archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (!handle_->archive) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = errorText(&error);
    zip_error_fini(&error);
    throw ZipError(text);
  }
}

ZipWriter::~ZipWriter() = default;

namespace {

void finishEntry(zip_t* archive, zip_int64_t index, time_t stamp, zip_int32_t method) {
  const auto at = static_cast<zip_uint64_t>(index);
  if (zip_set_file_compression(archive, at, method, method == ZIP_CM_DEFLATE ? 6 : 0) != 0 ||
      zip_file_set_mtime(archive, at, stamp, 0) != 0 ||
      zip_file_set_external_attributes(archive, at, 0, ZIP_OPSYS_UNIX, 0100644u << 16) != 0) {
    throw ZipError(archiveError(archive));
  }
}

}  // namespace

void ZipWriter::addCopy(const std::shared_ptr<const ZipReader>& reader, const ZipEntry& entry,
                        const std::string& name) {
  // Whole entry (start 0, length -1): libzip hands over the compressed bytes,
  // which are written as they are when the entry keeps its method.
  zip_source_t* source = zip_source_zip(handle_->archive, reader->handle_->archive, entry.index, 0, 0, -1);
  if (!source) throw ZipError(archiveError(handle_->archive));
  const zip_int64_t index = zip_file_add(handle_->archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    zip_source_free(source);
    throw ZipError("cannot add " + name + ": " + archiveError(handle_->archive));
  }
  finishEntry(handle_->archive, index, handle_->stamp, entry.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE);
  handle_->sources.push_back(reader);
}

void ZipWriter::addData(const std::string& name, std::string data) {
  handle_->buffers.push_back(std::move(data));
  const std::string& kept = handle_->buffers.back();
  zip_source_t* source = zip_source_buffer(handle_->archive, kept.data(), kept.size(), 0);
  if (!source) throw ZipError(archiveError(handle_->archive));
  const zip_int64_t index = zip_file_add(handle_->archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    zip_source_free(source);
    throw ZipError("cannot add " + name + ": " + archiveError(handle_->archive));
  }
  finishEntry(handle_->archive, index, handle_->stamp, ZIP_CM_DEFLATE);
}

void ZipWriter::commit() {
  if (zip_close(handle_->archive) != 0) {
    const std::string text = archiveError(handle_->archive);
    throw ZipError(text);  // the handle discards the archive; the old file stays
  }
  handle_->archive = nullptr;
  handle_->buffers.clear();
  handle_->sources.clear();
}

}  // namespace deckweld::engine
