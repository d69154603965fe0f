// Shared DrawingML pieces: escaping, colours, fills, backgrounds, paragraphs and
// relationships.
#include <cstdio>
#include <stdexcept>

#include "tools/deckbuilder/PartXml.h"

namespace deckweld::deckbuilder {

// The twelve scheme colour slot names: the dark and light pairs first, then the six accents and
// the two hyperlink colours.
const std::array<const char*, 12> kSchemeSlots = {"dk1",     "lt1",     "dk2",     "lt2",
                                                  "accent1", "accent2", "accent3", "accent4",
                                                  "accent5", "accent6", "hlink",   "folHlink"};

// Each factory sets the kind and only the fields that kind's XML reads; all other fields keep
// their defaults.
Background Background::solid(Colour c) {
  Background b;
  b.kind = Kind::Solid;
  b.colour = std::move(c);
  return b;
}

Background Background::linearGradient(std::vector<Stop> stopList, int angle) {
  Background b;
  b.kind = Kind::LinearGradient;
  b.stops = std::move(stopList);
  b.angleDegrees = angle;
  return b;
}

Background Background::pathGradient(std::vector<Stop> stopList, std::string pathKind) {
  Background b;
  b.kind = Kind::PathGradient;
  b.stops = std::move(stopList);
  b.path = std::move(pathKind);
  return b;
}

// The foreground colour goes in colour and the background colour in second, and fillXml writes
// them as fgClr and bgClr.
Background Background::patterned(std::string preset, Colour foreground, Colour background) {
  Background b;
  b.kind = Kind::Pattern;
  b.pattern = std::move(preset);
  b.colour = std::move(foreground);
  b.second = std::move(background);
  return b;
}

Background Background::tiledPicture(PictureSpec pictureSpec) {
  Background b;
  b.kind = Kind::TiledPicture;
  b.picture = std::move(pictureSpec);
  return b;
}

Background Background::stretchedPicture(PictureSpec pictureSpec) {
  Background b;
  b.kind = Kind::StretchedPicture;
  b.picture = std::move(pictureSpec);
  return b;
}

// Only backgroundXml accepts this kind, and only with an index from 1001 to 1003; fillXml throws
// for it.
Background Background::themeReference(int index, Colour c) {
  Background b;
  b.kind = Kind::ThemeReference;
  b.themeIndex = index;
  b.colour = std::move(c);
  return b;
}

// Sets the first four map targets to dk1, lt1, dk2 and lt2 in that order. The other targets keep
// their default values.
ColorMap ColorMap::inverted() {
  ColorMap map;
  map.targets[0] = "dk1";
  map.targets[1] = "lt1";
  map.targets[2] = "dk2";
  map.targets[3] = "lt2";
  return map;
}

namespace detail {

std::string presentationNamespaces() {
  return std::string(" xmlns:a=\"") + kNsA + "\" xmlns:r=\"" + kNsR + "\" xmlns:p=\"" + kNsP + "\"";
}

// Most types share the officeDocument relationships prefix, while core properties, thumbnail and
// the Microsoft-specific types use full URIs of their own. Every enumerator returns, so the throw
// is reached only for a value outside the enum.
std::string relTypeUri(RelType type) {
  const std::string office = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  switch (type) {
    case RelType::OfficeDocument:
      return office + "officeDocument";
    case RelType::CoreProperties:
      return "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties";
    case RelType::Thumbnail:
      return "http://schemas.openxmlformats.org/package/2006/relationships/metadata/thumbnail";
    case RelType::ExtendedProperties:
      return office + "extended-properties";
    case RelType::Slide:
      return office + "slide";
    case RelType::SlideMaster:
      return office + "slideMaster";
    case RelType::SlideLayout:
      return office + "slideLayout";
    case RelType::Theme:
      return office + "theme";
    case RelType::NotesMaster:
      return office + "notesMaster";
    case RelType::NotesSlide:
      return office + "notesSlide";
    case RelType::PresProps:
      return office + "presProps";
    case RelType::ViewProps:
      return office + "viewProps";
    case RelType::TableStyles:
      return office + "tableStyles";
    case RelType::Image:
      return office + "image";
    case RelType::Chart:
      return office + "chart";
    case RelType::Package:
      return office + "package";
    case RelType::Hyperlink:
      return office + "hyperlink";
    case RelType::Video:
      return office + "video";
    case RelType::Audio:
      return office + "audio";
    case RelType::Media:
      return "http://schemas.microsoft.com/office/2007/relationships/media";
    case RelType::Comments:
      return office + "comments";
    case RelType::CommentAuthors:
      return office + "commentAuthors";
    case RelType::VbaProject:
      return "http://schemas.microsoft.com/office/2006/relationships/vbaProject";
    case RelType::Font:
      return office + "font";
    case RelType::DiagramData:
      return office + "diagramData";
    case RelType::DiagramLayout:
      return office + "diagramLayout";
    case RelType::DiagramQuickStyle:
      return office + "diagramQuickStyle";
    case RelType::DiagramColors:
      return office + "diagramColors";
    case RelType::DiagramDrawing:
      return "http://schemas.microsoft.com/office/2007/relationships/diagramDrawing";
    case RelType::ChartStyle:
      return "http://schemas.microsoft.com/office/2011/relationships/chartStyle";
    case RelType::ChartColors:
      return "http://schemas.microsoft.com/office/2011/relationships/chartColorStyle";
    case RelType::ChartEx:
      return "http://schemas.microsoft.com/office/2014/relationships/chartEx";
  }
  throw std::logic_error("unknown relationship type");
}

std::string Relationships::add(RelType type, const std::string& target) {
  // Ids count from the number of entries already held, so the third add returns rId3. Nothing here
  // removes entries, so the ids stay unique.
  std::string id = "rId" + std::to_string(entries_.size() + 1);
  entries_.push_back({id, relTypeUri(type), target});
  return id;
}

std::string Relationships::addExternal(RelType type, const std::string& target) {
  // Relies on add having just appended its entry, so back() is that entry.
  std::string id = add(type, target);
  entries_.back().external = true;
  return id;
}

std::string Relationships::xml() const {
  std::string out = kXmlDeclaration;
  out += "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
  // Only the target is escaped, since ids and type URIs come from this code. TargetMode is written
  // only for external entries.
  for (const Entry& e : entries_) {
    out += "<Relationship Id=\"" + e.id + "\" Type=\"" + e.type + "\" Target=\"" + escapeXml(e.target) +
           "\"" + (e.external ? " TargetMode=\"External\"" : "") + "/>";
  }
  out += "</Relationships>";
  return out;
}

// Works byte by byte, so UTF-8 multi-byte sequences pass through unchanged: none of their bytes
// equals one of the five ASCII characters replaced. Both quote kinds are escaped, so the result
// fits either attribute quoting.
std::string escapeXml(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string hexColour(std::uint32_t rgb) {
  char buffer[8];
  // Only the low 24 bits are printed, as six upper-case hex digits, so 0x12ABCDEF gives ABCDEF.
  // The 8-byte buffer holds those six digits and the terminator.
  std::snprintf(buffer, sizeof buffer, "%06X", rgb & 0xFFFFFFu);
  return buffer;
}

std::string colourXml(const Colour& colour) {
  // Alpha is in thousandths of a percent. A value of 100000 or more writes no alpha child, while
  // 50000, for example, writes an alpha element with val 50000.
  const std::string alpha =
      colour.alpha < 100000 ? "<a:alpha val=\"" + std::to_string(colour.alpha) + "\"/>" : std::string();
  // A non-empty scheme name wins, and rgb is then ignored.
  if (!colour.scheme.empty()) {
    const std::string open = "<a:schemeClr val=\"" + escapeXml(colour.scheme) + "\"";
    return alpha.empty() ? open + "/>" : open + ">" + alpha + "</a:schemeClr>";
  }
  const std::string open = "<a:srgbClr val=\"" + hexColour(colour.rgb) + "\"";
  return alpha.empty() ? open + "/>" : open + ">" + alpha + "</a:srgbClr>";
}

namespace {

std::string stopsXml(const std::vector<Background::Stop>& stops) {
  // Fewer than two stops throw; positions are written exactly as given.
  if (stops.size() < 2) throw std::invalid_argument("a gradient needs at least two stops");
  std::string out = "<a:gsLst>";
  for (const auto& s : stops) {
    out += "<a:gs pos=\"" + std::to_string(s.position) + "\">" + colourXml(s.colour) + "</a:gs>";
  }
  return out + "</a:gsLst>";
}

std::string blipXml(const Background& fill, const PictureLink& link, const std::string& mode) {
  // The picture's relationship id comes from the caller's link, because it depends on which part
  // is being written. mode supplies the tile or stretch element.
  return "<a:blipFill dpi=\"0\" rotWithShape=\"1\"><a:blip r:embed=\"" + link(fill.picture) +
         "\"/><a:srcRect/>" + mode + "</a:blipFill>";
}

}  // namespace

std::string fillXml(const Background& fill, const PictureLink& link) {
  using Kind = Background::Kind;
  switch (fill.kind) {
    case Kind::None:
      return "<a:noFill/>";
    case Kind::Solid:
      return "<a:solidFill>" + colourXml(fill.colour) + "</a:solidFill>";
    case Kind::LinearGradient:
      // DrawingML angles are in 60000ths of a degree, so 90 becomes 5400000. Widening to long long
      // keeps the product from overflowing int for large angles.
      return "<a:gradFill rotWithShape=\"1\">" + stopsXml(fill.stops) + "<a:lin ang=\"" +
             std::to_string(static_cast<long long>(fill.angleDegrees) * 60000) +
             "\" scaled=\"0\"/></a:gradFill>";
    case Kind::PathGradient:
      // The fill-to rectangle insets each side by 50%, so the path gradient spreads from the
      // centre.
      return "<a:gradFill rotWithShape=\"1\">" + stopsXml(fill.stops) + "<a:path path=\"" +
             escapeXml(fill.path) +
             "\"><a:fillToRect l=\"50000\" t=\"50000\" r=\"50000\" b=\"50000\"/></a:path></a:gradFill>";
    case Kind::Pattern:
      return "<a:pattFill prst=\"" + escapeXml(fill.pattern) + "\"><a:fgClr>" + colourXml(fill.colour) +
             "</a:fgClr><a:bgClr>" + colourXml(fill.second) + "</a:bgClr></a:pattFill>";
    case Kind::TiledPicture:
      // The same tile offset and scale are used on both axes, with the tiles anchored at the top
      // left.
      return blipXml(fill, link,
                     "<a:tile tx=\"" + std::to_string(fill.tileOffset) + "\" ty=\"" +
                         std::to_string(fill.tileOffset) + "\" sx=\"" + std::to_string(fill.tileScale) +
                         "\" sy=\"" + std::to_string(fill.tileScale) + "\" flip=\"none\" algn=\"tl\"/>");
    case Kind::StretchedPicture:
      return blipXml(fill, link, "<a:stretch><a:fillRect/></a:stretch>");
    // ThemeReference falls out of the switch to the throw, because a bgRef is not a fill;
    // backgroundXml handles it instead.
    case Kind::ThemeReference:
      break;
  }
  throw std::invalid_argument("a theme reference is not a fill of its own");
}

std::string backgroundXml(const Background& background, const PictureLink& link) {
  // An empty string means the part writes no p:bg element of its own.
  if (background.kind == Background::Kind::None) return {};
  if (background.kind == Background::Kind::ThemeReference) {
    // Background style references index the theme's background fill styles, which start at 1001.
    // Any value outside 1001 to 1003 throws.
    if (background.themeIndex < 1001 || background.themeIndex > 1003) {
      throw std::invalid_argument("a background theme reference takes 1001 to 1003");
    }
    return "<p:bg><p:bgRef idx=\"" + std::to_string(background.themeIndex) + "\">" +
           colourXml(background.colour) + "</p:bgRef></p:bg>";
  }
  // Every other kind goes through fillXml, followed by an empty effect list.
  return "<p:bg><p:bgPr>" + fillXml(background, link) + "<a:effectLst/></p:bgPr></p:bg>";
}

// Splits on newline only, producing one a:p per piece. A, blank line, B gives three paragraphs
// with an empty middle one; a trailing newline adds a final empty paragraph; empty text still
// yields one paragraph. Empty lines get no run, only the end-paragraph properties.
std::string paragraphsXml(const std::string& text, const std::string& runProperties) {
  std::string out;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find('\n', start);
    const std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    out += "<a:p>";
    if (!line.empty()) {
      // runProperties is pasted raw into a:rPr after dirty, so it must start with a space and hold
      // valid, already escaped attributes.
      out += "<a:r><a:rPr lang=\"en-GB\" dirty=\"0\"" + runProperties + "/><a:t>" + escapeXml(line) +
             "</a:t></a:r>";
    }
    out += "<a:endParaRPr lang=\"en-GB\" dirty=\"0\"/></a:p>";
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return out;
}

}  // namespace detail
}  // namespace deckweld::deckbuilder
