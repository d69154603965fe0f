/*
 * Gathers, for each pair of typeface and face style, the set of code points that text runs and
 * fields draw, and turns such a set back into UTF-8. themeFontsOf supplies the major and minor
 * typefaces that addTextByFace needs to resolve theme references and runs that name no font.
 * addTextByFace may be called over many parts with the same map, which only grows: each run adds
 * its decoded characters to the set of every typeface it may be set in.
 */
#include "engine/transfer/TextByFace.h"

#include <string_view>

#include "engine/package/Xml.h"
#include "engine/package/XmlWalk.h"

namespace deckweld::engine {

namespace {

// Only "1" and "true" count as on; a missing attribute reads as an empty value and so as off.
bool flagOn(const pugi::xml_attribute& flag) {
  const std::string_view value = flag.value();
  return value == "1" || value == "true";
}

std::string styleOf(const pugi::xml_node& properties) {
  const bool bold = flagOn(properties.attribute("b"));
  const bool italic = flagOn(properties.attribute("i"));
  return bold && italic ? "boldItalic" : bold ? "bold" : italic ? "italic" : "regular";
}

bool drawsNothing(char32_t c) {
  return c <= 0x20 || (c >= 0x7F && c <= 0xA0) || (c >= 0x2000 && c <= 0x200F) ||
         (c >= 0x2028 && c <= 0x202F) || c == 0x3000 || c == 0xFEFF;
}

void addCharacters(std::string_view utf8, std::set<char32_t>& to) {
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    // The sequence length comes from the lead byte alone. For example, lead 0xC3 gives length 2
    // and payload 0x03; with continuation 0xA9 the loop makes (0x03 << 6) | 0x29 = 0xE9.
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    // A sequence cut short at the end keeps only the bytes present; i then passes the size and the
    // loop ends.
    for (std::size_t k = 1; k < length && i + k < utf8.size(); ++k)
      c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += length;
    if (!drawsNothing(c)) to.insert(c);
  }
}

}  // namespace

ThemeFonts themeFontsOf(const pugi::xml_node& themeRoot) {
  const pugi::xml_node scheme = childInNamespace(childInNamespace(themeRoot, ns::kDrawing, "themeElements"),
                                                 ns::kDrawing, "fontScheme");
  // A missing scheme, font or latin element reads as an empty typeface, which addTextByFace skips.
  auto latin = [&](const char* which) {
    return std::string(childInNamespace(childInNamespace(scheme, ns::kDrawing, which), ns::kDrawing, "latin")
                           .attribute("typeface")
                           .value());
  };
  return {latin("majorFont"), latin("minorFont")};
}

void addTextByFace(const pugi::xml_node& root, const ThemeFonts& theme, TextByFace& text) {
  forEachElement(root, [&](pugi::xml_node node) {
    const std::string_view local = localName(node);
    if (local != "r" && local != "fld") return;
    const pugi::xml_node runText = childInNamespace(node, ns::kDrawing, "t");
    if (!runText) return;
    const pugi::xml_node properties = childInNamespace(node, ns::kDrawing, "rPr");
    const std::string style = styleOf(properties);
    const std::string named =
        childInNamespace(properties, ns::kDrawing, "latin").attribute("typeface").value();
    std::set<std::string> typefaces;
    // A std::set is used so that a theme whose major and minor fonts match counts the run once.
    if (named.empty()) {
      typefaces = {theme.major, theme.minor};
    } else if (named.rfind("+mj", 0) == 0) {
      typefaces = {theme.major};
    } else if (named.rfind("+mn", 0) == 0) {
      typefaces = {theme.minor};
    } else {
      typefaces = {named};
    }
    for (const std::string& typeface : typefaces) {
      if (!typeface.empty()) addCharacters(runText.child_value(), text[{typeface, style}]);
    }
  });
}

std::string utf8Of(const std::set<char32_t>& characters) {
  std::string out;
  for (const char32_t c : characters) {
    // Ascending set order gives code-point order; for example, 0xE9 becomes 0xC3 0xA9.
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

}  // namespace deckweld::engine
