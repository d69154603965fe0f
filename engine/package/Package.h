// An Open XML package (OPC): its parts with their content types and
// relationships, read lazily from a zip file and written back with every
// unchanged part copied as stored. Hostile input is refused when the package
// is opened, before anything else reads it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/package/Part.h"
#include "engine/package/Relationships.h"

namespace deckweld::engine {

struct PackageLimits {
  std::uint64_t maxEntries = 100000;
  std::uint64_t maxTotalSize = 4ull << 30;     // all entries inflated together
  std::uint64_t maxXmlPartSize = 64ull << 20;  // one XML part inflated
  std::uint64_t bombSize = 16ull << 20;        // entries above this size ...
  std::uint64_t bombRatio = 100;               // ... may not inflate more than this
  // All the XML parsed from one package, as it is held once parsed: its text
  // and kXmlBytesPerTag for each tag. The largest real deck met so far comes
  // to under 4 MB with every XML part parsed; a few slides of nothing but
  // empty elements would otherwise take gigabytes.
  std::uint64_t maxParsedXml = 256ull << 20;
};

// What the parser keeps per tag beyond the text, as the XML budget counts it.
constexpr std::uint64_t kXmlBytesPerTag = 64;

class Package {
 public:
  // Opens the package in the zip file at `path`. Fails with an automation
  // error naming the file and what is wrong.
  static std::shared_ptr<Package> open(const std::string& path, const PackageLimits& limits = {});
  Package(const Package&) = delete;
  Package& operator=(const Package&) = delete;
  ~Package();

  const std::string& fileName() const { return fileName_; }
  const PackageLimits& limits() const { return limits_; }
  // Whether the package holds entries whose names are no part names (one
  // leaves the package: "../"). Those entries are left out; an internal
  // relationship whose target cannot be resolved is then taken for one that
  // leads to them, which is damage to whatever holds it.
  bool unresolvedTargetsAreDamage() const { return unsafeEntries_; }
  // Whether the package was written in the Strict vocabulary (it is held and
  // saved as transitional).
  bool wasStrict() const { return strict_; }

  Part* find(std::string_view name) const;
  // The part, or an automation error naming it.
  Part& part(std::string_view name) const;
  // The package's own relationships (/_rels/.rels).
  Relationships& relationships() { return rootRels_; }
  // The part the officeDocument relationship points at.
  Part& mainPart() const;

  Part& addPart(const std::string& name, const std::string& contentType);
  void removePart(const std::string& name);
  // A part name "<folder>/<stem>N.<extension>" not yet taken, with the
  // smallest N from 1 that has not been handed out before.
  std::string freeName(const std::string& folder, const std::string& stem, const std::string& extension);
  // The parts in the order they are written.
  std::vector<Part*> parts() const;
  std::size_t partCount() const { return parts_.size(); }

  // The content type a new part of that extension gets from the Defaults.
  std::string defaultContentType(const std::string& extension) const;

  // The parts there are and the part numbers handed out so far, for taking
  // back what a failed change added: rollBack() removes every part added since
  // the mark and hands out the same numbers again. Parts that were there are
  // left as they are (their changes are the caller's to undo).
  struct Mark {
    std::size_t parts;
    std::unordered_map<std::string, int> nextNumber;
  };
  Mark mark() const { return {parts_.size(), nextNumber_}; }
  void rollBack(const Mark& mark);

  // Writes the package to `path` (beside, then renamed over it), with
  // `flushToDisk` flushed to the disk with its folder before it is said to be
  // written. Fails with an automation error; the file at `path` is then as it
  // was.
  void save(const std::string& path, bool flushToDisk = true);
  // After a save to `path`: every part is read from that file from now on, as
  // if it had been opened, keeping what is parsed. The files the parts were
  // copied from are let go, and the next save copies the parts as they were
  // written rather than compressing them again. Fails with an automation
  // error when the file cannot be read; the package is then as it was.
  void readFromWritten(const std::string& path);

  // The presentation is finished with: its file is closed (see
  // ZipReader::closeFile); parts copied from it still read from it.
  void closeFile() const {
    if (zip_) zip_->closeFile();
  }

  // Counts XML text about to be parsed against the package's budget; throws
  // std::runtime_error when it would take the package past it. Returns what
  // was counted, for refundXml() once the parsed document is let go.
  std::uint64_t chargeXml(std::string_view text);
  void refundXml(std::uint64_t cost) { parsedXml_ -= std::min(cost, parsedXml_); }

  // An automation error about this package: "<file>: <what>".
  [[noreturn]] void fail(const std::string& what) const;

 private:
  Package(std::string fileName, const PackageLimits& limits);
  void load();
  std::string contentTypesXml() const;

  std::string fileName_;
  PackageLimits limits_;
  std::shared_ptr<const ZipReader> zip_;
  std::vector<std::unique_ptr<Part>> parts_;
  std::unordered_map<std::string, Part*> byKey_;
  std::vector<std::pair<std::string, std::string>> defaults_;  // extension (lower case), content type
  Relationships rootRels_;
  StoredContent rootRelsStored_;
  std::unordered_map<std::string, int> nextNumber_;
  bool strict_ = false;
  bool unsafeEntries_ = false;
  std::uint64_t parsedXml_ = 0;
};

}  // namespace deckweld::engine
