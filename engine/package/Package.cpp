/*
 * Holds an Open XML package opened from a zip file as Part objects indexed by partKey, together
 * with the package relationships and the content-type defaults, and writes it back out. open()
 * runs load(). load refuses oversized or bomb-like archives by directory sizes, sorts entries into
 * parts, relationship parts and content types, requires a presentation main part, and translates
 * strict namespaces to transitional. Parts read their content from the shared ZipReader on demand,
 * and chargeXml meters parsed XML against one budget for the package. save() writes every part,
 * copying unchanged stored entries without inflating them; readFromWritten rebinds the parts to
 * the saved file.
 */
#include "engine/package/Package.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_set>

#include "engine/package/EngineFailure.h"
#include "engine/package/PartName.h"
#include "engine/package/RelationshipTypes.h"
#include "engine/package/Xml.h"

namespace deckweld::engine {

namespace {

constexpr const char* kContentTypesEntry = "[Content_Types].xml";

// The shift truncates: 1572864 bytes give "1 MB".
std::string megabytes(std::uint64_t bytes) { return std::to_string(bytes >> 20) + " MB"; }

}  // namespace

Package::Package(std::string fileName, const PackageLimits& limits)
    : fileName_(std::move(fileName)), limits_(limits) {}

Package::~Package() = default;

// The cost estimates parsed size: the text length plus kXmlBytesPerTag for each '<'. "<a><b/></a>"
// costs 11 plus three times kXmlBytesPerTag.
std::uint64_t Package::chargeXml(std::string_view text) {
  const auto tags = static_cast<std::uint64_t>(std::count(text.begin(), text.end(), '<'));
  const std::uint64_t cost = text.size() + tags * kXmlBytesPerTag;
  // cost is tested first so the subtraction cannot wrap, and comparing against the limit minus
  // cost avoids overflowing parsedXml_ + cost. The runtime_error is caught by callers such as load
  // and turned into an automation failure.
  if (cost > limits_.maxParsedXml || parsedXml_ > limits_.maxParsedXml - cost) {
    throw std::runtime_error("the package holds more XML than is read from one presentation (over " +
                             megabytes(limits_.maxParsedXml) + " once parsed); refused");
  }
  parsedXml_ += cost;
  return cost;
}

// Every failure message starts with the package's file name.
void Package::fail(const std::string& what) const { failAutomation(fileName_ + ": " + what); }

std::shared_ptr<Package> Package::open(const std::string& path, const PackageLimits& limits) {
  // load runs before the pointer is returned; when it throws, the package is freed with the shared
  // pointer.
  std::shared_ptr<Package> package(new Package(path, limits));
  package->load();
  return package;
}

void Package::load() {
  std::shared_ptr<ZipReader> zip;
  try {
    zip = ZipReader::open(fileName_);
  } catch (const ZipError& error) {
    fail(std::string("the file is not a readable zip package (") + error.what() + ")");
  }
  zip_ = zip;
  const auto& entries = zip_->entries();
  // The entry count is checked before anything is read.
  if (entries.size() > limits_.maxEntries)
    fail("the package holds too many entries (" + std::to_string(entries.size()) + ")");

  // Zip bombs: refuse by the sizes the directory states; reading never goes
  // beyond them. One entry that would inflate too far is refused alone: the
  // parts that need it fail when they are read (a slide is then left out),
  // and the rest of the package is as sound as it was.
  std::uint64_t total = 0;
  for (const auto& entry : entries) {
    // Directory sizes are summed, and the whole package is refused as soon as the running total
    // passes the limit.
    total += entry.size;
    if (total > limits_.maxTotalSize) {
      fail("the package would inflate to more than " + megabytes(limits_.maxTotalSize) +
           "; refused as a zip bomb");
    }
    // An entry is refused only when it is both large and highly compressed; a compressed size of 0
    // counts as 1 to avoid dividing by zero. For example, 100 MB from 100 KB gives a ratio of
    // 1024. refuse marks only that entry, and reading it later fails.
    if (entry.size > limits_.bombSize &&
        entry.size / std::max<std::uint64_t>(entry.compressedSize, 1) > limits_.bombRatio) {
      zip->refuse(entry, "the entry " + entry.name + " inflates from " +
                             std::to_string(entry.compressedSize) + " to " + std::to_string(entry.size) +
                             " bytes; refused as a zip bomb");
    }
  }

  const ZipEntry* contentTypes = nullptr;
  std::vector<std::pair<std::string, const ZipEntry*>> relsEntries;
  std::unordered_set<std::string> seen;
  seen.reserve(entries.size());
  struct PartEntry {
    std::string name;
    std::string key;
    const ZipEntry* entry;
  };
  std::vector<PartEntry> partEntries;
  partEntries.reserve(entries.size());
  // Content types are matched by the same key as parts, so the duplicate check below covers them
  // too.
  const std::string contentTypesKey = partKey(std::string("/") + kContentTypesEntry);
  for (const auto& entry : entries) {
    // An entry whose name ends in '/' and that holds no bytes is a folder, not a part.
    if (!entry.name.empty() && entry.name.back() == '/' && entry.size == 0) continue;  // a folder entry
    const auto name = partNameFromEntry(entry.name);
    if (!name) {
      // Never a part: nothing can reach it by a part name, and it is neither
      // read nor written. A relationship that names it leads out of the
      // package, and the slide that holds it is left out (see
      // unresolvedTargetsAreDamage).
      unsafeEntries_ = true;
      continue;
    }
    const std::string key = partKey(*name);
    // Two entries with the same key would make name lookups ambiguous, so the whole package is
    // refused.
    if (!seen.insert(key).second) {
      fail("the package holds two entries named \"" + entry.name +
           "\" (names differ at most in letter case)");
    }
    if (key == contentTypesKey) {
      contentTypes = &entry;
    } else if (sourceOfRelationshipsPart(*name)) {
      relsEntries.emplace_back(*name, &entry);
    } else {
      partEntries.push_back({*name, key, &entry});
    }
  }
  if (!contentTypes) fail("the file is not an Open XML package (it has no [Content_Types].xml)");
  // A package is opened to be copied from: its entries are checked while
  // this thread reads its parts.
  zip_->checkAhead();

  std::unordered_map<std::string, std::string> overrides;
  try {
    pugi::xml_document document;
    // The read is bounded by maxXmlPartSize, and the text is charged before it is parsed.
    const std::string text = zip_->read(*contentTypes, limits_.maxXmlPartSize);
    chargeXml(text);
    parseXml(document, text);
    for (pugi::xml_node node = document.document_element().first_child(); node; node = node.next_sibling()) {
      if (localName(node) == "Default") {
        defaults_.emplace_back(partKey(node.attribute("Extension").value()),
                               node.attribute("ContentType").value());
      } else if (localName(node) == "Override") {
        overrides[partKey(node.attribute("PartName").value())] = node.attribute("ContentType").value();
      }
    }
  } catch (const std::runtime_error& error) {
    fail(std::string("the content types cannot be read: ") + error.what());
  }

  byKey_.reserve(partEntries.size());
  parts_.reserve(partEntries.size());
  for (auto& [name, key, entry] : partEntries) {
    std::string type;
    // An Override by part name takes precedence over a Default by extension; the type is moved out
    // because each key is used once.
    if (auto found = overrides.find(key); found != overrides.end()) {
      type = std::move(found->second);
    } else {
      type = defaultContentType(extensionOf(name));
    }
    auto part = std::make_unique<Part>(*this, std::move(name), std::move(type));
    // Only the entry is recorded; the part reads and parses it when it is first wanted.
    part->setStored({zip_, entry});
    byKey_.emplace(std::move(key), part.get());
    parts_.push_back(std::move(part));
  }
  for (const auto& [name, entry] : relsEntries) {
    const std::string source = *sourceOfRelationshipsPart(name);
    // The source "/" means the package-level relationships.
    if (source == "/") {
      rootRelsStored_ = {zip_, entry};
    } else if (Part* part = find(source)) {
      part->setStoredRelationships({zip_, entry});
    }
    // Relationships of a part that does not exist are dropped.
  }
  if (!rootRelsStored_) fail("the file is not an Open XML package (it has no package relationships)");

  std::string rootText;
  try {
    rootText = zip_->read(*rootRelsStored_.entry, limits_.maxXmlPartSize);
    chargeXml(rootText);
    rootRels_.load("/", rootText);
  } catch (const std::runtime_error& error) {
    fail(std::string("the package relationships cannot be read: ") + error.what());
  }
  // Strict is detected by the strict officeDocument relationship URI appearing anywhere in the
  // package relationships text.
  strict_ = rootText.find("http://purl.oclc.org/ooxml/officeDocument/relationships/officeDocument") !=
            std::string::npos;

  const Relationship* main = rootRels_.firstOf(RelType::OfficeDocument);
  // The main relationship must exist, be internal and name a part the package holds.
  if (!main || main->external || !find(main->targetPart)) fail("the package has no main document part");
  Part& mainDocument = *find(main->targetPart);
  if (!isPresentationMainType(mainDocument.contentType())) {
    fail("the package is not a presentation (its main part is of type \"" + mainDocument.contentType() +
         "\")");
  }

  if (strict_) {
    // Held and saved as transitional: every XML part and every relationships
    // part is translated now.
    rootRels_.markChanged();
    for (auto& part : parts_) {
      if (isParsableXml(part->contentType())) {
        translateStrictNamespaces(part->xml());
        part->markChanged();
      }
      if (part->hasRelationships()) part->relationships().markChanged();
    }
  }
}

// Lookups use the same key as the duplicate check in load; an unknown name gives nullptr.
Part* Package::find(std::string_view name) const {
  auto found = byKey_.find(partKey(name));
  return found == byKey_.end() ? nullptr : found->second;
}

Part& Package::part(std::string_view name) const {
  Part* found = find(name);
  // part() fails with an automation error where find would return nullptr.
  if (!found) fail("the part " + std::string(name) + " is missing");
  return *found;
}

Part& Package::mainPart() const {
  const Relationship* main = rootRels_.firstOf(RelType::OfficeDocument);
  if (!main) fail("the package has no main document part");
  return part(main->targetPart);
}

Part& Package::addPart(const std::string& name, const std::string& contentType) {
  const std::string key = partKey(name);
  // A taken key is refused. The new part has no stored content, so save writes its replaced bytes,
  // its changed XML, or an empty entry.
  if (byKey_.count(key) != 0) fail("the part " + name + " exists already");
  auto part = std::make_unique<Part>(*this, name, contentType);
  Part* raw = part.get();
  byKey_.emplace(key, raw);
  parts_.push_back(std::move(part));
  return *raw;
}

void Package::removePart(const std::string& name) {
  auto found = byKey_.find(partKey(name));
  if (found == byKey_.end()) return;
  Part* part = found->second;
  byKey_.erase(found);
  // The Part is destroyed here, so a pointer or reference to it held elsewhere must not be used
  // afterwards.
  std::erase_if(parts_, [part](const auto& held) { return held.get() == part; });
}

// Parts appended after the mark are dropped from the index and the list, and the name counters go
// back, so freeName hands out the same names again.
void Package::rollBack(const Mark& mark) {
  for (std::size_t i = mark.parts; i < parts_.size(); ++i) byKey_.erase(partKey(parts_[i]->name()));
  if (parts_.size() > mark.parts) parts_.resize(mark.parts);
  nextNumber_ = mark.nextNumber;
}

std::string Package::freeName(const std::string& folder, const std::string& stem,
                              const std::string& extension) {
  int& next = nextNumber_[partKey(folder + "/" + stem + "." + extension)];
  if (next < 1) next = 1;
  for (;;) {
    std::string name = folder + "/" + stem + std::to_string(next++) + "." + extension;
    if (!find(name)) return name;
  }
}

std::vector<Part*> Package::parts() const {
  std::vector<Part*> list;
  list.reserve(parts_.size());
  for (const auto& part : parts_) list.push_back(part.get());
  return list;
}

// The package's own Default entries come first, then the built-in table by extension.
std::string Package::defaultContentType(const std::string& extension) const {
  for (const auto& [ext, type] : defaults_) {
    if (ext == extension) return type;
  }
  return contentTypeForExtension(extension);
}

std::string Package::contentTypesXml() const {
  // Defaults of extensions no part has any more (a removed macro project's
  // "bin") are left out.
  std::unordered_set<std::string> used{"rels", "xml"};
  for (const auto& part : parts_) used.insert(extensionOf(part->name()));
  std::vector<std::pair<std::string, std::string>> defaults;
  for (const auto& entry : defaults_) {
    if (used.count(entry.first) != 0) defaults.push_back(entry);
  }
  auto defaultOf = [&defaults](const std::string& extension) -> const std::string* {
    for (const auto& [ext, type] : defaults) {
      if (ext == extension) return &type;
    }
    return nullptr;
  };
  if (!defaultOf("rels")) defaults.emplace_back("rels", contenttype::kRelationships);
  if (!defaultOf("xml")) defaults.emplace_back("xml", contenttype::kXml);
  for (const auto& part : parts_) {
    const std::string extension = extensionOf(part->name());
    // For an extension with no default, a known built-in type is used, otherwise this part's own
    // type. The first part with that extension thus sets the default, and later parts with another
    // type get overrides.
    if (!extension.empty() && !defaultOf(extension)) {
      const std::string known = contentTypeForExtension(extension);
      defaults.emplace_back(extension, known != "application/octet-stream" ? known : part->contentType());
    }
  }
  // Written as text: the output's content types are written at every save.
  std::string out(kXmlDeclaration);
  out.reserve(out.size() + 200 + parts_.size() * 120);
  out += "<Types";
  appendXmlAttribute(out, "xmlns", ns::kContentTypes);
  out += '>';
  for (const auto& [extension, type] : defaults) {
    out += "<Default";
    appendXmlAttribute(out, "Extension", extension);
    appendXmlAttribute(out, "ContentType", type);
    out += "/>";
  }
  for (const auto& part : parts_) {
    const std::string* byDefault = defaultOf(extensionOf(part->name()));
    // An Override is written only when the part's type differs from its extension's default or
    // there is no default.
    if (byDefault && *byDefault == part->contentType()) continue;
    out += "<Override";
    appendXmlAttribute(out, "PartName", part->name());
    appendXmlAttribute(out, "ContentType", part->contentType());
    out += "/>";
  }
  out += "</Types>";
  return out;
}

void Package::readFromWritten(const std::string& path) {
  std::shared_ptr<const ZipReader> written;
  try {
    written = ZipReader::open(path);
  } catch (const ZipError& error) {
    failAutomation("The presentation saved as " + path + " cannot be read back: " + error.what());
  }
  // Every lookup is done before any state changes, so a missing part fails and leaves the package
  // bound to its old file.
  std::unordered_map<std::string_view, const ZipEntry*> byName;
  byName.reserve(written->entries().size());
  for (const auto& entry : written->entries()) byName.emplace(entry.name, &entry);
  auto storedAs = [&](const std::string& entryName) -> StoredContent {
    const auto found = byName.find(entryName);
    return found == byName.end() ? StoredContent{} : StoredContent{written, found->second};
  };
  const StoredContent rootRels = storedAs("_rels/.rels");
  std::vector<std::pair<StoredContent, StoredContent>> stored;
  stored.reserve(parts_.size());
  for (const auto& part : parts_) {
    StoredContent content = storedAs(entryNameOf(part->name()));
    if (!content) failAutomation("The presentation saved as " + path + " lacks the part " + part->name());
    // A part without saved relationships gets an empty StoredContent.
    stored.emplace_back(std::move(content), storedAs(entryNameOf(relationshipsPartOf(part->name()))));
  }
  rootRelsStored_ = rootRels;
  rootRels_.markWritten();
  for (std::size_t i = 0; i < parts_.size(); ++i) {
    parts_[i]->readFromWritten(std::move(stored[i].first), std::move(stored[i].second));
  }
  zip_ = std::move(written);
  fileName_ = path;
  // The saved file is always transitional, so strict_ no longer holds.
  strict_ = false;
}

void Package::save(const std::string& path, bool flushToDisk) {
  try {
    ZipWriter writer(path);
    // Content types are rebuilt from the current parts at every save.
    writer.addData(kContentTypesEntry, contentTypesXml());
    // The package relationships are copied from the stored entry only when they are unchanged and
    // stored; otherwise they are serialized.
    if (rootRels_.changed() || !rootRelsStored_) {
      writer.addData("_rels/.rels", rootRels_.serialize("/"));
    } else {
      writer.addCopy(rootRelsStored_.zip, *rootRelsStored_.entry, "_rels/.rels");
    }
    for (const auto& part : parts_) {
      const std::string entryName = entryNameOf(part->name());
      // The order of preference is changed loaded XML, then replaced bytes, then a copy of the
      // stored entry, then an empty entry.
      if (const pugi::xml_document* xml = part->loadedXml(); xml && part->changed()) {
        writer.addData(entryName, serializeXml(*xml));
      } else if (auto replaced = part->replacedBytes()) {
        writer.addData(entryName, std::move(*replaced));
      } else if (part->stored()) {
        writer.addCopy(part->stored().zip, *part->stored().entry, entryName);
      } else {
        writer.addData(entryName, {});
      }
      const std::string relsName = entryNameOf(relationshipsPartOf(part->name()));
      // Loaded relationships are copied when unchanged and stored, serialized when any remain, and
      // otherwise left out. Relationships that were never loaded are copied as stored.
      if (part->relationshipsLoaded()) {
        Relationships& rels = part->relationships();
        if (!rels.changed() && part->storedRelationships()) {
          writer.addCopy(part->storedRelationships().zip, *part->storedRelationships().entry, relsName);
        } else if (!rels.all().empty()) {
          writer.addData(relsName, rels.serialize(part->name()));
        }
      } else if (part->storedRelationships()) {
        writer.addCopy(part->storedRelationships().zip, *part->storedRelationships().entry, relsName);
      }
    }
    // A ZipError from any step above, including the commit, becomes an automation failure naming
    // the path.
    writer.commit(flushToDisk);
  } catch (const ZipError& error) {
    failAutomation("The presentation cannot be saved as " + path + ": " + error.what());
  }
}

}  // namespace deckweld::engine
