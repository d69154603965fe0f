// Writes small, valid, deterministic Open XML presentations (.pptx) in code:
// the fixtures of the engine and join tests, the benchmark inputs and the
// sample presentations that come with the program. The same description gives
// the same bytes (fixed zip timestamps, stable part order, ids in order).
//
// Example: a two-design deck whose second slide has a gradient background,
// a picture, a table and speaker notes.
//
//   using namespace deckweld::deckbuilder;
//   DeckBuilder deck("Harbour");
//   deck.setSlideSize(SlideSize::widescreen());
//   DesignSpec night;
//   night.name = "Night";
//   night.colors = {"Night", {0x0B0B1A, 0xF0F0FF, ...12 colours}};
//   const int dark = deck.addDesign(night);
//   deck.addSlide(SlideSpec());  // design 0 (the default design), layout 0
//   deck.addSlide(SlideSpec()
//                     .onDesign(dark)
//                     .withLayout(1)
//                     .withBackground(Background::linearGradient(
//                         {{0, Colour::rgbValue(0x102040)}, {100000, Colour::rgbValue(0x3060C0)}}, 90))
//                     .withPicture(PictureSpec::drawn(320, 200))
//                     .withTable({{{"Port", "Ships"}, {"North", "12"}}})
//                     .withNotes("Say hello."));
//   deck.save("/tmp/harbour.pptx");
//
// Every slide's title and body name the deck and the slide unless given
// ("Harbour slide 2", "Slide 2 of 2 from Harbour").
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace deckweld::deckbuilder {

// A DrawingML colour: an explicit sRGB value or a scheme colour name ("accent1",
// "bg1", "tx2", "phClr", ...), with an optional alpha (0..100000, 100000 opaque).
struct Colour {
  std::string scheme;  // empty for an sRGB colour
  std::uint32_t rgb = 0;
  int alpha = 100000;

  static Colour rgbValue(std::uint32_t value, int alphaValue = 100000) { return {"", value, alphaValue}; }
  static Colour schemeColour(std::string name, int alphaValue = 100000) {
    return {std::move(name), 0, alphaValue};
  }
};

// The twelve colours of a theme's colour scheme, in the order dk1, lt1, dk2,
// lt2, accent1..accent6, hlink, folHlink (0xRRGGBB).
struct ColorScheme {
  std::string name = "Office";
  std::array<std::uint32_t, 12> colors = {0x000000, 0xFFFFFF, 0x44546A, 0xE7E6E6, 0x4472C4, 0xED7D31,
                                          0xA5A5A5, 0xFFC000, 0x5B9BD5, 0x70AD47, 0x0563C1, 0x954F72};
};

// The slot names of ColorScheme::colors, in order.
extern const std::array<const char*, 12> kSchemeSlots;

// A picture made in code (a PNG of the given pixel size) or given as bytes.
struct PictureSpec {
  enum class Style { Checker, Stripes, Rings, Noise };
  int width = 64;
  int height = 64;
  Style style = Style::Checker;
  std::uint32_t first = 0x2F5597;  // 0xRRGGBB
  std::uint32_t second = 0xF4B183;
  std::string bytes;              // when not empty: used as is, instead of drawing
  std::string extension = "png";  // of the bytes

  static PictureSpec drawn(int w, int h, Style s = Style::Checker) {
    PictureSpec p;
    p.width = w;
    p.height = h;
    p.style = s;
    return p;
  }
  // A picture file's bytes; width and height give its size on the slide in pixels.
  static PictureSpec fromBytes(std::string data, std::string ext, int w, int h) {
    PictureSpec p = drawn(w, h);
    p.bytes = std::move(data);
    p.extension = std::move(ext);
    return p;
  }
  PictureSpec& withColours(std::uint32_t a, std::uint32_t b) {
    first = a;
    second = b;
    return *this;
  }
};

// A fill as PresentationML writes it for a background. Kind None on a slide means
// "follow the master background" (no p:bg at all).
struct Background {
  enum class Kind {
    None,
    Solid,
    LinearGradient,
    PathGradient,
    Pattern,
    TiledPicture,
    StretchedPicture,
    ThemeReference
  };
  struct Stop {
    int position = 0;  // 0..100000
    Colour colour;
  };
  Kind kind = Kind::None;
  Colour colour;                     // Solid; ThemeReference (replaces phClr); Pattern foreground
  Colour second;                     // Pattern background
  std::vector<Stop> stops;           // gradients
  int angleDegrees = 0;              // LinearGradient
  std::string path = "circle";       // PathGradient: circle, rect or shape
  std::string pattern = "dkDnDiag";  // Pattern: one of the 54 preset names
  PictureSpec picture;               // TiledPicture, StretchedPicture
  int themeIndex = 1001;             // ThemeReference: 1001..1003 pick bgFillStyleLst
  std::int64_t tileOffset = 0;       // TiledPicture: the first tile's offset, both ways (EMU)
  int tileScale = 100000;            // TiledPicture: tile size, both ways (100000 = the picture's own)

  static Background none() { return {}; }
  static Background solid(Colour c);
  static Background linearGradient(std::vector<Stop> stops, int angleDegrees);
  static Background pathGradient(std::vector<Stop> stops, std::string path = "circle");
  static Background patterned(std::string preset, Colour foreground, Colour background);
  static Background tiledPicture(PictureSpec picture);
  static Background stretchedPicture(PictureSpec picture);
  static Background themeReference(int index, Colour colour = Colour::schemeColour("bg1"));
};

// A slide layout of a design. Types are PresentationML layout types: "title"
// (centred title and subtitle), "obj" (title and content), "titleOnly",
// "secHead", "twoObj", "blank", ...
struct LayoutSpec {
  std::string type = "obj";
  std::string name = "Title and Content";
  Background background;  // None: the layout follows the master
  // When not empty: a text box on the layout (no placeholder) with this text
  // and no formatting of its own.
  std::string textBox = {};
  int titleSize = 0;  // the title's text size in hundredths of a point; 0: the master's
};

// A colour mapping: bg1, tx1, bg2, tx2, accent1..6, hlink, folHlink onto scheme
// slots. A master's p:clrMap, or a slide's override (p:clrMapOvr).
struct ColorMap {
  std::array<std::string, 12> targets = {"lt1",     "dk1",     "lt2",     "dk2",     "accent1", "accent2",
                                         "accent3", "accent4", "accent5", "accent6", "hlink",   "folHlink"};
  // The usual dark-slide mapping: bg1 and tx1 (and bg2, tx2) swapped.
  static ColorMap inverted();
};

// A design: one slide master, its layouts and its theme.
struct DesignSpec {
  std::string name = "Office Theme";  // the theme's name
  ColorScheme colors;
  std::string majorFont = "Calibri Light";
  std::string minorFont = "Calibri";
  // The master's own background; a theme reference to the first background
  // fill style in bg1 unless set.
  Background background = Background::themeReference(1001);
  // The theme's three background fill styles (bgFillStyleLst, indexes 1001..1003).
  // Empty: solid phClr, a linear phClr tint-to-shade gradient, a path gradient.
  std::vector<Background> backgroundStyles;
  // A band in accent1 along the master's top edge, so designs tell apart at a glance.
  bool accentBand = true;
  // The master's colour mapping; ColorMap::inverted() makes a dark design.
  ColorMap colorMap;
  std::vector<LayoutSpec> layouts = {
      {"title", "Title Slide", {}}, {"obj", "Title and Content", {}}, {"blank", "Blank", {}}};
  // When not empty: a text box on the master (no placeholder) with this text
  // and no formatting of its own, so that the deck's text defaults set it.
  std::string masterTextBox;
  // The theme's third effect style a shadow over a bevelled edge (as recent
  // Office themes have) instead of no effect.
  bool shadowEffectStyle = false;
};

// A table of text: rows of cells; the first row is the heading row.
struct TableSpec {
  std::vector<std::vector<std::string>> rows;
  // The table names a style of the deck's own (in ppt/tableStyles.xml)
  // whose cells have 2 pt borders and a 1 pt inner grid, instead of the
  // application's default style.
  bool borderedStyle = false;
};

// A clustered column chart with one series; its data lives in an embedded workbook.
struct ChartSpec {
  std::string seriesName = "Sales";
  std::vector<std::string> categories = {"North", "South", "East", "West"};
  std::vector<double> values = {12, 7, 9, 15};
  // A line chart with markers instead of columns.
  bool lines = false;
  int markerSize = 7;  // points, line charts
  int lineWidth = 0;   // the series' line in EMU; 0: the application's
  // A title in this size (hundredths of a point) when not empty.
  std::string title{};
  int titleSize = 2000;
  // The size of the axis and legend text (hundredths of a point); 0: the application's.
  int axisTextSize = 0;
  // Values written on the columns or points, in this size when not 0.
  int dataLabelSize = 0;
  // With the chart's style and colour parts (as Office 2013 and later write).
  bool styleParts = false;
  // A waterfall chart in the newer chart format (cx:chart) instead, with a
  // plain shape for readers that do not know that format.
  bool newFormat = false;
};

// Text in a text box that states no size of its own: it takes the
// presentation's text defaults, at a level from 0 to 8.
struct PlainTextSpec {
  std::string text;
  int level = 0;
  // The run's own typeface (empty: none, the theme's) and face.
  std::string typeface{};
  bool bold = false;
  bool italic = false;
};

// A clickable text on a slide: a link to an address outside the package
// (url), a jump to a slide of the same deck (slide, from 1), or a link that
// plays a custom show of the deck (show, its id; returning: back to this
// slide when the show ends).
struct LinkSpec {
  std::string text;
  std::string url;
  int slide = 0;
  int show = -1;
  bool returning = false;
};

// A custom show: its name and the slides it plays, by number (from 1). Its
// id is its position among the deck's shows (from 0).
struct CustomShowSpec {
  std::string name;
  std::vector<int> slides;
};

// A section of the deck: its name and the slides filed under it, by number
// (from 1); no slides makes an empty section. Once a deck has sections,
// every slide must be in one.
struct SectionSpec {
  std::string name;
  std::vector<int> slides;
};

// A typeface embedded in the deck: the bytes of each face it embeds, by
// style ("regular", "bold", "italic", "boldItalic"), in that order.
struct EmbeddedFontSpec {
  std::string typeface;
  std::vector<std::pair<std::string, std::string>> faces;
};

// The deck's text defaults (p:defaultTextStyle, its first level): how text
// looks where nothing closer to it says.
struct TextLook {
  int size = 1800;  // hundredths of a point
  std::uint32_t colour = 0x000000;
  std::string typeface = "+mn-lt";
  std::string align;  // empty, or "l", "ctr", "r", ...
};

// A video or a sound embedded in a slide, shown as a poster picture. The bytes
// are stored as given (nothing plays them).
struct MediaSpec {
  enum class Kind { Video, Audio };
  Kind kind = Kind::Video;
  std::string bytes;
  std::string extension;

  static MediaSpec video(std::string data = "deckweld video\n", std::string ext = "mp4") {
    return {Kind::Video, std::move(data), std::move(ext)};
  }
  static MediaSpec audio(std::string data = "deckweld sound\n", std::string ext = "m4a") {
    return {Kind::Audio, std::move(data), std::move(ext)};
  }
};

// A review comment on a slide, in the comment format of PowerPoint 97 to 2019:
// authors are listed once for the deck, in the order they first comment.
struct CommentSpec {
  std::string author;
  std::string text;
};

struct SlideSpec {
  int design = 0;         // index returned by addDesign (0 = the default design)
  int layout = 0;         // index into that design's layouts
  std::string title;      // empty: "<deck> slide <n>"
  std::string body;       // empty: "Slide <n> of <count> from <deck>"
  Background background;  // None: follow the master
  std::optional<PictureSpec> picture;
  std::optional<TableSpec> table;
  std::optional<ChartSpec> chart;
  std::string notes;     // empty: no notes page
  int hiddenShapes = 0;  // extra shapes marked hidden
  bool showMasterShapes = true;
  std::optional<ColorMap> colorMap;
  std::vector<LinkSpec> links;
  std::optional<MediaSpec> media;
  std::vector<CommentSpec> comments;
  std::vector<PlainTextSpec> plainTexts{};
  // A rectangle with a drop shadow, glow, soft edge, reflection and a
  // bevelled, extruded 3-D edge.
  bool effectsShape = false;
  // A rectangle that takes its outline and effects from the theme
  // (p:style: the third line style, the third effect style).
  bool themeStyledShape = false;
  // A freeform: one path measured in EMU (no w, h) with a guide of its own,
  // one in its own coordinates (w, h).
  bool freeform = false;
  // An embedded workbook (an OLE object) shown as this picture.
  std::optional<PictureSpec> oleObject{};
  // A shape that moves along this path (fractions of the page, "M 0 0 L 0.25 0 E") on a click.
  std::string motionPath{};
  // A SmartArt list of these items, with the drawing applications render it from.
  std::vector<std::string> diagramItems{};

  // Chainable setters: SlideSpec().onDesign(1).withLayout(2).withNotes("...").
  SlideSpec& onDesign(int index) {
    design = index;
    return *this;
  }
  SlideSpec& withLayout(int index) {
    layout = index;
    return *this;
  }
  SlideSpec& withTitle(std::string text) {
    title = std::move(text);
    return *this;
  }
  SlideSpec& withBody(std::string text) {
    body = std::move(text);
    return *this;
  }
  SlideSpec& withBackground(Background fill) {
    background = std::move(fill);
    return *this;
  }
  SlideSpec& withPicture(PictureSpec p) {
    picture = std::move(p);
    return *this;
  }
  SlideSpec& withTable(TableSpec t) {
    table = std::move(t);
    return *this;
  }
  SlideSpec& withChart(ChartSpec c = {}) {
    chart = std::move(c);
    return *this;
  }
  SlideSpec& withNotes(std::string text) {
    notes = std::move(text);
    return *this;
  }
  SlideSpec& withHiddenShapes(int count) {
    hiddenShapes = count;
    return *this;
  }
  SlideSpec& withoutMasterShapes() {
    showMasterShapes = false;
    return *this;
  }
  SlideSpec& withColorMap(ColorMap map) {
    colorMap = std::move(map);
    return *this;
  }
  SlideSpec& withLink(std::string text, std::string url) {
    links.push_back({std::move(text), std::move(url), 0});
    return *this;
  }
  SlideSpec& withJumpTo(int slideNumber, std::string text = "Go there") {
    links.push_back({std::move(text), "", slideNumber});
    return *this;
  }
  SlideSpec& withShowLink(int showId, bool returning = false, std::string text = "Play the show") {
    links.push_back({std::move(text), "", 0, showId, returning});
    return *this;
  }
  SlideSpec& withMedia(MediaSpec m) {
    media = std::move(m);
    return *this;
  }
  SlideSpec& withComment(std::string author, std::string text) {
    comments.push_back({std::move(author), std::move(text)});
    return *this;
  }
  SlideSpec& withPlainText(std::string text, int level = 0) {
    plainTexts.push_back({std::move(text), level});
    return *this;
  }
  SlideSpec& withEffectsShape() {
    effectsShape = true;
    return *this;
  }
  SlideSpec& withMotionPath(std::string path) {
    motionPath = std::move(path);
    return *this;
  }
  SlideSpec& withDiagram(std::vector<std::string> items = {"Plan", "Build", "Ship"}) {
    diagramItems = std::move(items);
    return *this;
  }
};

struct SlideSize {
  std::int64_t cx = 12192000;  // EMU
  std::int64_t cy = 6858000;
  static SlideSize widescreen() { return {12192000, 6858000}; }
  static SlideSize standard() { return {9144000, 6858000}; }
};

// What the package's main part says it is: a presentation, a show (opens
// playing), a template, or a presentation with a macro project.
enum class DeckKind { Presentation, Show, Template, MacroPresentation };

// One part of a written package: its name (no leading "/") and its bytes.
struct PackagePart {
  std::string name;
  std::string bytes;
};

class DeckBuilder {
 public:
  // The deck starts with one design (index 0) made from DesignSpec's defaults.
  explicit DeckBuilder(std::string deckName);

  const std::string& deckName() const { return deckName_; }
  void setSlideSize(SlideSize size) { size_ = size; }
  void setKind(DeckKind kind) { kind_ = kind; }
  // Writes the package in the Strict vocabulary of ISO/IEC 29500 (the
  // purl.oclc.org namespaces and relationship types) instead of the
  // transitional one.
  void setStrict(bool strict) { strict_ = strict; }
  // The size of level-1 text in the presentation's text defaults (hundredths
  // of a point), when no look is set with setTextDefaults.
  void setDefaultTextSize(int size) { defaultTextSize_ = size; }
  // Replaces the default design.
  void setDefaultDesign(DesignSpec design) { designs_.at(0) = std::move(design); }
  // Adds a design; returns its index for SlideSpec::design.
  int addDesign(DesignSpec design);
  // Adds a slide at the end; returns its number (from 1).
  int addSlide(SlideSpec slide);

  int slideCount() const { return static_cast<int>(slides_.size()); }

  // Slide ids count up from `id` (256 unless set; at most 2147483647 for the
  // last slide).
  void setFirstSlideId(std::uint32_t id) { firstSlideId_ = id; }
  // Adds a custom show; returns its id.
  int addCustomShow(CustomShowSpec show);
  void addSection(SectionSpec section) { sections_.push_back(std::move(section)); }
  void embedFont(EmbeddedFontSpec font) { fonts_.push_back(std::move(font)); }
  void setTextDefaults(TextLook look) { textDefaults_ = std::move(look); }
  // The picture of the first slide that the package carries for file
  // browsers (docProps/thumbnail.<extension>, a package relationship).
  void setThumbnail(PictureSpec picture) { thumbnail_ = std::move(picture); }

  // The package's parts in the order they are stored ([Content_Types].xml first).
  // Fails with std::invalid_argument for a slide naming a missing design or layout.
  std::vector<PackagePart> parts() const;
  // The package as zip bytes.
  std::string bytes() const;
  // Writes the package; the file appears complete or not at all. Fails with
  // std::runtime_error when it cannot be written.
  void save(const std::string& path) const;

 private:
  class Writer;  // writes the parts (DeckBuilder.cpp)

  std::string deckName_;
  SlideSize size_;
  DeckKind kind_ = DeckKind::Presentation;
  bool strict_ = false;
  int defaultTextSize_ = 1800;
  std::vector<DesignSpec> designs_;
  std::vector<SlideSpec> slides_;
  std::uint32_t firstSlideId_ = 256;
  std::vector<CustomShowSpec> shows_;
  std::vector<SectionSpec> sections_;
  std::vector<EmbeddedFontSpec> fonts_;
  std::optional<PictureSpec> thumbnail_;
  std::optional<TextLook> textDefaults_;  // none: size 18, text colour tx1, the theme's minor font
};

// Draws a picture as PNG bytes (or returns its given bytes).
std::string pictureBytes(const PictureSpec& picture);

// Zips parts in the given order with fixed timestamps; an entry named
// "mimetype" (an OpenDocument package's first) is stored uncompressed.
std::string zipParts(const std::vector<PackagePart>& parts);
// Reads every member of a zip file, in stored order. Fails with std::runtime_error.
std::vector<PackagePart> readZip(const std::string& path);
std::vector<PackagePart> readZipBytes(const std::string& bytes);

}  // namespace deckweld::deckbuilder
