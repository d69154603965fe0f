/*
 * Keeps each part's content in one of three places, checked in this order by every reader: a
 * parsed XML document, replaced bytes held in memory (zlib-compressed when large), or an entry in
 * the zip it was read from. xml() parses from the held bytes or the stored entry and charges the
 * package's XML budget; releaseXml() gives the budget back and keeps a changed document as text.
 * setBytes() and copyContentFrom() replace the content, take a fresh generation and drop or carry
 * over the cached content key. stamp() and verifyStored() apply only while the stored entry still
 * is the content, and readFromWritten() points a part at a freshly saved file.
 */
#include "engine/package/Part.h"

#include <zlib.h>

#include <atomic>
#include <stdexcept>

#include "engine/package/Package.h"
#include "engine/package/Xml.h"

namespace deckweld::engine {

namespace {
// The most bytes() takes from a stored entry.
constexpr std::uint64_t kMaxBytesRead = 256ull << 20;
// Changed documents at least this large are held compressed once let go.
constexpr std::size_t kCompressHeldFrom = 1u << 20;
}  // namespace

// bytesSize_ was recorded when the text was compressed, so an expansion to any other length is
// refused just like a zlib error.
std::string Part::replacedText() const {
  if (!bytesCompressed_) return *bytes_;
  std::string text(static_cast<std::size_t>(bytesSize_), '\0');
  uLongf length = static_cast<uLongf>(text.size());
  if (uncompress(reinterpret_cast<Bytef*>(text.data()), &length,
                 reinterpret_cast<const Bytef*>(bytes_->data()),
                 static_cast<uLong>(bytes_->size())) != Z_OK ||
      length != text.size()) {
    // Only this process wrote it; the memory it lives in was damaged.
    throw std::runtime_error("the content held for " + name_ + " cannot be expanded");
  }
  return text;
}

// Text under 1 MiB, or text compress2 fails on, is kept as it is. bytesCompressed_ is cleared
// first so that this fallback never leaves a stale flag.
void Part::holdReplaced(std::string text) {
  bytesCompressed_ = false;
  if (text.size() >= kCompressHeldFrom) {
    // compressBound is the size zlib guarantees compress2 fits into; the buffer is then cut to the
    // real length and its spare capacity released.
    std::string packed(compressBound(static_cast<uLong>(text.size())), '\0');
    uLongf length = static_cast<uLongf>(packed.size());
    // The fastest level: the text is compressed again when it is saved.
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &length,
                  reinterpret_cast<const Bytef*>(text.data()), static_cast<uLong>(text.size()), 1) == Z_OK) {
      packed.resize(length);
      packed.shrink_to_fit();
      bytesSize_ = text.size();
      bytesCompressed_ = true;
      bytes_ = std::move(packed);
      return;
    }
  }
  bytes_ = std::move(text);
}

std::optional<std::string> Part::replacedBytes() const {
  if (!bytes_) return std::nullopt;
  return replacedText();
}

std::uint64_t Part::newGeneration() {
  static std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

Part::Part(Package& package, std::string name, std::string contentType)
    : package_(package), name_(std::move(name)), contentType_(std::move(contentType)) {}

// The budget is charged before parsing and refunded if parsing throws. fail() does not return, so
// xml_ is only ever set after a successful parse.
pugi::xml_document& Part::xml() {
  if (xml_) return *xml_;
  auto document = std::make_unique<pugi::xml_document>();
  try {
    std::string text;
    if (bytes_) {
      text = replacedText();
    } else if (stored_) {
      text = stored_.zip->read(*stored_.entry, package_.limits().maxXmlPartSize);
    }
    const std::uint64_t cost = package_.chargeXml(text);
    try {
      parseXml(*document, text);
    } catch (...) {
      package_.refundXml(cost);
      throw;
    }
    xmlCost_ = cost;
  } catch (const std::runtime_error& error) {
    package_.fail("the part " + name_ + " cannot be read: " + error.what());
  }
  xml_ = std::move(document);
  // A part with no stored entry has nothing to copy at save, so its document must be written anew.
  if (bytes_ || !stored_) xmlChanged_ = true;  // the content lives in the document now
  bytes_.reset();
  bytesCompressed_ = false;
  return *xml_;
}

// An unchanged document is simply dropped, because the stored entry still holds it. The document
// is freed before holdReplaced compresses the text, so document and compressed copy are never held
// together.
void Part::releaseXml() {
  if (!xml_) return;
  if (xmlChanged_) {
    std::string text = serializeXml(*xml_);
    xml_.reset();
    holdReplaced(std::move(text));
  } else {
    xml_.reset();
  }
  xmlChanged_ = false;
  package_.refundXml(xmlCost_);
  xmlCost_ = 0;
}

// With the default 256 MiB budget, a document costing more than 16 MiB counts as large.
bool Part::xmlIsLarge() const { return xml_ && xmlCost_ > package_.limits().maxParsedXml / 16; }

Relationships& Part::relationships() {
  if (rels_) return *rels_;
  auto rels = std::make_unique<Relationships>();
  if (storedRels_) {
    try {
      const std::string text = storedRels_.zip->read(*storedRels_.entry, package_.limits().maxXmlPartSize);
      package_.chargeXml(text);
      rels->load(name_, text);
    } catch (const std::runtime_error& error) {
      package_.fail("the relationships of " + name_ + " cannot be read: " + error.what());
    }
  }
  rels_ = std::move(rels);
  return *rels_;
}

// A part with no content at all gives an empty string.
std::string Part::bytes() {
  if (xml_) return serializeXml(*xml_);
  if (bytes_) return replacedText();
  if (!stored_) return {};
  try {
    return stored_.zip->read(*stored_.entry, kMaxBytesRead);
  } catch (const std::runtime_error& error) {
    package_.fail("the part " + name_ + " cannot be read: " + error.what());
  }
}

void Part::setBytes(std::string bytes) {
  generation_ = newGeneration();
  bytes_ = std::move(bytes);
  bytesCompressed_ = false;
  xml_.reset();
  package_.refundXml(xmlCost_);
  xmlCost_ = 0;
  xmlChanged_ = false;
  key_.reset();
}

// Only unchanged stored content is streamed chunk by chunk from the zip; every other form is built
// whole first.
void Part::stream(const std::function<void(const char*, std::size_t)>& sink) {
  if (xml_ || bytes_ || !stored_) {
    const std::string content = bytes();
    sink(content.data(), content.size());
    return;
  }
  try {
    stored_.zip->stream(*stored_.entry, sink);
  } catch (const std::runtime_error& error) {
    package_.fail("the part " + name_ + " cannot be read: " + error.what());
  }
}

// Answers from the zip directory or from bytesSize_ where it can, so that nothing is read or
// expanded.
std::uint64_t Part::size() {
  if (!xml_ && !bytes_ && stored_) return stored_.entry->size;
  if (!xml_ && bytes_ && bytesCompressed_) return bytesSize_;
  return bytes().size();
}

// markChanged() does not drop key_, so a changed document invalidates the key here on every call.
// The hash is 64-bit FNV-1a, built from its offset basis and prime.
const Part::ContentKey& Part::contentKey() {
  if (xml_ && xmlChanged_) key_.reset();
  if (key_) return *key_;
  ContentKey key;
  uLong crc = crc32(0L, Z_NULL, 0);
  std::uint64_t hash = 1469598103934665603ull;
  stream([&](const char* data, std::size_t length) {
    crc = crc32(crc, reinterpret_cast<const Bytef*>(data), static_cast<uInt>(length));
    for (std::size_t i = 0; i < length; ++i) {
      hash ^= static_cast<unsigned char>(data[i]);
      hash *= 1099511628211ull;
    }
    key.size += length;
  });
  key.crc = static_cast<std::uint32_t>(crc);
  key.hash = hash;
  key_ = key;
  return *key_;
}

std::optional<Part::Stamp> Part::stamp() const {
  if (!stored_ || bytes_ || (xml_ && xmlChanged_)) return std::nullopt;
  if (rels_ && rels_->changed()) return std::nullopt;
  Stamp stamp;
  stamp.crc = stored_.entry->crc;
  stamp.size = stored_.entry->size;
  stamp.compressedSize = stored_.entry->compressedSize;
  if (storedRels_) {
    stamp.hasRelationships = true;
    stamp.relationshipsCrc = storedRels_.entry->crc;
    stamp.relationshipsSize = storedRels_.entry->size;
    stamp.relationshipsCompressedSize = storedRels_.entry->compressedSize;
  }
  return stamp;
}

// The parsed document and relationships stay loaded, but nothing counts as changed, so the next
// save copies the new entries as stored.
void Part::readFromWritten(StoredContent content, StoredContent relationships) {
  stored_ = std::move(content);
  storedRels_ = std::move(relationships);
  bytes_.reset();
  bytesCompressed_ = false;
  xmlChanged_ = false;
  if (rels_) rels_->markWritten();
}

void Part::verifyStored() {
  if (!stored_ || bytes_ || (xml_ && xmlChanged_)) return;
  try {
    stored_.zip->verify(*stored_.entry);
  } catch (const std::runtime_error& error) {
    package_.fail("the part " + name_ + " cannot be read: " + error.what());
  }
}

// A changed document of `other` is serialized, held bytes are copied with their compression state,
// and otherwise the same stored entry is shared. The key is copied because the content is now
// equal.
void Part::copyContentFrom(Part& other) {
  generation_ = newGeneration();
  xml_.reset();
  package_.refundXml(xmlCost_);
  xmlCost_ = 0;
  xmlChanged_ = false;
  bytes_.reset();
  bytesCompressed_ = false;
  stored_ = {};
  if (other.xml_ && other.xmlChanged_) {
    holdReplaced(serializeXml(*other.xml_));
  } else if (other.bytes_) {
    bytes_ = other.bytes_;
    bytesCompressed_ = other.bytesCompressed_;
    bytesSize_ = other.bytesSize_;
  } else {
    stored_ = other.stored_;
  }
  key_ = other.key_;
}

}  // namespace deckweld::engine
