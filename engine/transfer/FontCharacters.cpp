/*
 * Finds which Unicode characters an embedded font actually draws. plainFontData passes plain
 * TrueType or OpenType through unchanged, or unpacks an Embedded OpenType with libeot.
 * charactersOfFont then finds the cmap table through the table directory and walks each Unicode
 * subtable. It keeps a character only when Outlines reports that its glyph has a non-empty
 * outline. Every read goes through FontBytes, so truncated or damaged data yields zeros instead of
 * reads past the end.
 */
#include "engine/transfer/FontCharacters.h"

#include <cstdint>
#include <cstring>
#include <string_view>

extern "C" {
#include <libeot/libeot.h>
}

namespace deckweld::engine {

namespace {

// Big-endian reads that never run past the data: out of range reads as 0.
class FontBytes {
 public:
  explicit FontBytes(std::string_view data) : data_(data) {}
  std::uint32_t u8(std::size_t at) const {
    return at < data_.size() ? static_cast<unsigned char>(data_[at]) : 0u;
  }
  std::uint32_t u16(std::size_t at) const { return (u8(at) << 8) | u8(at + 1); }
  std::uint32_t u32(std::size_t at) const { return (u16(at) << 16) | u16(at + 2); }
  // Compares `length` with the bytes left after `at` instead of adding the two, so a huge offset
  // or length cannot wrap around and pass.
  bool has(std::size_t at, std::size_t length) const {
    return at <= data_.size() && length <= data_.size() - at;
  }

 private:
  std::string_view data_;
};

struct Table {
  std::size_t offset = 0;
  std::size_t length = 0;
  bool present = false;
};

// The directory's table count sits at offset 4, and its 16-byte records (tag, checksum, offset,
// length) start at 12. For example, record 2 starts at 44, with its offset at 52. A tag that is
// absent, or a table reaching past the data, gives a table with `present` false.
Table tableOf(const FontBytes& font, std::string_view tag) {
  const std::uint32_t count = font.u16(4);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t record = 12 + 16 * static_cast<std::size_t>(i);
    std::uint32_t found = font.u32(record);
    // Packs the four tag characters big-endian so they compare with the stored tag as one number;
    // `tag` must have at least four characters.
    const std::uint32_t wanted = (static_cast<std::uint32_t>(static_cast<unsigned char>(tag[0])) << 24) |
                                 (static_cast<std::uint32_t>(static_cast<unsigned char>(tag[1])) << 16) |
                                 (static_cast<std::uint32_t>(static_cast<unsigned char>(tag[2])) << 8) |
                                 static_cast<std::uint32_t>(static_cast<unsigned char>(tag[3]));
    if (found != wanted) continue;
    Table table{font.u32(record + 8), font.u32(record + 12), true};
    if (!font.has(table.offset, table.length)) return {};
    return table;
  }
  return {};
}

// Accepts TrueType (version 0x00010000 or "true") and CFF OpenType ("OTTO"); 12 bytes is the
// smallest possible header.
bool isPlainFont(std::string_view data) {
  if (data.size() < 12) return false;
  const std::string_view tag = data.substr(0, 4);
  return tag == std::string_view("\0\1\0\0", 4) || tag == "true" || tag == "OTTO";
}

// Character -> glyph pairs of one cmap subtable (formats 4 and 12, what
// Windows fonts carry), handed to `add`.
template <class Add>
void readSubtable(const FontBytes& font, std::size_t at, Add add) {
  const std::uint32_t format = font.u16(at);
  if (format == 4) {
    // Format 4 stores twice the segment count, then four arrays with a 2-byte pad after the first.
    // With a stored value of 8 there are 4 segments: ends at +14, starts at +24, deltas at +32,
    // range offsets at +40.
    const std::uint32_t segments = font.u16(at + 6) / 2;
    const std::size_t ends = at + 14;
    const std::size_t starts = ends + 2 * segments + 2;
    const std::size_t deltas = starts + 2 * segments;
    const std::size_t rangeOffsets = deltas + 2 * segments;
    for (std::uint32_t s = 0; s < segments; ++s) {
      const std::uint32_t end = font.u16(ends + 2 * s);
      const std::uint32_t start = font.u16(starts + 2 * s);
      const std::uint32_t delta = font.u16(deltas + 2 * s);
      const std::size_t rangeAt = rangeOffsets + 2 * s;
      const std::uint32_t rangeOffset = font.u16(rangeAt);
      // Skips malformed segments and the closing segment that starts at 0xFFFF.
      if (start > end || start == 0xFFFF) continue;
      for (std::uint32_t c = start; c <= end; ++c) {
        std::uint32_t glyph = 0;
        if (rangeOffset == 0) {
          // The delta is added modulo 65536. For example, 'A' (65) with delta 0xFFE3 maps to
          // (65+65507)&0xFFFF = glyph 36.
          glyph = (c + delta) & 0xFFFF;
        } else {
          // A range offset counts in bytes from its own slot, so the glyph entry is read relative
          // to `rangeAt`.
          glyph = font.u16(rangeAt + rangeOffset + 2 * (c - start));
          if (glyph != 0) glyph = (glyph + delta) & 0xFFFF;
        }
        // Glyph 0 is the missing-glyph box, so a character mapped to it counts as absent.
        if (glyph != 0) add(static_cast<char32_t>(c), glyph);
      }
    }
  } else if (format == 12) {
    const std::uint32_t groups = font.u32(at + 12);
    // Format 12 groups are 12 bytes each (start, end, first glyph) from +16. Reading stops at the
    // first group not wholly inside the data.
    for (std::uint32_t g = 0; g < groups && font.has(at + 16 + 12 * std::size_t{g}, 12); ++g) {
      const std::size_t group = at + 16 + 12 * std::size_t{g};
      const std::uint32_t start = font.u32(group);
      // Clamping to the last Unicode code point also bounds the inner loop, so an end of
      // 0xFFFFFFFF cannot make `c` wrap.
      const std::uint32_t end = std::min<std::uint32_t>(font.u32(group + 4), 0x10FFFF);
      const std::uint32_t first = font.u32(group + 8);
      for (std::uint32_t c = start; c <= end; ++c) {
        if (first + (c - start) != 0) add(static_cast<char32_t>(c), first + (c - start));
      }
    }
  }
}

// Whether glyph `glyph` has an outline, for fonts with TrueType outlines; a
// font without them (CFF) keeps only what it draws.
class Outlines {
 public:
  explicit Outlines(const FontBytes& font) : font_(font) {
    const Table head = tableOf(font, "head");
    loca_ = tableOf(font, "loca");
    glyf_ = tableOf(font, "glyf");
    // Byte 50 of head is indexToLocFormat: 1 means 32-bit loca entries, 0 means 16-bit ones.
    longOffsets_ = font.u16(head.offset + 50) == 1;
    // Without all three tables, drawn() answers true for every glyph.
    checked_ = head.present && loca_.present && glyf_.present;
  }
  bool drawn(std::uint32_t glyph) const {
    if (!checked_) return true;
    if (longOffsets_) {
      const std::size_t at = loca_.offset + 4 * std::size_t{glyph};
      if (!font_.has(at, 8) || at + 8 > loca_.offset + loca_.length) return false;
      // A glyph has an outline only when the next loca entry lies past its own; equal entries mark
      // an empty glyph. A glyph beyond loca counts as undrawn.
      return font_.u32(at + 4) > font_.u32(at);
    }
    const std::size_t at = loca_.offset + 2 * std::size_t{glyph};
    if (!font_.has(at, 4) || at + 4 > loca_.offset + loca_.length) return false;
    return font_.u16(at + 2) > font_.u16(at);
  }

 private:
  const FontBytes& font_;
  Table loca_;
  Table glyf_;
  bool longOffsets_ = false;
  bool checked_ = false;
};

}  // namespace

std::optional<std::string> plainFontData(const std::string& fontData) {
  if (isPlainFont(fontData)) return fontData;
  // An Embedded OpenType header carries its magic number at offset 34.
  if (fontData.size() < 36 || static_cast<unsigned char>(fontData[34]) != 0x4C ||
      static_cast<unsigned char>(fontData[35]) != 0x50)
    return std::nullopt;
  EOTMetadata metadata;
  std::memset(&metadata, 0, sizeof metadata);
  uint8_t* plain = nullptr;
  unsigned plainSize = 0;
  const EOTError result =
      EOT2ttf_buffer(reinterpret_cast<const uint8_t*>(fontData.data()),
                     static_cast<unsigned>(fontData.size()), &metadata, &plain, &plainSize);
  std::optional<std::string> font;
  if (result == EOT_SUCCESS && plain) font = std::string(reinterpret_cast<const char*>(plain), plainSize);
  // The output buffer is released whenever one was allocated, but the metadata only after a
  // successful unpack.
  if (plain) EOTfreeBuffer(plain);
  if (result == EOT_SUCCESS) EOTfreeMetadata(&metadata);
  // The unpacked bytes must themselves pass as a plain font, or the part is treated as unreadable.
  if (font && !isPlainFont(*font)) return std::nullopt;
  return font;
}

std::optional<std::set<char32_t>> charactersOfFont(const std::string& fontData) {
  const std::optional<std::string> plain = plainFontData(fontData);
  if (!plain) return std::nullopt;
  const FontBytes font(*plain);
  const Table cmap = tableOf(font, "cmap");
  if (!cmap.present) return std::nullopt;
  const Outlines outlines(font);
  std::set<char32_t> characters;
  // The cmap header holds the subtable count at +2; 8-byte records (platform, encoding, offset
  // from the cmap start) follow from +4.
  const std::uint32_t subtables = font.u16(cmap.offset + 2);
  for (std::uint32_t i = 0; i < subtables; ++i) {
    const std::size_t record = cmap.offset + 4 + 8 * std::size_t{i};
    const std::uint32_t platform = font.u16(record);
    const std::uint32_t encoding = font.u16(record + 2);
    // Unicode subtables only: Windows Unicode (BMP or full) and Unicode.
    const bool unicode = platform == 0 || (platform == 3 && (encoding == 1 || encoding == 10));
    if (!unicode) continue;
    // Characters from several Unicode subtables merge into one set, so duplicates collapse.
    readSubtable(font, cmap.offset + font.u32(record + 4), [&](char32_t c, std::uint32_t glyph) {
      if (outlines.drawn(glyph)) characters.insert(c);
    });
  }
  // A font with no Unicode subtable gives an empty set, not nullopt.
  return characters;
}

}  // namespace deckweld::engine
