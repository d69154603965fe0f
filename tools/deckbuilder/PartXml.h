// Inside the deck builder: the XML text of the package parts. Each function
// returns one part's XML (or a piece of it); the builder checks every part is
// well-formed before it stores it.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tools/deckbuilder/DeckBuilder.h"

namespace deckweld::deckbuilder::detail {

inline constexpr const char* kXmlDeclaration =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
inline constexpr const char* kNsA = "http://schemas.openxmlformats.org/drawingml/2006/main";
inline constexpr const char* kNsR = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr const char* kNsP = "http://schemas.openxmlformats.org/presentationml/2006/main";
inline constexpr const char* kNsC = "http://schemas.openxmlformats.org/drawingml/2006/chart";
inline constexpr const char* kNsDgm = "http://schemas.openxmlformats.org/drawingml/2006/diagram";
inline constexpr const char* kNsDsp = "http://schemas.microsoft.com/office/drawing/2008/diagram";
// The three namespace declarations every PresentationML part opens with.
std::string presentationNamespaces();

// Relationship types, one table.
enum class RelType {
  OfficeDocument,
  CoreProperties,
  ExtendedProperties,
  Thumbnail,
  Slide,
  SlideMaster,
  SlideLayout,
  Theme,
  NotesMaster,
  NotesSlide,
  PresProps,
  ViewProps,
  TableStyles,
  Image,
  Chart,
  Package,
  Hyperlink,
  Video,
  Audio,
  Media,
  Comments,
  CommentAuthors,
  VbaProject,
  Font,
  DiagramData,
  DiagramLayout,
  DiagramQuickStyle,
  DiagramColors,
  DiagramDrawing,
  ChartStyle,
  ChartColors,
  ChartEx
};
std::string relTypeUri(RelType type);

// The relationships of one part; ids are rId1, rId2, ... in the order added.
class Relationships {
 public:
  std::string add(RelType type, const std::string& target);
  // A relationship to an address outside the package (TargetMode="External").
  std::string addExternal(RelType type, const std::string& target);
  bool empty() const { return entries_.empty(); }
  std::string xml() const;

 private:
  struct Entry {
    std::string id, type, target;
    bool external = false;
  };
  std::vector<Entry> entries_;
};

// Gives the relationship id through which the part being written reaches a picture.
using PictureLink = std::function<std::string(const PictureSpec&)>;

std::string escapeXml(const std::string& text);
std::string hexColour(std::uint32_t rgb);
std::string colourXml(const Colour& colour);
// One DrawingML fill element (solidFill, gradFill, pattFill, blipFill).
std::string fillXml(const Background& fill, const PictureLink& link);
// The p:bg element for a slide, layout or master; empty for Kind::None.
std::string backgroundXml(const Background& background, const PictureLink& link);
// Paragraphs of text, one a:p per line.
std::string paragraphsXml(const std::string& text, const std::string& runProperties = "");

std::string themeXml(const DesignSpec& design, const PictureLink& link);

// The presentation's lists beyond its slides and masters (PresentationLists.cpp).
// p:custShowLst over the slides' relationship ids (by slide number - 1).
std::string customShowsXml(const std::vector<CustomShowSpec>& shows,
                           const std::vector<std::string>& slideRelIds);
// The p:extLst that files the slides (by their ids, slide number - 1) into sections.
std::string sectionsXml(const std::vector<SectionSpec>& sections, const std::vector<std::uint32_t>& slideIds);
// p:defaultTextStyle; without a look, the builder's usual one with level-1
// text of plainSize (hundredths of a point).
std::string textDefaultsXml(const std::optional<TextLook>& look, int plainSize);
std::string chartXml(const ChartSpec& chart, const std::string& workbookRelId);
// A minimal spreadsheet package holding the chart's data.
std::string workbookBytes(const ChartSpec& chart);
// A chart's style and colour parts (the Office 2013 chart styles): text
// sizes and line widths the style applies, in points and EMU.
std::string chartStyleXml();
std::string chartColorsXml();
// A waterfall chart in the newer chart format (cx:chartSpace) over the
// workbook `workbookRelId`: a title and an axis with text sizes of their own,
// the series drawn with a 1.5 pt line.
std::string chartExXml(const std::string& workbookRelId);

// Where a shape stands on its slide (EMU).
struct ShapeFrame {
  std::int64_t x, y, cx, cy;
};
// A text box whose text states no size (SlideSpec::plainTexts).
std::string plainTextShape(int id, const ShapeFrame& frame, const PlainTextSpec& text);
// A rectangle with every kind of effect that has a size (SlideSpec::effectsShape).
std::string effectsShapeXml(int id, const ShapeFrame& frame);
// A rectangle whose outline and effects are the theme's (p:style).
std::string themeStyledShapeXml(int id, const ShapeFrame& frame);
// A freeform (a:custGeom) in `frame`: a path without w and h whose points are
// EMU within the frame and whose corner is a guide (val, EMU), and a path
// with w and h in its own coordinates.
std::string freeformShapeXml(int id, const ShapeFrame& frame);
// A small circle, and the slide timing that moves it along `path` on a click.
std::string movingShapeXml(int id, const ShapeFrame& frame);
std::string motionTimingXml(int shapeId, const std::string& path);

// The parts of a SmartArt list: its data (naming the drawing by the slide's
// relationship `drawingRelId`), layout, style and colours, and the drawing
// of its boxes in a frame of cx x cy EMU.
std::string diagramDataXml(const std::vector<std::string>& items, const std::string& drawingRelId);
std::string diagramLayoutXml();
std::string diagramStyleXml();
std::string diagramColoursXml();
std::string diagramDrawingXml(const std::vector<std::string>& items, std::int64_t cx, std::int64_t cy);

}  // namespace deckweld::deckbuilder::detail
