// Assembles a presentation package from the deck's description: part names,
// relationships, content types and the XML of masters, layouts, slides and notes.
#include "tools/deckbuilder/DeckBuilder.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <pugixml.hpp>
#include <set>
#include <stdexcept>

#include "tools/deckbuilder/PartXml.h"

namespace deckweld::deckbuilder {

using namespace detail;

namespace {

// Prefix of the PresentationML content types; each use appends the part's own suffix, such as
// "slide+xml".
constexpr const char* kPresentationMl = "application/vnd.openxmlformats-officedocument.presentationml.";
// Turns a picture's pixel size into EMU, so 100 px becomes 952500.
constexpr std::int64_t kEmuPerPixel = 9525;
// The first slide master's id. presentation() advances it by each design's layout count plus one,
// so a master's layouts take the ids right after it.
constexpr std::uint32_t kFirstMasterId = 2147483648u;
constexpr const char* kDefaultTableStyle = "{5C22544A-7EE6-4342-B048-85BDC9FD1C3A}";
constexpr const char* kBorderedTableStyle = "{3E1B8C52-6A0D-4F7E-9B21-D5C4A8F0E613}";

// One border line of the bordered style, in accent1 at the given width.
std::string borderXml(const char* side, int width) {
  return std::string("<a:") + side + "><a:ln w=\"" + std::to_string(width) +
         "\" cmpd=\"sng\"><a:solidFill><a:schemeClr val=\"accent1\"/></a:solidFill></a:ln></a:" + side + ">";
}

// A whole-table style with outer borders of 25400 and inner lines of 12700, and no fill;
// tableStyles() writes it only when some slide's table asks for it.
std::string borderedTableStyleXml() {
  return std::string("<a:tblStyle styleId=\"") + kBorderedTableStyle +
         "\" styleName=\"Bordered\"><a:wholeTbl><a:tcTxStyle><a:fontRef idx=\"minor\"/><a:schemeClr "
         "val=\"tx1\"/></a:tcTxStyle><a:tcStyle><a:tcBdr>" +
         borderXml("left", 25400) + borderXml("right", 25400) + borderXml("top", 25400) +
         borderXml("bottom", 25400) + borderXml("insideH", 12700) + borderXml("insideV", 12700) +
         "</a:tcBdr><a:fill><a:noFill/></a:fill></a:tcStyle></a:wholeTbl></a:tblStyle>";
}

struct Rect {
  std::int64_t x, y, cx, cy;
};

// Writes r as an xfrm element. Graphic frames pass "p" for p:xfrm, and other shapes use the
// default a:xfrm.
std::string xfrm(const Rect& r, const char* prefix = "a") {
  const std::string p = prefix;
  return "<" + p + ":xfrm><a:off x=\"" + std::to_string(r.x) + "\" y=\"" + std::to_string(r.y) +
         "\"/><a:ext cx=\"" + std::to_string(r.cx) + "\" cy=\"" + std::to_string(r.cy) + "\"/></" + p +
         ":xfrm>";
}

// Group properties of a shape tree's root, with every offset and extent zero; every spTree written
// here opens with them.
const char* kGroupHeader =
    "<p:nvGrpSpPr><p:cNvPr id=\"1\" name=\"\"/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>"
    "<p:grpSpPr><a:xfrm><a:off x=\"0\" y=\"0\"/><a:ext cx=\"0\" cy=\"0\"/><a:chOff x=\"0\" y=\"0\"/>"
    "<a:chExt cx=\"0\" cy=\"0\"/></a:xfrm></p:grpSpPr>";

// Where things sit on a slide of the given size.
struct Geometry {
  // Slide size in EMU; every rectangle below is derived from it, so a different size moves all
  // shapes in proportion.
  SlideSize size;
  // One sixteenth of the width, kept on both sides: a 9144000-wide slide gets a 571500 margin.
  std::int64_t margin() const { return size.cx / 16; }
  // On a 9144000 by 6858000 slide this gives x 571500, y 548640, width 8001000 and height 1097280.
  Rect title() const { return {margin(), size.cy * 8 / 100, size.cx - 2 * margin(), size.cy * 16 / 100}; }
  // Starts at 28 % of the height and takes 62 % of it, so it ends at 90 %, just above the notes at
  // 91 %.
  Rect body() const { return {margin(), size.cy * 28 / 100, size.cx - 2 * margin(), size.cy * 62 / 100}; }
  Rect centredTitle() const {
    return {margin(), size.cy * 30 / 100, size.cx - 2 * margin(), size.cy * 20 / 100};
  }
  Rect subtitle() const { return {margin(), size.cy * 52 / 100, size.cx - 2 * margin(), size.cy * 16 / 100}; }
  // A strip across the top, 3 % of the height, used for the master's accent band.
  Rect band() const { return {0, 0, size.cx, size.cy * 3 / 100}; }
  // Notes along the bottom edge: the master's on the left, a layout's on the right.
  Rect masterNote() const {
    return {margin(), size.cy * 91 / 100, size.cx / 2 - margin(), size.cy * 6 / 100};
  }
  Rect layoutNote() const {
    return {size.cx / 2, size.cy * 91 / 100, size.cx / 2 - margin(), size.cy * 6 / 100};
  }
  // The left column when the slide also carries a picture, table or chart.
  Rect narrowBody() const {
    Rect r = body();
    // Keeps 45 % of the body's width so the right half stays free for contentCell.
    r.cx = r.cx * 45 / 100;
    return r;
  }
  // Cell i of n stacked in the right column.
  Rect contentCell(int i, int n) const {
    const Rect b = body();
    // The right column starts halfway across the body and runs to the body's right edge.
    const std::int64_t left = b.x + b.cx * 50 / 100;
    const std::int64_t width = b.x + b.cx - left;
    // Cells are separated by a fiftieth of the slide's height.
    const std::int64_t gap = size.cy / 50;
    // The n cells share the body's height less n-1 gaps, so n must be at least 1. On a 9144000 by
    // 6858000 slide with n = 2, each cell is (4251960 - 137160) / 2 = 2057400 high, and cell 1
    // starts at 1920240 + 2057400 + 137160 = 4114800.
    const std::int64_t height = (b.cy - gap * (n - 1)) / n;
    return {left, b.y + i * (height + gap), width, height};
  }
};

// The placeholders a layout of a type carries: ph element, shape name, geometry.
struct Placeholder {
  // The p:ph element, written as it stands into the shape's nvPr.
  std::string ph;
  std::string name;
  Rect rect;
  // Text shown in the layout's copy of the placeholder.
  std::string prompt;
};

bool isTitleLayout(const std::string& type) { return type == "title"; }
// Every type but blank has a title; blank and titleOnly have no body.
bool hasTitle(const std::string& type) { return type != "blank"; }
bool hasBody(const std::string& type) { return type != "blank" && type != "titleOnly"; }

// Title placeholders come first, and slide() relies on that order to take the title and then the
// body by position.
std::vector<Placeholder> layoutPlaceholders(const std::string& type, const Geometry& g) {
  std::vector<Placeholder> out;
  // A title layout has a centred title and a subtitle and nothing else.
  if (isTitleLayout(type)) {
    out.push_back(
        {"<p:ph type=\"ctrTitle\"/>", "Title 1", g.centredTitle(), "Click to edit Master title style"});
    out.push_back({"<p:ph type=\"subTitle\" idx=\"1\"/>", "Subtitle 2", g.subtitle(),
                   "Click to edit Master subtitle style"});
    return out;
  }
  if (hasTitle(type))
    out.push_back({"<p:ph type=\"title\"/>", "Title 1", g.title(), "Click to edit Master title style"});
  // Two halves of 48 % each, the right one flush with the body's right edge, which leaves 4 % of
  // the body between them.
  if (type == "twoObj") {
    Rect left = g.body();
    left.cx = left.cx * 48 / 100;
    Rect right = left;
    right.x = g.body().x + g.body().cx - left.cx;
    out.push_back(
        {"<p:ph sz=\"half\" idx=\"1\"/>", "Content Placeholder 2", left, "Click to edit Master text styles"});
    out.push_back({"<p:ph sz=\"half\" idx=\"2\"/>", "Content Placeholder 3", right,
                   "Click to edit Master text styles"});
  } else if (type == "secHead" || type == "tx") {
    out.push_back({"<p:ph type=\"body\" idx=\"1\"/>", "Text Placeholder 2", g.body(),
                   "Click to edit Master text styles"});
  } else if (hasBody(type)) {
    out.push_back(
        {"<p:ph idx=\"1\"/>", "Content Placeholder 2", g.body(), "Click to edit Master text styles"});
  }
  return out;
}

// A placeholder shape with its own position and grouping locked. listStyle lets a layout set the
// title's size.
std::string placeholderShape(int id, const Placeholder& p, const std::string& text,
                             const std::string& listStyle = "<a:lstStyle/>") {
  return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"" + p.name +
         "\"/><p:cNvSpPr><a:spLocks noGrp=\"1\"/></p:cNvSpPr><p:nvPr>" + p.ph +
         "</p:nvPr></p:nvSpPr><p:spPr>" + xfrm(p.rect) + "</p:spPr><p:txBody><a:bodyPr/>" + listStyle +
         paragraphsXml(text) + "</p:txBody></p:sp>";
}

// A text box that wraps within r; runProperties go to paragraphsXml for every run, for example a
// size of 2000.
std::string textBoxShape(int id, const std::string& name, const Rect& r, const std::string& text,
                         const std::string& runProperties) {
  return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"" + name +
         "\"/><p:cNvSpPr txBox=\"1\"/><p:nvPr/></p:nvSpPr><p:spPr>" + xfrm(r) +
         "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:noFill/></p:spPr><p:txBody><a:bodyPr "
         "wrap=\"square\"/>"
         "<a:lstStyle/>" +
         paragraphsXml(text, runProperties) + "</p:txBody></p:sp>";
}

// Writes only level 1 of each style: titles at size 4000 in the major font, body text at 2400 with
// a bullet in the minor font, and other text at 1800.
std::string txStyles() {
  // One level-1 paragraph style: attrs go inside lvl1pPr, the bullet precedes the run defaults,
  // and font picks the theme's mj or mn faces.
  auto level = [](const char* attrs, const char* bullet, int size, const char* font) {
    return std::string("<a:lvl1pPr") + attrs + ">" + bullet + "<a:defRPr sz=\"" + std::to_string(size) +
           "\"><a:solidFill><a:schemeClr val=\"tx1\"/></a:solidFill><a:latin typeface=\"+" + font +
           "-lt\"/><a:ea typeface=\"+" + font + "-ea\"/><a:cs typeface=\"+" + font +
           "-cs\"/></a:defRPr></a:lvl1pPr>";
  };
  return "<p:txStyles><p:titleStyle>" + level(" algn=\"l\"", "<a:buNone/>", 4000, "mj") +
         "</p:titleStyle><p:bodyStyle>" +
         level(" marL=\"228600\" indent=\"-228600\"",
               "<a:buFont typeface=\"Arial\"/><a:buChar char=\"&#8226;\"/>", 2400, "mn") +
         "</p:bodyStyle><p:otherStyle>" + level("", "", 1800, "mn") + "</p:otherStyle></p:txStyles>";
}

std::string colorMapAttributes(const ColorMap& map) {
  // Names in the order of ColorMap::targets, so targets[i] is written as the attribute kNames[i].
  static const std::array<const char*, 12> kNames = {"bg1",     "tx1",     "bg2",     "tx2",
                                                     "accent1", "accent2", "accent3", "accent4",
                                                     "accent5", "accent6", "hlink",   "folHlink"};
  std::string out;
  for (std::size_t i = 0; i < kNames.size(); ++i)
    out += std::string(" ") + kNames[i] + "=\"" + map.targets[i] + "\"";
  return out;
}

// Collects the parts and their content types as the deck is written.
class PackageWriter {
 public:
  // Parts named .xml are parsed before they are stored, so a malformed part fails at once with its
  // name. Only parts given a content type get an Override; the rest rely on extension Defaults.
  void add(const std::string& name, std::string bytes, const std::string& contentType = {}) {
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".xml") == 0) checkWellFormed(name, bytes);
    if (!contentType.empty()) overrides_.emplace_back("/" + name, contentType);
    parts_.push_back({name, std::move(bytes)});
  }
  void addRels(const std::string& partName, const Relationships& rels) {
    // Relationships live in a _rels folder beside the part: "ppt/slides/slide1.xml" gives
    // "ppt/slides/_rels/slide1.xml.rels", and a name with no folder gives "_rels/<name>.rels".
    const auto slash = partName.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : partName.substr(0, slash + 1);
    const std::string file = slash == std::string::npos ? partName : partName.substr(slash + 1);
    add(folder + "_rels/" + file + ".rels", rels.xml());
  }
  void useExtension(const std::string& extension, const std::string& contentType) {
    defaults_.emplace(extension, contentType);
  }

  // A picture's part: equal bytes are stored once.
  std::string media(const PictureSpec& picture) {
    // The picture's bytes are the key, so two specs yielding the same bytes share one part and one
    // name.
    std::string bytes = pictureBytes(picture);
    auto found = media_.find(bytes);
    if (found != media_.end()) return found->second;
    // A spec with empty bytes is named with a png extension.
    const std::string extension = picture.bytes.empty() ? "png" : picture.extension;
    // Images are numbered from 1 in the order first seen.
    const std::string name = "ppt/media/image" + std::to_string(++images_) + "." + extension;
    // Registers a Default content type for the extension, falling back to application/octet-stream
    // for an unknown one. defaults_ is a map, so the first type registered for an extension is
    // kept.
    useExtension(extension, extension == "png"                          ? "image/png"
                            : extension == "jpeg" || extension == "jpg" ? "image/jpeg"
                            : extension == "gif"                        ? "image/gif"
                                                                        : "application/octet-stream");
    media_.emplace(bytes, name);
    mediaParts_.push_back({name, std::move(bytes)});
    return name;
  }

  // A video's or a sound's part: equal bytes are stored once.
  std::string mediaFile(const MediaSpec& medium) {
    // Shares media_ with pictures, so a medium whose bytes equal any earlier stored part reuses
    // that part.
    auto found = media_.find(medium.bytes);
    if (found != media_.end()) return found->second;
    const std::string name = "ppt/media/media" + std::to_string(++mediaFiles_) + "." + medium.extension;
    // The content type is video/ or audio/ followed by the extension, such as video/mp4.
    useExtension(medium.extension, medium.kind == MediaSpec::Kind::Video ? "video/" + medium.extension
                                                                         : "audio/" + medium.extension);
    media_.emplace(medium.bytes, name);
    mediaParts_.push_back({name, medium.bytes});
    return name;
  }

  std::vector<PackagePart> finish() {
    // The content types part lists Defaults sorted by extension, then Overrides in the order parts
    // were added.
    std::string types = kXmlDeclaration;
    types += "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">";
    for (const auto& [extension, type] : defaults_) {
      types += "<Default Extension=\"" + extension + "\" ContentType=\"" + type + "\"/>";
    }
    for (const auto& [name, type] : overrides_) {
      types += "<Override PartName=\"" + escapeXml(name) + "\" ContentType=\"" + type + "\"/>";
    }
    types += "</Types>";
    std::vector<PackagePart> out;
    out.push_back({"[Content_Types].xml", std::move(types)});
    // Ordinary parts keep their order of addition and media parts follow all of them. The parts
    // are moved out, so the writer's lists hold moved-from values afterwards.
    for (auto& p : parts_) out.push_back(std::move(p));
    for (auto& p : mediaParts_) out.push_back(std::move(p));
    return out;
  }

 private:
  // Parses the whole part with pugixml and throws logic_error with the parser's description,
  // because malformed XML here comes from the builder itself.
  static void checkWellFormed(const std::string& name, const std::string& bytes) {
    pugi::xml_document doc;
    const pugi::xml_parse_result result = doc.load_buffer(bytes.data(), bytes.size());
    if (!result)
      throw std::logic_error("the deck builder wrote malformed XML in " + name + ": " + result.description());
  }

  std::vector<PackagePart> parts_;
  std::vector<PackagePart> mediaParts_;
  // Override entries as the "/"-prefixed part name and its content type, in order of addition.
  std::vector<std::pair<std::string, std::string>> overrides_;
  std::map<std::string, std::string> defaults_;
  // Bytes of each stored media part, mapped to its part name.
  std::map<std::string, std::string> media_;
  int images_ = 0;
  int mediaFiles_ = 0;
};

// Target of a part from a part in another folder of ppt/.
std::string fromSibling(const std::string& partName) {
  // Strips "ppt/" and climbs one folder, so "ppt/media/image1.png" becomes "../media/image1.png"
  // seen from any folder directly under ppt/. partName must start with "ppt/".
  return "../" + partName.substr(std::string("ppt/").size());
}

// Stores the picture, or finds its stored part, and relates it once per owning part. linked maps
// part names to relationship ids already in rels, so a picture used twice on a slide gets one
// relationship.
std::string linkPicture(PackageWriter& writer, Relationships& rels,
                        std::map<std::string, std::string>& linked, const PictureSpec& picture) {
  const std::string part = writer.media(picture);
  auto found = linked.find(part);
  if (found != linked.end()) return found->second;
  const std::string id = rels.add(RelType::Image, fromSibling(part));
  linked.emplace(part, id);
  return id;
}

const char* mainContentType(DeckKind kind) {
  // Presentation leaves the switch and gets the ordinary presentation type returned after it.
  switch (kind) {
    case DeckKind::Presentation:
      break;
    case DeckKind::Show:
      return "application/vnd.openxmlformats-officedocument.presentationml.slideshow.main+xml";
    case DeckKind::Template:
      return "application/vnd.openxmlformats-officedocument.presentationml.template.main+xml";
    case DeckKind::MacroPresentation:
      return "application/vnd.ms-powerpoint.presentation.macroEnabled.main+xml";
  }
  return "application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml";
}

// The Strict twin of every transitional namespace and relationship type in
// `xml`; the packaging vocabulary (content types, package relationships, core
// properties) is the same in both.
std::string strictVocabulary(std::string xml) {
  // Longer prefixes come before the shorter ones they begin with, so the specific names are
  // rewritten before the general relationships and officeDocument prefixes could claim them.
  static const std::pair<const char*, const char*> kTwins[] = {
      {"http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties",
       "http://purl.oclc.org/ooxml/officeDocument/relationships/extendedProperties"},
      {"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties",
       "http://purl.oclc.org/ooxml/officeDocument/extendedProperties"},
      {"http://schemas.openxmlformats.org/officeDocument/2006/relationships",
       "http://purl.oclc.org/ooxml/officeDocument/relationships"},
      {"http://schemas.openxmlformats.org/officeDocument/2006/",
       "http://purl.oclc.org/ooxml/officeDocument/"},
      {"http://schemas.openxmlformats.org/drawingml/2006/", "http://purl.oclc.org/ooxml/drawingml/"},
      {"http://schemas.openxmlformats.org/presentationml/2006/",
       "http://purl.oclc.org/ooxml/presentationml/"},
  };
  for (const auto& [transitional, strict] : kTwins) {
    const std::string from = transitional;
    for (std::size_t at = xml.find(from); at != std::string::npos; at = xml.find(from, at)) {
      xml.replace(at, from.size(), strict);
      at += std::char_traits<char>::length(strict);
    }
  }
  return xml;
}

// True when text ends with suffix; a suffix longer than text gives false.
bool endsWith(const std::string& text, const char* suffix) {
  const std::size_t length = std::char_traits<char>::length(suffix);
  return text.size() >= length && text.compare(text.size() - length, length, suffix) == 0;
}

}  // namespace

// The deck starts with one default design, so designs added later get indexes from 1.
DeckBuilder::DeckBuilder(std::string deckName) : deckName_(std::move(deckName)), designs_(1) {}

int DeckBuilder::addDesign(DesignSpec design) {
  designs_.push_back(std::move(design));
  // Returns the design's index, the value a SlideSpec's design field takes.
  return static_cast<int>(designs_.size()) - 1;
}

int DeckBuilder::addCustomShow(CustomShowSpec show) {
  shows_.push_back(std::move(show));
  // Returns the show's index, the value LinkSpec::show takes.
  return static_cast<int>(shows_.size()) - 1;
}

int DeckBuilder::addSlide(SlideSpec slide) {
  slides_.push_back(std::move(slide));
  // Returns the slide's number counted from 1, as LinkSpec::slide uses it, unlike the zero-based
  // indexes of designs and shows.
  return static_cast<int>(slides_.size());
}

// Writes the parts of one deck, one function per kind of part, in the order
// they are stored. Part names and ids are fixed first, so that any part can
// name any other.
class DeckBuilder::Writer {
 public:
  explicit Writer(const DeckBuilder& deck);
  std::vector<PackagePart> parts();

 private:
  // A slide's shape tree as it is filled: the next shape id, and the cells of
  // its right-hand column (or, on a title layout, of its lower part).
  struct SlideTree {
    // Shape XML appended in order, opening with the group header.
    std::string xml;
    // The group header holds id 1, so shapes start at 2; every shape helper takes the current id
    // and increments it.
    int id = 2;
    // Index of the next content cell; nextCell increments it.
    int cell = 0;
    // Number of content cells, counted before any is placed so that each cell's size is known.
    int cells = 0;
  };

  void packageRelationships();
  void coreProperties();
  void appProperties();
  void presentation();
  void slide(std::size_t s);
  void notesSlide(std::size_t s, Relationships& slideRels);
  void commentsPart(std::size_t s, Relationships& slideRels);
  void layout(std::size_t d, std::size_t l, std::string& layoutIds, Relationships& masterRels);
  void master(std::size_t d);
  void theme(std::size_t d);
  void notesMaster();
  void commentAuthors();
  void presentationProperties();
  void viewProperties();
  void tableStyles();

  // The shapes of a slide beyond its title and body, each appended to `tree`.
  Rect nextCell(SlideTree& tree, const std::string& layoutType) const;
  void pictureShape(SlideTree& tree, const std::string& layoutType, const PictureSpec& picture,
                    const PictureLink& link);
  void tableFrame(SlideTree& tree, const std::string& layoutType, const TableSpec& table);
  void oleFrame(SlideTree& tree, const std::string& layoutType, std::size_t s, const PictureSpec& picture,
                Relationships& rels, const PictureLink& link);
  void chartFrame(SlideTree& tree, const std::string& layoutType, std::size_t s, const ChartSpec& chart,
                  Relationships& rels);
  void mediaShape(SlideTree& tree, const std::string& layoutType, const MediaSpec& medium,
                  Relationships& rels, const PictureLink& link);
  void linkShape(SlideTree& tree, std::size_t k, const LinkSpec& target, Relationships& rels);
  void hiddenShape(SlideTree& tree, int h);
  void diagramFrame(SlideTree& tree, const std::string& layoutType, std::size_t s,
                    const std::vector<std::string>& items, Relationships& rels);

  // Position of name in authors_. The constructor adds every comment author, so a slide comment
  // always finds its author here.
  int authorId(const std::string& name) const {
    return static_cast<int>(std::find(authors_.begin(), authors_.end(), name) - authors_.begin());
  }
  // Slide s, counted from 0, is stored as slideN.xml with N = s + 1.
  std::string slideName(std::size_t s) const { return "ppt/slides/slide" + std::to_string(s + 1) + ".xml"; }

  const DeckBuilder& deck_;
  const SlideSize size_;
  const Geometry g_;
  const std::string ns_;
  PackageWriter w_;
  // Slides with notes; zero means no notes master is written.
  int notesCount_ = 0;
  // Part names by design index, fixed by the constructor.
  std::vector<std::string> masterNames_, themeNames_;
  // Layout part names by design and layout; the numbering runs on across designs.
  std::vector<std::vector<std::string>> layoutNames_;
  std::string notesMasterName_ = "ppt/notesMasters/notesMaster1.xml";
  // Takes the theme number after the last design's theme.
  std::string notesThemeName_;
  // Comment authors in the order they first comment; ids from 0.
  std::vector<std::string> authors_;
  // Each master's id, filled by presentation() and read by layout(), so presentation() must run
  // before master().
  std::vector<std::uint32_t> masterIdValues_;
  std::map<int, int> commentsSoFar_;  // by author: each author's comments are numbered 1, 2, ...
};

// ns_ is appended to the root element of each PresentationML part.
DeckBuilder::Writer::Writer(const DeckBuilder& deck)
    : deck_(deck), size_(deck.size_), g_{deck.size_}, ns_(presentationNamespaces()) {
  for (const SlideSpec& s : deck_.slides_) {
    // Every slide's design and layout are checked here, so later code never indexes a design or
    // layout out of range.
    if (s.design < 0 || s.design >= static_cast<int>(deck_.designs_.size())) {
      throw std::invalid_argument("a slide names a design the deck does not have");
    }
    if (s.layout < 0 ||
        s.layout >= static_cast<int>(deck_.designs_[static_cast<std::size_t>(s.design)].layouts.size())) {
      throw std::invalid_argument("a slide names a layout its design does not have");
    }
  }
  // Counts slides with non-empty notes; the count decides whether a notes master is written and
  // fills the Notes count.
  for (const SlideSpec& s : deck_.slides_) notesCount_ += s.notes.empty() ? 0 : 1;

  // Part names, fixed before any XML refers to them.
  const auto& designs = deck_.designs_;
  layoutNames_.resize(designs.size());
  int layoutNumber = 0;
  for (std::size_t d = 0; d < designs.size(); ++d) {
    masterNames_.push_back("ppt/slideMasters/slideMaster" + std::to_string(d + 1) + ".xml");
    themeNames_.push_back("ppt/theme/theme" + std::to_string(d + 1) + ".xml");
    for (std::size_t l = 0; l < designs[d].layouts.size(); ++l) {
      // Layouts are numbered across the deck: with designs of 3 and 2 layouts, the second design's
      // layouts are slideLayout4.xml and slideLayout5.xml.
      layoutNames_[d].push_back("ppt/slideLayouts/slideLayout" + std::to_string(++layoutNumber) + ".xml");
    }
  }
  // With two designs, the notes master's theme is theme3.xml.
  notesThemeName_ = "ppt/theme/theme" + std::to_string(designs.size() + 1) + ".xml";

  // Authors are kept in order of first appearance over slides and comments; that index becomes
  // both authorId and clrIdx.
  for (const SlideSpec& s : deck_.slides_) {
    for (const CommentSpec& comment : s.comments) {
      if (std::find(authors_.begin(), authors_.end(), comment.author) == authors_.end())
        authors_.push_back(comment.author);
    }
  }
}

std::vector<PackagePart> DeckBuilder::Writer::parts() {
  // The rels and xml Defaults cover every relationships part and any XML part without an Override.
  w_.useExtension("rels", "application/vnd.openxmlformats-package.relationships+xml");
  w_.useExtension("xml", "application/xml");
  packageRelationships();
  coreProperties();
  appProperties();
  // presentation() fills masterIdValues_, which layout() reads when master() runs below, so it
  // must come first. The order of these calls is also the order of parts in the package.
  presentation();
  for (std::size_t s = 0; s < deck_.slides_.size(); ++s) slide(s);
  for (std::size_t d = 0; d < deck_.designs_.size(); ++d) {
    master(d);
    theme(d);
  }
  // The notes master and its theme are written only when some slide has notes, the same condition
  // under which presentation() relates them.
  if (notesCount_ > 0) notesMaster();
  // The author list is written only when some comment exists, matching the relationship
  // presentation() adds.
  if (!authors_.empty()) commentAuthors();
  presentationProperties();
  viewProperties();
  tableStyles();
  std::vector<PackagePart> package = w_.finish();
  // In strict mode every XML and relationships part is rewritten after all parts are built, so the
  // part builders write transitional names throughout.
  if (deck_.strict_) {
    for (PackagePart& part : package) {
      if (endsWith(part.name, ".xml") || endsWith(part.name, ".rels"))
        part.bytes = strictVocabulary(part.bytes);
    }
  }
  return package;
}

void DeckBuilder::Writer::packageRelationships() {
  Relationships packageRels;
  packageRels.add(RelType::OfficeDocument, "ppt/presentation.xml");
  packageRels.add(RelType::CoreProperties, "docProps/core.xml");
  packageRels.add(RelType::ExtendedProperties, "docProps/app.xml");
  // A thumbnail is stored under docProps/ with the picture's extension, or png when the spec has
  // no bytes, and gets its own Override.
  if (deck_.thumbnail_) {
    const PictureSpec& picture = *deck_.thumbnail_;
    const std::string extension = picture.bytes.empty() ? "png" : picture.extension;
    const std::string name = "docProps/thumbnail." + extension;
    packageRels.add(RelType::Thumbnail, name);
    // Any extension other than png or gif is typed image/jpeg.
    w_.add(name, pictureBytes(picture),
           extension == "png"   ? "image/png"
           : extension == "gif" ? "image/gif"
                                : "image/jpeg");
  }
  w_.add("_rels/.rels", packageRels.xml());
}

void DeckBuilder::Writer::coreProperties() {
  // Carries the deck's name as title, with a fixed creator and fixed timestamps, so this part does
  // not vary between builds.
  w_.add("docProps/core.xml",
         std::string(kXmlDeclaration) +
             "<cp:coreProperties "
             "xmlns:cp=\"http://schemas.openxmlformats.org/package/2006/metadata/core-properties\" "
             "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:dcterms=\"http://purl.org/dc/terms/\" "
             "xmlns:dcmitype=\"http://purl.org/dc/dcmitype/\" "
             "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
             "<dc:title>" +
             escapeXml(deck_.deckName_) +
             "</dc:title><dc:creator>Deckweld</dc:creator>"
             "<dcterms:created xsi:type=\"dcterms:W3CDTF\">2021-08-31T12:00:00Z</dcterms:created>"
             "<dcterms:modified xsi:type=\"dcterms:W3CDTF\">2021-08-31T12:00:00Z</dcterms:modified>"
             "</cp:coreProperties>",
         "application/vnd.openxmlformats-package.core-properties+xml");
}

void DeckBuilder::Writer::appProperties() {
  // The Slides and Notes counts come from the description, and HiddenSlides is always 0.
  w_.add(
      "docProps/app.xml",
      std::string(kXmlDeclaration) +
          "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/extended-properties\" "
          "xmlns:vt=\"http://schemas.openxmlformats.org/officeDocument/2006/docPropsVTypes\">"
          "<Application>Deckweld</Application><PresentationFormat>On-screen Show</PresentationFormat>"
          "<Slides>" +
          std::to_string(deck_.slides_.size()) + "</Slides><Notes>" + std::to_string(notesCount_) +
          "</Notes><HiddenSlides>0</HiddenSlides></Properties>",
      "application/vnd.openxmlformats-officedocument.extended-properties+xml");
}

// presentation.xml and its relationships (and the macro project they name).
void DeckBuilder::Writer::presentation() {
  const auto& designs = deck_.designs_;
  Relationships presRels;
  std::string masterIds, slideIds, notesMasterIds;
  std::uint32_t nextMasterId = kFirstMasterId;
  // Targets drop "ppt/" because presentation.xml lives in ppt/. With designs of 3 and 2 layouts,
  // the masters get 2147483648 and 2147483652, and the first master's layouts get 2147483649 to
  // 2147483651.
  for (std::size_t d = 0; d < designs.size(); ++d) {
    const std::string id = presRels.add(RelType::SlideMaster, masterNames_[d].substr(4));
    masterIdValues_.push_back(nextMasterId);
    masterIds += "<p:sldMasterId id=\"" + std::to_string(nextMasterId) + "\" r:id=\"" + id + "\"/>";
    nextMasterId += static_cast<std::uint32_t>(designs[d].layouts.size()) + 1;
  }
  // Only a deck with notes gets a notes master relationship and id list.
  if (notesCount_ > 0) {
    notesMasterIds = "<p:notesMasterIdLst><p:notesMasterId r:id=\"" +
                     presRels.add(RelType::NotesMaster, notesMasterName_.substr(4)) +
                     "\"/></p:notesMasterIdLst>";
  }
  std::vector<std::string> slideRelIds;
  std::vector<std::uint32_t> slideIdValues;
  for (std::size_t s = 0; s < deck_.slides_.size(); ++s) {
    const std::string id = presRels.add(RelType::Slide, "slides/slide" + std::to_string(s + 1) + ".xml");
    slideRelIds.push_back(id);
    // Slide ids count up from firstSlideId_; sectionsXml takes these ids, while customShowsXml
    // takes the relationship ids.
    slideIdValues.push_back(deck_.firstSlideId_ + static_cast<std::uint32_t>(s));
    slideIds += "<p:sldId id=\"" + std::to_string(slideIdValues.back()) + "\" r:id=\"" + id + "\"/>";
  }
  std::string fontList;
  int fontNumber = 0;
  for (const EmbeddedFontSpec& font : deck_.fonts_) {
    fontList += "<p:embeddedFont><p:font typeface=\"" + escapeXml(font.typeface) + "\"/>";
    // Font data parts are numbered across all embedded fonts, and each face style names its own
    // relationship.
    for (const auto& [style, bytes] : font.faces) {
      const std::string part = "fonts/font" + std::to_string(++fontNumber) + ".fntdata";
      fontList += "<p:" + style + " r:id=\"" + presRels.add(RelType::Font, part) + "\"/>";
      w_.add("ppt/" + part, bytes);
    }
    fontList += "</p:embeddedFont>";
  }
  // The font Default type and the list are written only when at least one face was stored.
  if (!fontList.empty()) {
    w_.useExtension("fntdata", "application/x-fontdata");
    fontList = "<p:embeddedFontLst>" + fontList + "</p:embeddedFontLst>";
  }
  presRels.add(RelType::PresProps, "presProps.xml");
  presRels.add(RelType::ViewProps, "viewProps.xml");
  // presentation.xml relates to the first design's theme.
  presRels.add(RelType::Theme, themeNames_[0].substr(4));
  presRels.add(RelType::TableStyles, "tableStyles.xml");
  if (!authors_.empty()) presRels.add(RelType::CommentAuthors, "commentAuthors.xml");
  // Only a macro presentation gets the project part, its relationship and its Default type,
  // alongside mainContentType's macro type.
  if (deck_.kind_ == DeckKind::MacroPresentation) {
    presRels.add(RelType::VbaProject, "vbaProject.bin");
    w_.useExtension("bin", "application/vnd.ms-office.vbaProject");
    // Not a working project: only its presence matters to a reader.
    w_.add("ppt/vbaProject.bin", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + "deckweld macros");
  }

  // A strict deck declares strict conformance, and embedTrueTypeFonts appears only when fonts are
  // embedded.
  std::string presentation = std::string(kXmlDeclaration) + "<p:presentation" + ns_ +
                             (deck_.strict_ ? " conformance=\"strict\"" : "") + " saveSubsetFonts=\"1\"" +
                             (deck_.fonts_.empty() ? "" : " embedTrueTypeFonts=\"1\"") + ">";
  presentation += "<p:sldMasterIdLst>" + masterIds + "</p:sldMasterIdLst>" + notesMasterIds;
  // A deck with no slides writes no slide id list.
  if (!slideIds.empty()) presentation += "<p:sldIdLst>" + slideIds + "</p:sldIdLst>";
  // The notes page size is fixed at 6858000 by 9144000, whatever the slide size.
  presentation += "<p:sldSz cx=\"" + std::to_string(size_.cx) + "\" cy=\"" + std::to_string(size_.cy) +
                  "\"/><p:notesSz cx=\"6858000\" cy=\"9144000\"/>";
  presentation += fontList + customShowsXml(deck_.shows_, slideRelIds) +
                  textDefaultsXml(deck_.textDefaults_, deck_.defaultTextSize_) +
                  sectionsXml(deck_.sections_, slideIdValues) + "</p:presentation>";
  w_.add("ppt/presentation.xml", presentation, mainContentType(deck_.kind_));
  w_.addRels("ppt/presentation.xml", presRels);
}

Rect DeckBuilder::Writer::nextCell(SlideTree& tree, const std::string& layoutType) const {
  if (isTitleLayout(layoutType)) {
    // A title layout keeps its centre; content goes in the lower part.
    const Rect sub = g_.subtitle();
    const std::int64_t top = sub.y + sub.cy;
    // A title layout puts its cells in a row below the subtitle. On a 9144000 by 6858000 slide
    // with two cells, each slot is 4000500 wide, a cell takes 9/10 of it, and cells run from
    // 4663440 down to 342900 above the bottom edge.
    const std::int64_t width = (size_.cx - 2 * g_.margin()) / tree.cells;
    return Rect{g_.margin() + tree.cell++ * width, top, width * 9 / 10, size_.cy - top - size_.cy / 20};
  }
  // Other layouts stack their cells in the right column.
  return g_.contentCell(tree.cell++, tree.cells);
}

void DeckBuilder::Writer::pictureShape(SlideTree& tree, const std::string& layoutType, const PictureSpec& p,
                                       const PictureLink& link) {
  // The picture is related and stored before the shape is written.
  const std::string rid = link(p);
  Rect r = nextCell(tree, layoutType);
  // A width or height below 1 px counts as 1, so the scaling below never divides by zero.
  const std::int64_t pw = std::max(1, p.width) * kEmuPerPixel;
  const std::int64_t phgt = std::max(1, p.height) * kEmuPerPixel;
  // Fit inside the cell, keeping the picture's proportions.
  if (pw * r.cy > phgt * r.cx) {
    r.cy = r.cx * phgt / pw;
  } else {
    r.cx = r.cy * pw / phgt;
  }
  const int id = tree.id++;
  tree.xml += "<p:pic><p:nvPicPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"Picture " +
              std::to_string(id) +
              "\" descr=\"Picture made by Deckweld\"/><p:cNvPicPr><a:picLocks noChangeAspect=\"1\"/>"
              "</p:cNvPicPr><p:nvPr/></p:nvPicPr><p:blipFill><a:blip r:embed=\"" +
              rid + "\"/><a:stretch><a:fillRect/></a:stretch></p:blipFill><p:spPr>" + xfrm(r) +
              "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr></p:pic>";
}

// The object and its picture stand in one box, in slide coordinates.
void DeckBuilder::Writer::oleFrame(SlideTree& tree, const std::string& layoutType, std::size_t s,
                                   const PictureSpec& picture, Relationships& rels, const PictureLink& link) {
  const std::string image = link(picture);
  // Each slide with an object embeds its own workbook, numbered by slide and built from a default
  // ChartSpec.
  const std::string bookName = "ppt/embeddings/Microsoft_Excel_Object" + std::to_string(s + 1) + ".xlsx";
  w_.add(bookName, workbookBytes(ChartSpec()));
  w_.useExtension("xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
  const std::string book = rels.add(RelType::Package, fromSibling(bookName));
  const Rect r = nextCell(tree, layoutType);
  // One cell positions both the frame and the object's picture.
  const std::string id = std::to_string(tree.id++);
  tree.xml +=
      "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"" + id + "\" name=\"Object " + id +
      "\"/><p:cNvGraphicFramePr><a:graphicFrameLocks noChangeAspect=\"1\"/></p:cNvGraphicFramePr><p:nvPr/>"
      "</p:nvGraphicFramePr>" +
      xfrm(r, "p") +
      "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/presentationml/2006/ole\">"
      "<p:oleObj name=\"Worksheet\" r:id=\"" +
      book + "\" imgW=\"" + std::to_string(r.cx / kEmuPerPixel * 9525 / 9525) + "\" imgH=\"" +
      std::to_string(r.cy / kEmuPerPixel) +
      "\" progId=\"Excel.Sheet.12\"><p:embed/><p:pic><p:nvPicPr><p:cNvPr id=\"0\" name=\"\"/><p:cNvPicPr/>"
      "<p:nvPr/></p:nvPicPr><p:blipFill><a:blip r:embed=\"" +
      image + "\"/><a:stretch><a:fillRect/></a:stretch></p:blipFill><p:spPr>" + xfrm(r) +
      "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr></p:pic></p:oleObj></a:graphicData>"
      "</a:graphic></p:graphicFrame>";
}

void DeckBuilder::Writer::tableFrame(SlideTree& tree, const std::string& layoutType, const TableSpec& table) {
  const auto& rows = table.rows;
  // The widest row sets the column count; the loop below pads shorter rows with empty cells.
  std::size_t columns = 0;
  for (const auto& row : rows) columns = std::max(columns, row.size());
  if (rows.empty() || columns == 0) throw std::invalid_argument("a table needs at least one cell");
  const Rect r = nextCell(tree, layoutType);
  const std::int64_t colWidth = r.cx / static_cast<std::int64_t>(columns);
  // Rows are at most 370840 high and shrink to fit the cell: a cell 2057400 high gives 8 rows
  // 257175 each, while 4 rows take the cap of 370840.
  const std::int64_t rowHeight =
      std::min<std::int64_t>(370840, r.cy / static_cast<std::int64_t>(rows.size()));
  const int id = tree.id++;
  std::string& xml = tree.xml;
  xml += "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"Table " +
         std::to_string(id) +
         "\"/><p:cNvGraphicFramePr><a:graphicFrameLocks noGrp=\"1\"/></p:cNvGraphicFramePr>"
         "<p:nvPr/></p:nvGraphicFramePr>" +
         xfrm({r.x, r.y, colWidth * static_cast<std::int64_t>(columns),
               rowHeight * static_cast<std::int64_t>(rows.size())},
              "p") +
         "<a:graphic><a:graphicData uri=\"http://schemas.openxmlformats.org/drawingml/2006/table\">"
         "<a:tbl><a:tblPr firstRow=\"1\" bandRow=\"1\"><a:tableStyleId>" +
         (table.borderedStyle ? kBorderedTableStyle : kDefaultTableStyle) +
         "</a:tableStyleId></a:tblPr><a:tblGrid>";
  for (std::size_t c = 0; c < columns; ++c) xml += "<a:gridCol w=\"" + std::to_string(colWidth) + "\"/>";
  xml += "</a:tblGrid>";
  for (const auto& row : rows) {
    xml += "<a:tr h=\"" + std::to_string(rowHeight) + "\">";
    for (std::size_t c = 0; c < columns; ++c) {
      xml += "<a:tc><a:txBody><a:bodyPr/><a:lstStyle/>" + paragraphsXml(c < row.size() ? row[c] : "") +
             "</a:txBody><a:tcPr/></a:tc>";
    }
    xml += "</a:tr>";
  }
  xml += "</a:tbl></a:graphicData></a:graphic></p:graphicFrame>";
}

// The chart and its workbook belong to this slide alone.
void DeckBuilder::Writer::chartFrame(SlideTree& tree, const std::string& layoutType, std::size_t s,
                                     const ChartSpec& chart, Relationships& rels) {
  // Chart, workbook and style parts are numbered by slide, so each slide holds at most one chart.
  const std::string chartName = "ppt/charts/chart" + std::to_string(s + 1) + ".xml";
  const std::string bookName = "ppt/embeddings/Microsoft_Excel_Worksheet" + std::to_string(s + 1) + ".xlsx";
  Relationships chartRels;
  const std::string bookId = chartRels.add(RelType::Package, fromSibling(bookName));
  const std::string number = std::to_string(s + 1);
  // With styleParts, the chart relates to its own style and colour parts, with targets relative to
  // ppt/charts/.
  if (chart.styleParts) {
    const std::string style = "ppt/charts/style" + number + ".xml";
    const std::string colours = "ppt/charts/colors" + number + ".xml";
    chartRels.add(RelType::ChartStyle, "style" + number + ".xml");
    chartRels.add(RelType::ChartColors, "colors" + number + ".xml");
    w_.add(style, chartStyleXml(), "application/vnd.ms-office.chartstyle+xml");
    w_.add(colours, chartColorsXml(), "application/vnd.ms-office.chartcolorstyle+xml");
  }
  w_.add(bookName, workbookBytes(chart));
  w_.useExtension("xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
  // The frame's id is taken before the branch, so both forms of chart use the same id.
  const int id = tree.id++;
  // A newFormat chart is written as chartEx with the same relationships as a classic chart. The
  // slide shows it inside AlternateContent, whose fallback is a plain rectangle with the same id,
  // name and position.
  if (chart.newFormat) {
    const std::string chartExName = "ppt/charts/chartEx" + number + ".xml";
    w_.add(chartExName, chartExXml(bookId), "application/vnd.ms-office.chartex+xml");
    w_.addRels(chartExName, chartRels);
    const std::string rid = rels.add(RelType::ChartEx, fromSibling(chartExName));
    const Rect cell = nextCell(tree, layoutType);
    const std::string name = "Chart " + std::to_string(id);
    tree.xml +=
        "<mc:AlternateContent xmlns:mc=\"http://schemas.openxmlformats.org/markup-compatibility/2006\">"
        "<mc:Choice xmlns:cx1=\"http://schemas.microsoft.com/office/drawing/2015/9/8/chartex\" "
        "Requires=\"cx1\">"
        "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"" +
        std::to_string(id) + "\" name=\"" + name +
        "\"/><p:cNvGraphicFramePr/><p:nvPr/></p:nvGraphicFramePr>" + xfrm(cell, "p") +
        "<a:graphic><a:graphicData "
        "uri=\"http://schemas.microsoft.com/office/drawing/2014/chartex\"><cx:chart "
        "xmlns:cx=\"http://schemas.microsoft.com/office/drawing/2014/chartex\" r:id=\"" +
        rid +
        "\"/></a:graphicData></a:graphic></p:graphicFrame></mc:Choice><mc:Fallback><p:sp><p:nvSpPr><p:cNvPr "
        "id=\"" +
        std::to_string(id) + "\" name=\"" + name + "\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr>" +
        xfrm(cell, "a") +
        "<a:prstGeom "
        "prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr></p:sp></mc:Fallback></mc:AlternateContent>";
    return;
  }
  w_.add(chartName, chartXml(chart, bookId),
         "application/vnd.openxmlformats-officedocument.drawingml.chart+xml");
  w_.addRels(chartName, chartRels);
  const std::string rid = rels.add(RelType::Chart, fromSibling(chartName));
  tree.xml += "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"Chart " +
              std::to_string(id) + "\"/><p:cNvGraphicFramePr/><p:nvPr/></p:nvGraphicFramePr>" +
              xfrm(nextCell(tree, layoutType), "p") + "<a:graphic><a:graphicData uri=\"" + kNsC +
              "\"><c:chart xmlns:c=\"" + kNsC + "\" r:id=\"" + rid +
              "\"/></a:graphicData></a:graphic></p:graphicFrame>";
}

// The diagram's five parts belong to this slide alone; the drawing is laid
// out here as applications would lay the list out, one box per item.
void DeckBuilder::Writer::diagramFrame(SlideTree& tree, const std::string& layoutType, std::size_t s,
                                       const std::vector<std::string>& items, Relationships& rels) {
  // The cell is taken first so that its size can be passed to the drawing, which lays out one box
  // per item inside it.
  const Rect frame = nextCell(tree, layoutType);
  const std::string number = std::to_string(s + 1);
  const std::string folder = "ppt/diagrams/";
  const std::string data = folder + "data" + number + ".xml";
  const std::string layoutPart = folder + "layout" + number + ".xml";
  const std::string style = folder + "quickStyle" + number + ".xml";
  const std::string colours = folder + "colors" + number + ".xml";
  const std::string drawing = folder + "drawing" + number + ".xml";
  // Five relationships from the slide, one per diagram part; the frame names four of them, and the
  // data part receives the drawing's id.
  const std::string dm = rels.add(RelType::DiagramData, fromSibling(data));
  const std::string lo = rels.add(RelType::DiagramLayout, fromSibling(layoutPart));
  const std::string qs = rels.add(RelType::DiagramQuickStyle, fromSibling(style));
  const std::string cs = rels.add(RelType::DiagramColors, fromSibling(colours));
  const std::string dr = rels.add(RelType::DiagramDrawing, fromSibling(drawing));
  const std::string type = "application/vnd.openxmlformats-officedocument.drawingml.";
  w_.add(data, diagramDataXml(items, dr), type + "diagramData+xml");
  w_.add(layoutPart, diagramLayoutXml(), type + "diagramLayout+xml");
  w_.add(style, diagramStyleXml(), type + "diagramStyle+xml");
  w_.add(colours, diagramColoursXml(), type + "diagramColors+xml");
  w_.add(drawing, diagramDrawingXml(items, frame.cx, frame.cy),
         "application/vnd.ms-office.drawingml.diagramDrawing+xml");
  const int id = tree.id++;
  tree.xml += "<p:graphicFrame><p:nvGraphicFramePr><p:cNvPr id=\"" + std::to_string(id) +
              "\" name=\"Diagram " + std::to_string(id) +
              "\"/><p:cNvGraphicFramePr/><p:nvPr/></p:nvGraphicFramePr>" + xfrm(frame, "p") +
              "<a:graphic><a:graphicData uri=\"" + kNsDgm + "\"><dgm:relIds xmlns:dgm=\"" + kNsDgm +
              "\" r:dm=\"" + dm + "\" r:lo=\"" + lo + "\" r:qs=\"" + qs + "\" r:cs=\"" + cs +
              "\"/></a:graphicData></a:graphic></p:graphicFrame>";
}

void DeckBuilder::Writer::mediaShape(SlideTree& tree, const std::string& layoutType, const MediaSpec& medium,
                                     Relationships& rels, const PictureLink& link) {
  const bool video = medium.kind == MediaSpec::Kind::Video;
  const std::string file = w_.mediaFile(medium);
  // The medium's single part is related twice: as the video or audio link, and as the media embed
  // named by the p14:media extension.
  const std::string linkId = rels.add(video ? RelType::Video : RelType::Audio, fromSibling(file));
  const std::string embedId = rels.add(RelType::Media, fromSibling(file));
  // The poster is a drawn 64 by 36 striped picture, stored and related like any other picture.
  const std::string posterId = link(PictureSpec::drawn(64, 36, PictureSpec::Style::Stripes));
  const int id = tree.id++;
  tree.xml += "<p:pic><p:nvPicPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"" +
              (video ? "Video " : "Sound ") + std::to_string(id) +
              "\"/><p:cNvPicPr>"
              "<a:picLocks noChangeAspect=\"1\"/></p:cNvPicPr><p:nvPr>" +
              (video ? "<a:videoFile r:link=\"" : "<a:audioFile r:link=\"") + linkId +
              "\"/><p:extLst><p:ext uri=\"{DAA4B4D4-6D8A-4E34-9C5B-2DB6C34A55C7}\"><p14:media "
              "xmlns:p14=\"http://schemas.microsoft.com/office/powerpoint/2010/main\" r:embed=\"" +
              embedId + "\"/></p:ext></p:extLst></p:nvPr></p:nvPicPr><p:blipFill><a:blip r:embed=\"" +
              posterId + "\"/><a:stretch><a:fillRect/></a:stretch></p:blipFill><p:spPr>" +
              xfrm(nextCell(tree, layoutType)) +
              "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr></p:pic>";
}

void DeckBuilder::Writer::linkShape(SlideTree& tree, std::size_t k, const LinkSpec& target,
                                    Relationships& rels) {
  std::string click;
  // A positive slide number (from 1) jumps to that slide. Otherwise a non-negative show index
  // plays that custom show, optionally returning; otherwise the URL becomes an external hyperlink.
  if (target.slide > 0) {
    if (target.slide > static_cast<int>(deck_.slides_.size())) {
      throw std::invalid_argument("a link jumps to a slide the deck does not have");
    }
    click = "<a:hlinkClick r:id=\"" +
            rels.add(RelType::Slide, "slide" + std::to_string(target.slide) + ".xml") +
            "\" action=\"ppaction://hlinksldjump\"/>";
  } else if (target.show >= 0) {
    if (target.show >= static_cast<int>(deck_.shows_.size())) {
      throw std::invalid_argument("a link plays a custom show the deck does not have");
    }
    click = "<a:hlinkClick r:id=\"\" action=\"ppaction://customshow?id=" + std::to_string(target.show) +
            (target.returning ? "&amp;return=true" : "") + "\"/>";
  } else {
    click = "<a:hlinkClick r:id=\"" + rels.addExternal(RelType::Hyperlink, target.url) + "\"/>";
  }
  // Links stack upward from the bottom edge in strips a twentieth of the height: link 0 takes the
  // second strip from the bottom and link 1 the third, each half the slide wide.
  const std::int64_t height = size_.cy / 20;
  const Rect r{g_.margin(), size_.cy - (static_cast<std::int64_t>(k) + 2) * height, size_.cx / 2, height};
  const int id = tree.id++;
  tree.xml += "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"Link " +
              std::to_string(k + 1) + "\"/><p:cNvSpPr txBox=\"1\"/><p:nvPr/></p:nvSpPr><p:spPr>" + xfrm(r) +
              "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:noFill/></p:spPr><p:txBody><a:bodyPr/>"
              "<a:lstStyle/><a:p><a:r><a:rPr lang=\"en-US\" sz=\"1400\">" +
              click + "</a:rPr><a:t>" + escapeXml(target.text) + "</a:t></a:r></a:p></p:txBody></p:sp>";
}

void DeckBuilder::Writer::hiddenShape(SlideTree& tree, int h) {
  // Hidden shapes sit in a row at 80 % of the height, each a twentieth of the width right of the
  // one before; at a sixth of the width each, they overlap.
  const Rect r{g_.margin() + h * size_.cx / 20, size_.cy * 80 / 100, size_.cx / 6, size_.cy / 12};
  const int id = tree.id++;
  tree.xml += "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"Hidden Shape " +
              std::to_string(h + 1) + "\" hidden=\"1\"/><p:cNvSpPr/><p:nvPr/></p:nvSpPr><p:spPr>" + xfrm(r) +
              "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:solidFill><a:schemeClr val=\"accent2\"/>"
              "</a:solidFill></p:spPr><p:txBody><a:bodyPr/><a:lstStyle/>" +
              paragraphsXml("Hidden shape " + std::to_string(h + 1)) + "</p:txBody></p:sp>";
}

// Writes slide s's comment list and relates it from the slide; slide() calls this only for slides
// with comments.
void DeckBuilder::Writer::commentsPart(std::size_t s, Relationships& slideRels) {
  const SlideSpec& slide = deck_.slides_[s];
  const std::string commentsName = "ppt/comments/comment" + std::to_string(s + 1) + ".xml";
  slideRels.add(RelType::Comments, fromSibling(commentsName));
  std::string list = std::string(kXmlDeclaration) + "<p:cmLst" + ns_ + ">";
  for (std::size_t k = 0; k < slide.comments.size(); ++k) {
    const int author = authorId(slide.comments[k].author);
    // Each author's comments are numbered 1, 2, ... across slides in slide order, which lets
    // commentAuthors give lastIdx as the author's total.
    const int index = ++commentsSoFar_[author];
    // Comments on a slide sit 100 apart along the top, at x = 10, 110, 210 and so on.
    list += "<p:cm authorId=\"" + std::to_string(author) + "\" dt=\"2021-08-31T12:00:00.000\" idx=\"" +
            std::to_string(index) + "\"><p:pos x=\"" + std::to_string(10 + 100 * k) +
            "\" y=\"10\"/><p:text>" + escapeXml(slide.comments[k].text) + "</p:text></p:cm>";
  }
  list += "</p:cmLst>";
  w_.add(commentsName, list, std::string(kPresentationMl) + "comments+xml");
}

void DeckBuilder::Writer::slide(std::size_t s) {
  const SlideSpec& slide = deck_.slides_[s];
  // Both indexes were checked by the constructor.
  const auto d = static_cast<std::size_t>(slide.design);
  const auto l = static_cast<std::size_t>(slide.layout);
  const std::string& type = deck_.designs_[d].layouts[l].type;
  const std::string name = slideName(s);
  const int number = static_cast<int>(s) + 1;
  Relationships rels;
  std::map<std::string, std::string> linked;
  // Pictures on this slide are related from rels, and linked keeps one relationship per stored
  // picture part.
  PictureLink link = [&](const PictureSpec& p) { return linkPicture(w_, rels, linked, p); };
  // The layout relationship is added first.
  rels.add(RelType::SlideLayout, fromSibling(layoutNames_[d][l]));

  // An empty title becomes "<deck name> slide N", and an empty body becomes "Slide N of M from
  // <deck name>".
  const std::string title =
      slide.title.empty() ? deck_.deckName_ + " slide " + std::to_string(number) : slide.title;
  const std::string body = slide.body.empty()
                               ? "Slide " + std::to_string(number) + " of " +
                                     std::to_string(deck_.slides_.size()) + " from " + deck_.deckName_
                               : slide.body;
  SlideTree tree;
  // Counts each content shape that takes a cell: picture, table, chart, medium, diagram and
  // object. Links, hidden shapes and other extras are placed outside the cells.
  tree.cells = (slide.picture ? 1 : 0) + (slide.table ? 1 : 0) + (slide.chart ? 1 : 0) +
               (slide.media ? 1 : 0) + (slide.diagramItems.empty() ? 0 : 1) + (slide.oleObject ? 1 : 0);
  tree.xml = std::string("<p:spTree>") + kGroupHeader;
  const auto placeholders = layoutPlaceholders(type, g_);
  std::size_t used = 0;
  // Title.
  if (hasTitle(type)) {
    tree.xml += placeholderShape(tree.id++, placeholders[used++], title);
  } else {
    tree.xml += textBoxShape(tree.id, "TextBox " + std::to_string(tree.id), g_.title(), title,
                             " sz=\"3600\" b=\"1\"");
    ++tree.id;
  }
  // Body.
  Placeholder bodyPh = used < placeholders.size()
                           ? placeholders[used]
                           : Placeholder{"", "TextBox " + std::to_string(tree.id), g_.body(), ""};
  // With any content, a non-title layout narrows the body to its left 45 %; on a title layout the
  // subtitle keeps its place and content goes below it.
  if (tree.cells > 0 && !isTitleLayout(type)) bodyPh.rect = g_.narrowBody();
  // titleOnly and blank have no placeholder left for the body, so it becomes a plain text box of
  // size 2000 at the body's position.
  if (!bodyPh.ph.empty()) {
    tree.xml += placeholderShape(tree.id++, bodyPh, body);
  } else {
    tree.xml += textBoxShape(tree.id++, bodyPh.name, bodyPh.rect, body, " sz=\"2000\"");
  }

  // Content takes cells in this order: picture, table, object, chart, medium, and last the
  // diagram, which is written after the extra shapes.
  if (slide.picture) pictureShape(tree, type, *slide.picture, link);
  if (slide.table) tableFrame(tree, type, *slide.table);
  if (slide.oleObject) oleFrame(tree, type, s, *slide.oleObject, rels, link);
  if (slide.chart) chartFrame(tree, type, s, *slide.chart, rels);
  if (slide.media) mediaShape(tree, type, *slide.media, rels, link);
  for (std::size_t k = 0; k < slide.links.size(); ++k) linkShape(tree, k, slide.links[k], rels);
  if (!slide.comments.empty()) commentsPart(s, rels);
  for (int h = 0; h < slide.hiddenShapes; ++h) hiddenShape(tree, h);
  // Plain texts stack down the right half from a quarter of the height, each a twelfth of the
  // height tall.
  for (std::size_t k = 0; k < slide.plainTexts.size(); ++k) {
    const std::int64_t height = size_.cy / 12;
    const Rect r{size_.cx / 2, size_.cy / 4 + static_cast<std::int64_t>(k) * height, size_.cx * 2 / 5,
                 height};
    tree.xml += plainTextShape(tree.id++, {r.x, r.y, r.cx, r.cy}, slide.plainTexts[k]);
  }
  if (slide.effectsShape) {
    tree.xml += effectsShapeXml(tree.id++, {size_.cx / 10, size_.cy * 6 / 10, size_.cx / 5, size_.cy / 6});
  }
  if (slide.freeform) {
    tree.xml += freeformShapeXml(tree.id++, {size_.cx / 3, size_.cy / 10, size_.cx / 4, size_.cy / 4});
  }
  if (slide.themeStyledShape) {
    tree.xml +=
        themeStyledShapeXml(tree.id++, {size_.cx * 6 / 10, size_.cy * 6 / 10, size_.cx / 5, size_.cy / 6});
  }
  int movingShape = 0;
  // The moving shape's id is kept so that the timing written after the tree can name it.
  if (!slide.motionPath.empty()) {
    movingShape = tree.id++;
    tree.xml += movingShapeXml(movingShape, {size_.cx / 20, size_.cy / 3, size_.cx / 12, size_.cx / 12});
  }
  if (!slide.diagramItems.empty()) diagramFrame(tree, type, s, slide.diagramItems, rels);
  tree.xml += "</p:spTree>";

  std::string xml = std::string(kXmlDeclaration) + "<p:sld" + ns_ +
                    (slide.showMasterShapes ? "" : " showMasterSp=\"0\"") + "><p:cSld>" +
                    backgroundXml(slide.background, link) + tree.xml + "</p:cSld><p:clrMapOvr>";
  // A slide with its own colour map overrides the master's; any other slide keeps the master's
  // mapping.
  xml += slide.colorMap ? "<a:overrideClrMapping" + colorMapAttributes(*slide.colorMap) + "/>"
                        : std::string("<a:masterClrMapping/>");
  xml += "</p:clrMapOvr>";
  if (movingShape != 0) xml += motionTimingXml(movingShape, slide.motionPath);
  xml += "</p:sld>";

  // The notes slide adds its relationship to rels, so it must be written before the slide's
  // relationships are stored below.
  if (!slide.notes.empty()) notesSlide(s, rels);
  w_.add(name, xml, std::string(kPresentationMl) + "slide+xml");
  w_.addRels(name, rels);
}

// Notes slide s shares its number with slide s, and the two parts relate to each other.
void DeckBuilder::Writer::notesSlide(std::size_t s, Relationships& slideRels) {
  const std::string notesName = "ppt/notesSlides/notesSlide" + std::to_string(s + 1) + ".xml";
  slideRels.add(RelType::NotesSlide, fromSibling(notesName));
  Relationships notesRels;
  notesRels.add(RelType::NotesMaster, fromSibling(notesMasterName_));
  notesRels.add(RelType::Slide, fromSibling(slideName(s)));
  // Shape ids 2 and 3 are fixed: a slide image placeholder, and the notes body holding the slide's
  // notes.
  std::string notes = std::string(kXmlDeclaration) + "<p:notes" + ns_ + "><p:cSld><p:spTree>" + kGroupHeader +
                      "<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"Slide Image Placeholder 1\"/><p:cNvSpPr>"
                      "<a:spLocks noGrp=\"1\" noRot=\"1\" noChangeAspect=\"1\"/></p:cNvSpPr><p:nvPr>"
                      "<p:ph type=\"sldImg\"/></p:nvPr></p:nvSpPr><p:spPr/></p:sp>"
                      "<p:sp><p:nvSpPr><p:cNvPr id=\"3\" name=\"Notes Placeholder 2\"/><p:cNvSpPr>"
                      "<a:spLocks noGrp=\"1\"/></p:cNvSpPr><p:nvPr><p:ph type=\"body\" idx=\"1\"/></p:nvPr>"
                      "</p:nvSpPr><p:spPr/><p:txBody><a:bodyPr/><a:lstStyle/>" +
                      paragraphsXml(deck_.slides_[s].notes) +
                      "</p:txBody></p:sp></p:spTree></p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr>"
                      "</p:notes>";
  w_.add(notesName, notes, std::string(kPresentationMl) + "notesSlide+xml");
  w_.addRels(notesName, notesRels);
}

void DeckBuilder::Writer::layout(std::size_t d, std::size_t l, std::string& layoutIds,
                                 Relationships& masterRels) {
  const LayoutSpec& layout = deck_.designs_[d].layouts[l];
  Relationships rels;
  std::map<std::string, std::string> linked;
  PictureLink link = [&](const PictureSpec& p) { return linkPicture(w_, rels, linked, p); };
  // Each layout relates to its design's master first, then to any background pictures.
  rels.add(RelType::SlideMaster, fromSibling(masterNames_[d]));
  std::string tree = std::string("<p:spTree>") + kGroupHeader;
  int id = 2;
  // Every placeholder shows its prompt; with a positive titleSize, placeholders recognised as
  // titles get a list style of that size.
  for (const Placeholder& p : layoutPlaceholders(layout.type, g_)) {
    const bool title = p.ph.find("itle\"") != std::string::npos;  // title, ctrTitle
    tree += placeholderShape(id++, p, p.prompt,
                             title && layout.titleSize > 0
                                 ? "<a:lstStyle><a:lvl1pPr><a:defRPr sz=\"" +
                                       std::to_string(layout.titleSize) + "\"/></a:lvl1pPr></a:lstStyle>"
                                 : std::string("<a:lstStyle/>"));
  }
  // An optional layout note sits at the bottom right with the next free id.
  if (!layout.textBox.empty()) tree += textBoxShape(id, "Layout Note", g_.layoutNote(), layout.textBox, "");
  tree += "</p:spTree>";
  const std::string xml = std::string(kXmlDeclaration) + "<p:sldLayout" + ns_ + " type=\"" +
                          escapeXml(layout.type) + "\" preserve=\"1\"><p:cSld name=\"" +
                          escapeXml(layout.name) + "\">" + backgroundXml(layout.background, link) + tree +
                          "</p:cSld><p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sldLayout>";
  w_.add(layoutNames_[d][l], xml, std::string(kPresentationMl) + "slideLayout+xml");
  w_.addRels(layoutNames_[d][l], rels);
  // The master relates to each layout in layout order; a layout's id is its master's id plus its
  // position plus one.
  const std::string rid = masterRels.add(RelType::SlideLayout, fromSibling(layoutNames_[d][l]));
  layoutIds +=
      "<p:sldLayoutId id=\"" + std::to_string(masterIdValues_[d] + l + 1) + "\" r:id=\"" + rid + "\"/>";
}

// A design's master, written after its layouts.
void DeckBuilder::Writer::master(std::size_t d) {
  const DesignSpec& design = deck_.designs_[d];
  std::string layoutIds;
  Relationships masterRels;
  // Layouts are written first, filling layoutIds and masterRels, so the theme relationship follows
  // every layout relationship.
  for (std::size_t l = 0; l < design.layouts.size(); ++l) layout(d, l, layoutIds, masterRels);
  masterRels.add(RelType::Theme, fromSibling(themeNames_[d]));
  std::map<std::string, std::string> linked;
  PictureLink link = [&](const PictureSpec& p) { return linkPicture(w_, masterRels, linked, p); };

  std::string tree = std::string("<p:spTree>") + kGroupHeader;
  // The master always has a title placeholder (id 2) and a body placeholder (id 3); the band takes
  // id 4 and the note id 5 when they are present.
  tree += placeholderShape(2, {"<p:ph type=\"title\"/>", "Title Placeholder 1", g_.title(), ""},
                           "Click to edit Master title style");
  tree += placeholderShape(3, {"<p:ph type=\"body\" idx=\"1\"/>", "Text Placeholder 2", g_.body(), ""},
                           "Click to edit Master text styles");
  if (design.accentBand) {
    tree +=
        "<p:sp><p:nvSpPr><p:cNvPr id=\"4\" name=\"Accent Band\"/><p:cNvSpPr/><p:nvPr userDrawn=\"1\"/>"
        "</p:nvSpPr><p:spPr>" +
        xfrm(g_.band()) +
        "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:solidFill><a:schemeClr val=\"accent1\"/>"
        "</a:solidFill><a:ln><a:noFill/></a:ln></p:spPr></p:sp>";
  }
  if (!design.masterTextBox.empty())
    tree += textBoxShape(5, "Master Note", g_.masterNote(), design.masterTextBox, "");
  tree += "</p:spTree>";
  const std::string master = std::string(kXmlDeclaration) + "<p:sldMaster" + ns_ + "><p:cSld>" +
                             backgroundXml(design.background, link) + tree + "</p:cSld><p:clrMap" +
                             colorMapAttributes(design.colorMap) + "/><p:sldLayoutIdLst>" + layoutIds +
                             "</p:sldLayoutIdLst>" + txStyles() + "</p:sldMaster>";
  w_.add(masterNames_[d], master, std::string(kPresentationMl) + "slideMaster+xml");
  w_.addRels(masterNames_[d], masterRels);
}

void DeckBuilder::Writer::theme(std::size_t d) {
  Relationships themeRels;
  std::map<std::string, std::string> themeLinked;
  PictureLink themeLink = [&](const PictureSpec& p) { return linkPicture(w_, themeRels, themeLinked, p); };
  w_.add(themeNames_[d], themeXml(deck_.designs_[d], themeLink),
         "application/vnd.openxmlformats-officedocument.theme+xml");
  // A theme relationships part is written only when the theme linked a picture.
  if (!themeRels.empty()) w_.addRels(themeNames_[d], themeRels);
}

// The one notes master, with a theme of its own.
void DeckBuilder::Writer::notesMaster() {
  Relationships rels;
  rels.add(RelType::Theme, fromSibling(notesThemeName_));
  // The slide image keeps the slide's proportions at 4572000 wide, so a 9144000 by 6858000 slide
  // gives a height of 3429000.
  const Rect image{1143000, 685800, 4572000, 4572000 * size_.cy / size_.cx};
  const Rect text{685800, 5486400, 5486400, 2743200};
  const std::string xml =
      std::string(kXmlDeclaration) + "<p:notesMaster" + ns_ +
      "><p:cSld><p:bg><p:bgRef idx=\"1001\"><a:schemeClr val=\"bg1\"/></p:bgRef></p:bg><p:spTree>" +
      kGroupHeader +
      "<p:sp><p:nvSpPr><p:cNvPr id=\"2\" name=\"Slide Image Placeholder 1\"/><p:cNvSpPr><a:spLocks "
      "noGrp=\"1\" "
      "noRot=\"1\" noChangeAspect=\"1\"/></p:cNvSpPr><p:nvPr><p:ph type=\"sldImg\" "
      "idx=\"2\"/></p:nvPr></p:nvSpPr>"
      "<p:spPr>" +
      xfrm(image) +
      "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:noFill/><a:ln w=\"12700\"><a:solidFill>"
      "<a:prstClr val=\"black\"/></a:solidFill></a:ln></p:spPr></p:sp>"
      "<p:sp><p:nvSpPr><p:cNvPr id=\"3\" name=\"Notes Placeholder 2\"/><p:cNvSpPr><a:spLocks noGrp=\"1\"/>"
      "</p:cNvSpPr><p:nvPr><p:ph type=\"body\" sz=\"quarter\" idx=\"3\"/></p:nvPr></p:nvSpPr><p:spPr>" +
      xfrm(text) +
      "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr><p:txBody><a:bodyPr/><a:lstStyle/>" +
      paragraphsXml("Click to edit Master text styles") + "</p:txBody></p:sp></p:spTree></p:cSld><p:clrMap" +
      colorMapAttributes(ColorMap{}) +
      "/><p:notesStyle><a:lvl1pPr><a:defRPr sz=\"1200\"><a:solidFill><a:schemeClr "
      "val=\"tx1\"/></a:solidFill>"
      "<a:latin typeface=\"+mn-lt\"/></a:defRPr></a:lvl1pPr></p:notesStyle></p:notesMaster>";
  w_.add(notesMasterName_, xml, std::string(kPresentationMl) + "notesMaster+xml");
  w_.addRels(notesMasterName_, rels);
  // The notes theme copies the first design without its background styles; its picture callback
  // throws, so any picture request from themeXml stops the build.
  DesignSpec notesDesign = deck_.designs_[0];
  notesDesign.name = "Notes Theme";
  notesDesign.backgroundStyles.clear();
  w_.add(notesThemeName_,
         themeXml(notesDesign,
                  [](const PictureSpec&) -> std::string {
                    throw std::logic_error("the notes theme has no pictures");
                  }),
         "application/vnd.openxmlformats-officedocument.theme+xml");
}

void DeckBuilder::Writer::commentAuthors() {
  std::string list = std::string(kXmlDeclaration) + "<p:cmAuthorLst" + ns_ + ">";
  for (std::size_t a = 0; a < authors_.size(); ++a) {
    // lastIdx is the author's comment count, equal to the last idx that commentsPart gave that
    // author.
    int comments = 0;
    for (const SlideSpec& s : deck_.slides_) {
      for (const CommentSpec& comment : s.comments) comments += comment.author == authors_[a];
    }
    list += "<p:cmAuthor id=\"" + std::to_string(a) + "\" name=\"" + escapeXml(authors_[a]) +
            "\" initials=\"" + escapeXml(authors_[a].substr(0, 1)) + "\" lastIdx=\"" +
            std::to_string(comments) + "\" clrIdx=\"" + std::to_string(a) + "\"/>";
  }
  list += "</p:cmAuthorLst>";
  w_.add("ppt/commentAuthors.xml", list, std::string(kPresentationMl) + "commentAuthors+xml");
}

void DeckBuilder::Writer::presentationProperties() {
  w_.add("ppt/presProps.xml", std::string(kXmlDeclaration) + "<p:presentationPr" + ns_ + "/>",
         std::string(kPresentationMl) + "presProps+xml");
}

void DeckBuilder::Writer::viewProperties() {
  w_.add("ppt/viewProps.xml",
         std::string(kXmlDeclaration) + "<p:viewPr" + ns_ +
             "><p:normalViewPr><p:restoredLeft sz=\"15620\"/><p:restoredTop sz=\"94660\"/></p:normalViewPr>"
             "<p:gridSpacing cx=\"76200\" cy=\"76200\"/></p:viewPr>",
         std::string(kPresentationMl) + "viewProps+xml");
}

void DeckBuilder::Writer::tableStyles() {
  // The bordered definition is included only if some slide's table uses it, while def always names
  // the default style.
  const bool bordered = std::any_of(deck_.slides_.begin(), deck_.slides_.end(), [](const SlideSpec& slide) {
    return slide.table && slide.table->borderedStyle;
  });
  w_.add("ppt/tableStyles.xml",
         std::string(kXmlDeclaration) + "<a:tblStyleLst xmlns:a=\"" + kNsA + "\" def=\"" +
             kDefaultTableStyle + (bordered ? "\">" + borderedTableStyleXml() + "</a:tblStyleLst>" : "\"/>"),
         std::string(kPresentationMl) + "tableStyles+xml");
}

// Each call builds a new Writer, so parts, bytes and save can be called repeatedly.
std::vector<PackagePart> DeckBuilder::parts() const { return Writer(*this).parts(); }

std::string DeckBuilder::bytes() const { return zipParts(parts()); }

void DeckBuilder::save(const std::string& path) const {
  // The whole package is built in memory before any file is touched, so a builder exception leaves
  // path as it was.
  const std::string data = bytes();
  // The data is written to path.part and renamed onto path only once complete, and any failure
  // removes the temporary file.
  const std::string temporary = path + ".part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) throw std::runtime_error("cannot write " + temporary);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    // Closing before the check catches errors from the final flush.
    out.close();
    if (!out) {
      std::remove(temporary.c_str());
      throw std::runtime_error("cannot write " + temporary);
    }
  }
  std::error_code error;
  // The error_code overload keeps the failure as a value, so the temporary file can be removed
  // before throwing.
  std::filesystem::rename(temporary, path, error);
  if (error) {
    std::remove(temporary.c_str());
    throw std::runtime_error("cannot write " + path + ": " + error.message());
  }
}

}  // namespace deckweld::deckbuilder
