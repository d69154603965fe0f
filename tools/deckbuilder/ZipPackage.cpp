// The zip layer of the deck builder: libzip in memory, fixed timestamps, parts in
// the caller's order.
#include <zip.h>

#include <ctime>
#include <memory>
#include <stdexcept>

#include "tools/deckbuilder/DeckBuilder.h"

namespace deckweld::deckbuilder {
namespace {

// 2021-08-31 12:00 local time: every member carries it, so equal decks are
// equal bytes.
std::time_t fixedTime() {
  // tm_year counts from 1900 and tm_mon from 0. tm_isdst = -1 lets mktime decide whether summer
  // time applies to the given local time.
  std::tm t{};
  t.tm_year = 2021 - 1900;
  t.tm_mon = 7;
  t.tm_mday = 31;
  t.tm_hour = 12;
  t.tm_isdst = -1;
  return std::mktime(&t);
}

// The message is copied out before zip_error_fini releases the error.
[[noreturn]] void fail(const std::string& what, zip_error_t* error) {
  std::string text = what + ": " + zip_error_strerror(error);
  zip_error_fini(error);
  throw std::runtime_error(text);
}

[[noreturn]] void fail(const std::string& what, zip_t* archive) {
  throw std::runtime_error(what + ": " + zip_strerror(archive));
}

// Lets unique_ptr free a zip source with zip_source_free when it leaves scope.
struct SourceCloser {
  void operator()(zip_source_t* source) const { zip_source_free(source); }
};
using SourcePtr = std::unique_ptr<zip_source_t, SourceCloser>;

std::string readWholeSource(zip_source_t* source) {
  // After zip_close the buffer source holds the written archive. It is opened again, sized by
  // seeking to the end, and read in one call from the start.
  if (zip_source_open(source) < 0) throw std::runtime_error("cannot reopen the zip buffer");
  zip_source_seek(source, 0, SEEK_END);
  const zip_int64_t size = zip_source_tell(source);
  zip_source_seek(source, 0, SEEK_SET);
  std::string out(static_cast<std::size_t>(size < 0 ? 0 : size), '\0');
  const zip_int64_t got = zip_source_read(source, out.data(), out.size());
  zip_source_close(source);
  if (got != size) throw std::runtime_error("cannot read the zip buffer");
  return out;
}

std::vector<PackagePart> readArchive(zip_t* archive) {
  std::vector<PackagePart> parts;
  // Members come back in the archive's index order, each with its name and uncompressed bytes.
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive, index, 0, &st) < 0) fail("cannot read a zip member", archive);
    zip_file_t* file = zip_fopen_index(archive, index, 0);
    if (file == nullptr) fail("cannot open a zip member", archive);
    std::string bytes(static_cast<std::size_t>(st.size), '\0');
    // An empty member skips zip_fread; a short read of any member fails the whole read.
    const zip_int64_t got = bytes.empty() ? 0 : zip_fread(file, bytes.data(), bytes.size());
    zip_fclose(file);
    if (got != static_cast<zip_int64_t>(st.size)) fail("cannot read a zip member", archive);
    parts.push_back({st.name, std::move(bytes)});
  }
  return parts;
}

}  // namespace

std::string zipParts(const std::vector<PackagePart>& parts) {
  zip_error_t error;
  zip_error_init(&error);
  SourcePtr buffer(zip_source_buffer_create(nullptr, 0, 0, &error));
  if (!buffer) fail("cannot create a zip buffer", &error);
  zip_t* archive = zip_open_from_source(buffer.get(), ZIP_TRUNCATE, &error);
  if (archive == nullptr) fail("cannot open a zip buffer", &error);
  zip_source_keep(buffer.get());  // the archive frees its reference on close; we read it after

  const std::time_t stamp = fixedTime();
  for (const PackagePart& part : parts) {
    // The source reads part.bytes in place without copying or freeing them, and libzip reads
    // sources when the archive is closed. The parts must therefore stay alive until zip_close
    // returns, which the caller's reference ensures.
    zip_source_t* data = zip_source_buffer(archive, part.bytes.data(), part.bytes.size(), 0);
    if (data == nullptr) fail("cannot add " + part.name, archive);
    const zip_int64_t index = zip_file_add(archive, part.name.c_str(), data, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      // A failed zip_file_add leaves the source with the caller, so it is freed here.
      zip_source_free(data);
      fail("cannot add " + part.name, archive);
    }
    const auto at = static_cast<zip_uint64_t>(index);
    // Every member gets the same modification time and, below, a fixed compression method and
    // level, so equal parts in the same order give equal bytes.
    zip_file_set_mtime(archive, at, stamp, 0);
    // An OpenDocument package is told by its "mimetype" entry, stored first
    // and uncompressed so that its text stands at a fixed place in the file.
    if (part.name == "mimetype") {
      zip_set_file_compression(archive, at, ZIP_CM_STORE, 0);
    } else {
      zip_set_file_compression(archive, at, ZIP_CM_DEFLATE, 6);
    }
  }
  if (zip_close(archive) < 0) {
    // The text is taken before zip_discard frees the archive it comes from.
    std::string text = std::string("cannot write the zip: ") + zip_strerror(archive);
    zip_discard(archive);
    throw std::runtime_error(text);
  }
  return readWholeSource(buffer.get());
}

std::vector<PackagePart> readZip(const std::string& path) {
  int code = 0;
  // zip_open reports failure as an error code, which is wrapped into a zip_error_t so that fail
  // can turn it into text.
  zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
  if (archive == nullptr) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    fail("cannot open " + path, &error);
  }
  try {
    auto parts = readArchive(archive);
    // The archive is read-only, so it is discarded rather than closed; on both the normal and the
    // throwing path it is released once.
    zip_discard(archive);
    return parts;
  } catch (...) {
    zip_discard(archive);
    throw;
  }
}

std::vector<PackagePart> readZipBytes(const std::string& bytes) {
  zip_error_t error;
  zip_error_init(&error);
  // The source reads the caller's string in place, so bytes must outlive the archive, which is
  // discarded before this returns.
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  if (source == nullptr) fail("cannot read the zip bytes", &error);
  zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
  if (archive == nullptr) {
    // The source is freed here because zip_open_from_source failed and did not take it over.
    zip_source_free(source);
    fail("cannot read the zip bytes", &error);
  }
  try {
    auto parts = readArchive(archive);
    zip_discard(archive);
    return parts;
  } catch (...) {
    zip_discard(archive);
    throw;
  }
}

}  // namespace deckweld::deckbuilder
