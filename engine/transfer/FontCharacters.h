// The characters an embedded font can draw, read from its character map.
// PowerPoint embeds fonts as Embedded OpenType (a header before the font
// data, the data sometimes MicroType Express-compressed or XOR-obscured), and
// its subsets keep the glyph numbering of the full face: a glyph left out
// keeps its place in the character map with an empty outline. A character
// therefore counts only when its glyph has an outline (or is one that draws
// nothing anyway, such as a space).
#pragma once

#include <optional>
#include <set>
#include <string>

namespace deckweld::engine {

// The Unicode characters the font in `fontData` (EOT or plain TrueType /
// OpenType) draws; nothing when the data cannot be read as a font.
std::optional<std::set<char32_t>> charactersOfFont(const std::string& fontData);

// Plain font data (TrueType / OpenType) of an embedded font part; nothing
// when it is neither that nor an Embedded OpenType that can be unpacked.
std::optional<std::string> plainFontData(const std::string& fontData);

}  // namespace deckweld::engine
