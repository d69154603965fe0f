// DrawingML colours: a theme's colour scheme, a master's colour map with the
// override of a layout or slide, and the resolution of any colour element with
// its transforms (tint, shade, luminance, saturation, hue, alpha, ...) to RGBA.
// Also the explicit form of a colour, in which a colour read in one
// presentation is carried into another without changing what it shows.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>

#include "platform/Automation.h"

namespace deckweld::drawing {

// A colour as shown: sRGB components and alpha, each 0..1.
struct Rgba {
  double r = 0;
  double g = 0;
  double b = 0;
  double a = 1;
};

// 0xRRGGBB of a colour, each component rounded to 0..255.
std::uint32_t rgbOf(const Rgba& color);
Rgba rgbaFromRgb(std::uint32_t rgb, double alpha = 1.0);
// Alpha as 0..255.
int alpha255(const Rgba& color);

// The twelve colours of a theme's colour scheme (a:clrScheme), in the order of
// the scheme.
enum class SchemeSlot {
  Dk1,
  Lt1,
  Dk2,
  Lt2,
  Accent1,
  Accent2,
  Accent3,
  Accent4,
  Accent5,
  Accent6,
  Hlink,
  FolHlink
};
constexpr int kSchemeSlotCount = 12;

std::optional<SchemeSlot> schemeSlotFromName(std::string_view name);
std::string_view schemeSlotName(SchemeSlot slot);

class ThemeColors {
 public:
  // Office's default scheme until a theme says otherwise.
  ThemeColors();
  // Reads a:clrScheme (or a theme part's root: the scheme is looked up inside);
  // slots the scheme does not give keep the defaults.
  static ThemeColors fromXml(const pugi::xml_node& schemeOrTheme);

  const Rgba& color(SchemeSlot slot) const { return colors_[static_cast<std::size_t>(slot)]; }
  void setColor(SchemeSlot slot, const Rgba& color) { colors_[static_cast<std::size_t>(slot)] = color; }

 private:
  std::array<Rgba, kSchemeSlotCount> colors_;
};

// The colour map of a master (p:clrMap), possibly overridden by a layout or
// slide (p:clrMapOvr/a:overrideClrMapping): which scheme slot each of bg1, tx1,
// bg2, tx2, accent1-6, hlink and folHlink shows.
class ColorMap {
 public:
  // The usual mapping: bg1 = lt1, tx1 = dk1, bg2 = lt2, tx2 = dk2, the rest as named.
  ColorMap();
  // Reads the attributes of p:clrMap or a:overrideClrMapping; missing or
  // unknown attributes keep the usual mapping.
  static ColorMap fromXml(const pugi::xml_node& map);
  // This map with a p:clrMapOvr applied: an a:overrideClrMapping replaces it,
  // a:masterClrMapping (or no override) keeps it.
  ColorMap withOverride(const pugi::xml_node& clrMapOvr) const;

  // The slot shown for a mapped name (bg1, tx1, ...); names that are slots
  // themselves (dk1, lt1, accent1, ...) map to themselves for dk/lt names.
  std::optional<SchemeSlot> slotFor(std::string_view schemeName) const;
  bool operator==(const ColorMap& other) const { return slots_ == other.slots_; }

 private:
  std::array<SchemeSlot, kSchemeSlotCount> slots_;  // bg1 tx1 bg2 tx2 accent1-6 hlink folHlink
};

// Everything a colour element needs to be resolved where it is shown.
struct ColorContext {
  ThemeColors theme;
  ColorMap map;
  // The colour that schemeClr val="phClr" stands for (the colour of the style
  // reference using the theme's fill style); black when none is given.
  std::optional<Rgba> placeholder;
};

// Whether a node is one of the colour elements (srgbClr, schemeClr, sysClr,
// scrgbClr, hslClr, prstClr).
bool isColorElement(const pugi::xml_node& node);
// The first colour element among a node's children, or an empty handle.
pugi::xml_node colorChild(const pugi::xml_node& parent);

// Resolves a colour element with all its transforms. An empty handle or an
// unknown element resolves to opaque black.
Rgba resolveColor(const pugi::xml_node& colorElement, const ColorContext& context);
// Applies the transforms that are the children of `colorElement`, in order, to `base`.
Rgba applyTransforms(const Rgba& base, const pugi::xml_node& colorElement);

// sRGB <-> linear light, per component.
double toLinear(double srgb);
double toSrgb(double linear);

// A colour element in explicit form: srgbClr, scrgbClr, hslClr, prstClr and
// sysClr elements are kept as written (with their transforms); a theme colour
// becomes the srgbClr it showed, with an alpha element when it is not opaque.
std::string explicitColorXml(const pugi::xml_node& colorElement, const ColorContext& context);
// An a:srgbClr element for a colour (alpha written when below 100 %).
std::string srgbColorXml(const Rgba& color);

// The value a fill reports as its fore or back colour.
automation::ColorValue colorValueOf(const pugi::xml_node& colorElement, const ColorContext& context);

// Replaces the colour element child of `parent` (or adds one when it has none)
// by the element written in `elementXml`. A value whose element is empty is
// written as the srgbClr of its rgb. Returns the new element.
pugi::xml_node writeColorChild(pugi::xml_node parent, const automation::ColorValue& color);
pugi::xml_node writeColorChild(pugi::xml_node parent, const std::string& elementXml);

// A colour with its alpha set (any alpha, alphaMod and alphaOff of the element
// removed first); `alpha` 1 writes no alpha element.
void setColorAlpha(pugi::xml_node colorElement, double alpha);

// Preset colour names (ST_PresetColorVal) and system colour names with their
// usual values; empty when unknown.
std::optional<std::uint32_t> presetColor(std::string_view name);
std::optional<std::uint32_t> systemColor(std::string_view name);

}  // namespace deckweld::drawing
