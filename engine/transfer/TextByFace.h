// The characters a slide's text sets in each embedded face: a run is set in
// the typeface its properties name (the theme's major or minor font for
// "+mj-lt"/"+mn-lt", either of them when it names none, as placeholders take
// one or the other) and in the face its own bold and italic flags pick.
#pragma once

#include <map>
#include <pugixml.hpp>
#include <set>
#include <string>
#include <utility>

namespace deckweld::engine {

// "regular", "bold", "italic" or "boldItalic", as p:embeddedFont names them.
using FaceKey = std::pair<std::string, std::string>;  // typeface, style
using TextByFace = std::map<FaceKey, std::set<char32_t>>;

struct ThemeFonts {
  std::string major;  // Latin typefaces of the theme's font scheme
  std::string minor;
};

ThemeFonts themeFontsOf(const pugi::xml_node& themeRoot);

// Adds the characters of the text under `root` (a slide, notes page, chart
// or diagram drawing) to `text`. Characters that draw nothing (spaces,
// controls) are not counted: no face needs a glyph for them.
void addTextByFace(const pugi::xml_node& root, const ThemeFonts& theme, TextByFace& text);

// The characters of UTF-8 `text`, for the report: as they are, in order.
std::string utf8Of(const std::set<char32_t>& characters);

}  // namespace deckweld::engine
