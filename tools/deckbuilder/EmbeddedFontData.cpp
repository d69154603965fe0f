/*
 * Builds a minimal TrueType font whose character map sends each distinct character below U+FFFF to
 * a glyph of its own, then wraps it in an uncompressed Embedded OpenType header. The characters
 * are sorted and de-duplicated, and cmapTable maps the i-th of them to glyph i + 1. The loca and
 * glyf tables give every glyph a 12-byte empty outline, and sfnt assembles all the tables with
 * their directory and checksums. The EOT header's total size is known only once the font is built,
 * so it is patched in last.
 */
#include "tools/deckbuilder/EmbeddedFontData.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

namespace deckweld::deckbuilder {

namespace {

// Writes the low `bytes` bytes of value, most significant first. littleEndian below writes the
// same bytes in reverse order.
void bigEndian(std::string& out, std::uint32_t value, int bytes) {
  for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

void littleEndian(std::string& out, std::uint32_t value, int bytes) {
  for (int shift = 0; shift < bytes * 8; shift += 8) out += static_cast<char>((value >> shift) & 0xFF);
}

// A format 4 character map: one segment per character (glyph i + 1 for the
// i-th), then the closing 0xFFFF segment.
std::string cmapTable(const std::vector<char32_t>& characters) {
  // power is the largest power of two not above the segment count, and selector is its log2. For
  // three characters, four segments give searchRange 8, entrySelector 2, rangeShift 0 and length
  // 16 + 32 = 48.
  const auto segments = static_cast<std::uint32_t>(characters.size() + 1);
  std::uint32_t power = 1;
  std::uint32_t selector = 0;
  while (power * 2 <= segments) {
    power *= 2;
    ++selector;
  }
  std::string subtable;
  bigEndian(subtable, 4, 2);
  bigEndian(subtable, 16 + 8 * segments, 2);
  bigEndian(subtable, 0, 2);
  bigEndian(subtable, 2 * segments, 2);
  bigEndian(subtable, 2 * power, 2);
  bigEndian(subtable, selector, 2);
  bigEndian(subtable, 2 * segments - 2 * power, 2);
  for (const char32_t c : characters) bigEndian(subtable, c, 2);
  bigEndian(subtable, 0xFFFF, 2);
  bigEndian(subtable, 0, 2);  // reserved
  for (const char32_t c : characters) bigEndian(subtable, c, 2);
  bigEndian(subtable, 0xFFFF, 2);
  for (std::size_t i = 0; i < characters.size(); ++i)
    bigEndian(subtable, static_cast<std::uint32_t>(i + 1 - characters[i]) & 0xFFFF, 2);
  bigEndian(subtable, 1, 2);
  // Zero range offsets mean that glyph ids come from the deltas alone.
  for (std::uint32_t i = 0; i < segments; ++i) bigEndian(subtable, 0, 2);
  std::string table;
  bigEndian(table, 0, 2);
  bigEndian(table, 1, 2);
  bigEndian(table, 3, 2);  // Windows
  bigEndian(table, 1, 2);  // Unicode BMP
  // The single subtable starts right after this 12-byte header, which holds the version, the count
  // and one encoding record.
  bigEndian(table, 12, 4);
  return table + subtable;
}

std::string headTable() {
  std::string head;
  bigEndian(head, 0x00010000, 4);  // version
  bigEndian(head, 0x00010000, 4);  // font revision
  bigEndian(head, 0, 4);           // checksum adjustment
  bigEndian(head, 0x5F0F3CF5, 4);
  bigEndian(head, 0, 2);     // flags
  bigEndian(head, 1000, 2);  // units per em
  head.append(16, '\0');     // created, modified
  head.append(8, '\0');      // bounding box
  bigEndian(head, 0, 2);     // mac style
  bigEndian(head, 8, 2);     // lowest readable size
  bigEndian(head, 2, 2);     // direction hint
  bigEndian(head, 1, 2);     // long loca offsets
  bigEndian(head, 0, 2);     // glyph data format
  return head;
}

std::string sfnt(const std::map<std::string, std::string>& tables) {
  const auto count = static_cast<std::uint32_t>(tables.size());
  std::uint32_t power = 1;
  std::uint32_t selector = 0;
  while (power * 2 <= count) {
    power *= 2;
    ++selector;
  }
  std::string font;
  bigEndian(font, 0x00010000, 4);
  bigEndian(font, count, 2);
  bigEndian(font, 16 * power, 2);
  bigEndian(font, selector, 2);
  bigEndian(font, 16 * count - 16 * power, 2);
  // Table data starts after the 12-byte offset table and one 16-byte record per table, which is 92
  // for five tables. std::map keeps the records in tag order.
  std::uint32_t offset = 12 + 16 * count;
  std::string data;
  for (const auto& [tag, table] : tables) {
    font += tag;
    std::uint32_t sum = 0;
    std::string padded = table;
    // Each table is zero-padded to a multiple of four. The checksum sums the padded data as
    // big-endian 32-bit words with wraparound, while the recorded length stays unpadded.
    padded.append((4 - padded.size() % 4) % 4, '\0');
    for (std::size_t i = 0; i < padded.size(); i += 4) {
      sum += (static_cast<std::uint32_t>(static_cast<unsigned char>(padded[i])) << 24) |
             (static_cast<std::uint32_t>(static_cast<unsigned char>(padded[i + 1])) << 16) |
             (static_cast<std::uint32_t>(static_cast<unsigned char>(padded[i + 2])) << 8) |
             static_cast<unsigned char>(padded[i + 3]);
    }
    bigEndian(font, sum, 4);
    bigEndian(font, offset, 4);
    bigEndian(font, static_cast<std::uint32_t>(table.size()), 4);
    data += padded;
    offset += static_cast<std::uint32_t>(padded.size());
  }
  return font + data;
}

}  // namespace

std::string embeddedFontDrawing(const std::u32string& characters) {
  std::vector<char32_t> sorted(characters.begin(), characters.end());
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  // NUL and every code from U+FFFF up are dropped, because the format 4 map holds only 16-bit
  // codes and 0xFFFF closes it.
  sorted.erase(std::remove_if(sorted.begin(), sorted.end(), [](char32_t c) { return c == 0 || c >= 0xFFFF; }),
               sorted.end());
  const auto glyphs = static_cast<std::uint32_t>(sorted.size() + 1);
  // Glyph 0 (.notdef) is empty; each other glyph is a 12-byte simple glyph
  // without contours, enough to have an outline entry of its own.
  constexpr std::uint32_t kGlyphBytes = 12;
  std::string loca;
  bigEndian(loca, 0, 4);
  // There are glyphs + 1 long offsets: glyph 0 spans 0 to 0 and glyph g spans (g−1)·12 to g·12.
  // For three characters the offsets are 0, 0, 12, 24, 36, and the last equals the glyf size.
  for (std::uint32_t g = 1; g <= glyphs; ++g) bigEndian(loca, (g - 1) * kGlyphBytes, 4);
  std::string maxp;
  bigEndian(maxp, 0x00005000, 4);
  bigEndian(maxp, glyphs, 2);
  const std::string font = sfnt({{"cmap", cmapTable(sorted)},
                                 {"glyf", std::string((glyphs - 1) * kGlyphBytes, '\0')},
                                 {"head", headTable()},
                                 {"loca", loca},
                                 {"maxp", maxp}});
  // Embedded OpenType, version 1, uncompressed, names left empty.
  std::string header;
  littleEndian(header, 0, 4);  // EOTSize, set below
  littleEndian(header, static_cast<std::uint32_t>(font.size()), 4);
  littleEndian(header, 0x00010000, 4);
  littleEndian(header, 0, 4);    // flags
  header.append(10, '\0');       // PANOSE
  header += '\1';                // charset: default
  header += '\0';                // not italic
  littleEndian(header, 400, 4);  // weight
  littleEndian(header, 0, 2);    // fsType: installable
  littleEndian(header, 0x504C, 2);
  header.append(16 + 8 + 4 + 16, '\0');  // Unicode and code page ranges, checksum, reserved
  for (int name = 0; name < 4; ++name) {
    littleEndian(header, 0, 2);  // padding
    littleEndian(header, 0, 2);  // empty name
  }
  // The header is 96 bytes, so EOTSize is 96 plus the font size, written little-endian into the
  // first four bytes.
  std::string eot = header + font;
  const auto size = static_cast<std::uint32_t>(eot.size());
  for (int i = 0; i < 4; ++i) eot[static_cast<std::size_t>(i)] = static_cast<char>((size >> (8 * i)) & 0xFF);
  return eot;
}

}  // namespace deckweld::deckbuilder
