// One part of an Open XML package: its name, content type, relationships and
// content. The content stays in the zip until it is asked for; XML is parsed
// only when a caller needs the document, and a part nobody changed is written
// back as its stored compressed bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <string>

#include "engine/package/Relationships.h"
#include "engine/package/ZipArchive.h"

namespace deckweld::engine {

class Package;

// Where the bytes of a part (or of its relationships) are read from.
struct StoredContent {
  std::shared_ptr<const ZipReader> zip;
  const ZipEntry* entry = nullptr;
  explicit operator bool() const { return entry != nullptr; }
};

class Part {
 public:
  Part(Package& package, std::string name, std::string contentType);
  Part(const Part&) = delete;
  Part& operator=(const Part&) = delete;

  const std::string& name() const { return name_; }
  const std::string& contentType() const { return contentType_; }
  void setContentType(std::string contentType) { contentType_ = std::move(contentType); }
  Package& package() const { return package_; }

  // The parsed XML; parsed on first use. Fails with an automation error naming
  // the part when it is not acceptable XML.
  pugi::xml_document& xml();
  bool xmlLoaded() const { return xml_ != nullptr; }
  // Lets go of the parsed XML (a changed document is kept as its text) and
  // gives its share of the package's XML budget back; the next xml() parses
  // again. No node of the document may be used afterwards.
  void releaseXml();
  // Whether the parsed XML takes a large share of the package's XML budget
  // (a sixteenth): such a document is let go by code that read it for a
  // moment, so that a presentation of many large slides is read one slide at
  // a time rather than refused for all of them together.
  bool xmlIsLarge() const;
  // The XML was changed by the caller and is written anew at save.
  void markChanged() {
    xmlChanged_ = true;
    generation_ = newGeneration();
  }
  // A number no content of any part has had before in this process; it
  // changes whenever this part's content is replaced or marked changed, so
  // what was read from the content can be kept under it.
  std::uint64_t generation() const { return generation_; }
  bool changed() const { return xmlChanged_ || bytes_.has_value(); }

  // The relationships of the part (empty when it has none), read on first use.
  Relationships& relationships();
  bool hasRelationships() const { return rels_ != nullptr || static_cast<bool>(storedRels_); }

  // The current content as bytes (small parts: XML, not media).
  std::string bytes();
  void setBytes(std::string bytes);
  // Hands the current content to `sink` chunk by chunk, without holding it.
  void stream(const std::function<void(const char*, std::size_t)>& sink);
  std::uint64_t size();

  // A 64-bit hash of the content with its size and CRC-32, computed once by
  // streaming; equal content gives equal keys.
  struct ContentKey {
    std::uint64_t size = 0;
    std::uint32_t crc = 0;
    std::uint64_t hash = 0;
    bool operator==(const ContentKey&) const = default;
  };
  const ContentKey& contentKey();

  // What the zip directory says of the part as stored: the CRC-32 and sizes
  // of its entry and of its relationships' entry. Empty once its content or
  // its relationships were changed here (or when it was never stored): then
  // only the part itself knows what it holds.
  struct Stamp {
    std::uint32_t crc = 0;
    std::uint64_t size = 0;
    std::uint64_t compressedSize = 0;
    bool hasRelationships = false;
    std::uint32_t relationshipsCrc = 0;
    std::uint64_t relationshipsSize = 0;
    std::uint64_t relationshipsCompressedSize = 0;
    bool operator==(const Stamp&) const = default;
  };
  std::optional<Stamp> stamp() const;

  // Checks the stored content against its zip directory entry (see
  // ZipReader::verify) before it is copied as stored; an automation error
  // names the part when it is damaged or cannot be read.
  void verifyStored();

  // Makes this part's content (and none of its relationships) that of `other`,
  // keeping it stored compressed where it was.
  void copyContentFrom(Part& other);

  // The part was just written to a file as `content` (its relationships as
  // `relationships`): it is read from there from now on, as if the file had
  // been opened, but what is parsed stays parsed and nothing counts as
  // changed any more.
  void readFromWritten(StoredContent content, StoredContent relationships);

  void setStored(StoredContent content) { stored_ = std::move(content); }
  void setStoredRelationships(StoredContent content) { storedRels_ = std::move(content); }
  const StoredContent& stored() const { return stored_; }
  const StoredContent& storedRelationships() const { return storedRels_; }
  bool relationshipsLoaded() const { return rels_ != nullptr; }
  const pugi::xml_document* loadedXml() const { return xml_.get(); }
  // The content that replaced the stored one, when there is one.
  std::optional<std::string> replacedBytes() const;

 private:
  Package& package_;
  std::string name_;
  std::string contentType_;
  StoredContent stored_;
  StoredContent storedRels_;
  std::optional<std::string> bytes_;
  // bytes_ holds the content compressed (zlib), for a large document let go
  // after it was changed: a join holds every pasted slide it changed until
  // the output is next written, and slide XML compresses several times over.
  bool bytesCompressed_ = false;
  std::uint64_t bytesSize_ = 0;  // the content's size when compressed
  std::unique_ptr<pugi::xml_document> xml_;
  std::uint64_t xmlCost_ = 0;  // what parsing it counted against the budget
  bool xmlChanged_ = false;
  std::unique_ptr<Relationships> rels_;
  std::optional<ContentKey> key_;
  std::uint64_t generation_ = newGeneration();

  static std::uint64_t newGeneration();
  // The replaced content as it is (expanded when it is held compressed).
  std::string replacedText() const;
  void holdReplaced(std::string text);
};

}  // namespace deckweld::engine
