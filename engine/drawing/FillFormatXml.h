// Fills as DrawingML writes them (a:noFill, a:solidFill, a:gradFill,
// a:pattFill, a:blipFill, a:grpFill) read as the automation fill format sees
// them (type, visibility, fore and back colour, transparency, pattern and
// texture numbers), changed the way the fill format's members change them,
// and slide backgrounds (p:bg with p:bgPr or p:bgRef) resolved to the fill
// they show.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <vector>

#include "engine/drawing/Colors.h"
#include "platform/Automation.h"

namespace deckweld::drawing {

// The image a relationship id of the part holding a fill names (empty when
// there is none), and the adding of an image to that part (returns the new
// relationship id). The presentation engine gives these for the part.
using ImageLookup = std::function<std::vector<std::uint8_t>(const std::string& relId)>;
using ImageAdder =
    std::function<std::string(const std::vector<std::uint8_t>& bytes, const std::string& extension)>;

enum class FillKind { None, NoFill, Solid, Gradient, Pattern, Picture, Texture, Group };

// The fill element among the children of `owner` (p:bgPr, p:spPr, ...), or empty.
pugi::xml_node fillElement(const pugi::xml_node& owner);
FillKind fillKind(const pugi::xml_node& fill);

// What the automation fill format reports about a fill.
struct FillReading {
  int visible = automation::msoTrue;
  // msoFillSolid 1, msoFillPatterned 2, msoFillGradient 3, msoFillTextured 4,
  // msoFillPicture 6; a missing, empty or group fill reports msoFillMixed (-2).
  int type = automation::msoFillMixed;
  automation::ColorValue fore;
  automation::ColorValue back;
  double transparency = 0;                       // 0 opaque .. 1 clear
  int textureType = automation::msoFillMixed;    // 1 preset, 2 user-defined, -2 not a texture
  int presetTexture = automation::msoFillMixed;  // 1..24, -2 when not a preset texture
  int pattern = automation::msoFillMixed;        // 1..54, -2 when not a pattern
};

// Reads the fill among the children of `owner`. Fore colour: the solid colour,
// the first gradient stop, the pattern foreground; back colour: the last
// gradient stop, the pattern background; white where a fill has none.
FillReading readFill(const pugi::xml_node& owner, const ColorContext& context, const ImageLookup& images);

// The members of the fill format that change a fill, applied to the fill among
// the children of `owner` (the fill element is replaced in place, or put first
// when there is none). Colours are written in explicit form.
class FillEditor {
 public:
  FillEditor(pugi::xml_node owner, ColorContext context, ImageAdder addImage);

  // 0 replaces the fill by a:noFill; non-zero makes an invisible fill a white solid fill.
  void setVisible(int value);
  void setForeColor(const automation::ColorValue& color);
  void setBackColor(const automation::ColorValue& color);
  // 0 (opaque) .. 1 (clear); invalid argument (5) outside.
  void setTransparency(double value);
  // A solid fill of the fore colour.
  void solid();
  // Pattern 1..54 with the fore and back colours; invalid argument (5) otherwise.
  void patterned(int pattern);
  // Preset texture 1..24, tiled; invalid argument (5) otherwise.
  void presetTextured(int presetTexture);
  // The picture in `pictureFile`, stretched over the area; file not found (53)
  // when it cannot be read, invalid argument (5) when it is no picture.
  void userPicture(const std::string& pictureFile);

 private:
  pugi::xml_node replaceFill(const char* name);
  std::string foreElementXml() const;
  std::string backElementXml() const;

  pugi::xml_node owner_;
  ColorContext context_;
  ImageAdder addImage_;
};

// A background's fill, resolved: `owner` is a p:bgPr holding the fill the
// background shows (its own p:bgPr copied, or for p:bgRef the theme's fill
// style it names), `context` resolves its colours (for p:bgRef, phClr stands
// for the reference's colour), `fromTheme` tells whether relationship ids in
// it belong to the theme part rather than to the part holding p:bg.
struct ResolvedBackground {
  std::unique_ptr<pugi::xml_document> document;
  pugi::xml_node owner;
  ColorContext context;
  bool fromTheme = false;
};

// `bg` is a p:bg element; `theme` the theme part's document or root (for its
// a:fmtScheme). bgRef idx 1001 and up names bgFillStyleLst, 1..999
// fillStyleLst, 0 and 1000 no fill. A p:bg with neither form resolves to no fill.
ResolvedBackground resolveBackground(const pugi::xml_node& bg, const pugi::xml_node& theme,
                                     const ColorContext& context);

// The p:bg a slide needs to show `bg` (resolved as above) without its layout,
// master or theme: `<p:bg><p:bgPr>fill<a:effectLst/></p:bgPr></p:bg>` with every
// colour explicit and every image relationship id passed through `reembed`
// (which gives the id of the same image in the slide's part).
std::string explicitBackgroundXml(const pugi::xml_node& bg, const pugi::xml_node& theme,
                                  const ColorContext& context,
                                  const std::function<std::string(const std::string& relId)>& reembed);

// Replaces every colour element under `node` by its explicit form.
void makeColorsExplicit(pugi::xml_node node, const ColorContext& context);

// The extension ("png", "jpeg", "gif", "bmp", "tiff") of image bytes, from their
// signature; empty when they are none of these.
std::string imageExtension(const std::vector<std::uint8_t>& bytes);

}  // namespace deckweld::drawing
