/*
 * Turns DrawingML colour elements into Rgba values with sRGB components and alpha in 0..1.
 * `baseColor` picks the starting colour from one of six element kinds, mapping scheme names
 * through `ColorMap` onto `ThemeColors` slots. `applyOne` then applies each child transform in
 * document order on a `Working` state that keeps HSL across consecutive HSL transforms. The file
 * also builds theme colours and colour maps from XML and converts between sRGB and linear light.
 * It writes colours back as XML: a resolved srgbClr with an optional alpha, or a copy of the
 * element renamed to the a: prefix.
 */
#include "engine/drawing/Colors.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "engine/drawing/DrawingValues.h"
#include "engine/package/Xml.h"
#include "engine/package/XmlWalk.h"

namespace deckweld::drawing {

using engine::attributeNamed;
using engine::childNamed;
using engine::forEachElement;
using engine::localName;
using engine::rootElement;

namespace {

// The index of each name is its `SchemeSlot` value, which both `schemeSlotFromName` and
// `schemeSlotName` rely on.
constexpr std::string_view kSlotNames[kSchemeSlotCount] = {"dk1",     "lt1",     "dk2",     "lt2",
                                                           "accent1", "accent2", "accent3", "accent4",
                                                           "accent5", "accent6", "hlink",   "folHlink"};

// The names a colour map maps, in the order ColorMap keeps them.
constexpr std::string_view kMappedNames[kSchemeSlotCount] = {"bg1",     "tx1",     "bg2",     "tx2",
                                                             "accent1", "accent2", "accent3", "accent4",
                                                             "accent5", "accent6", "hlink",   "folHlink"};

// The six element kinds `isColorElement` accepts, matched by local name.
constexpr std::string_view kColorElements[] = {"srgbClr",  "schemeClr", "sysClr",
                                               "scrgbClr", "hslClr",    "prstClr"};

double clamp01(double v) { return std::clamp(v, 0.0, 1.0); }

// Saturation and lightness run from 0 to 1.
struct Hsl {
  double h = 0;  // degrees 0..360
  double s = 0;
  double l = 0;
};

// For pure red (1, 0, 0) this gives l = 0.5, delta = 1, s = 1 and h = 0. A grey returns hue and
// saturation 0, which is why `Working` keeps the HSL form.
Hsl toHsl(const Rgba& c) {
  const double maxC = std::max({c.r, c.g, c.b});
  const double minC = std::min({c.r, c.g, c.b});
  Hsl out;
  out.l = (maxC + minC) / 2.0;
  const double delta = maxC - minC;
  if (delta <= 1e-12) return out;
  out.s = out.l <= 0.5 ? delta / (maxC + minC) : delta / (2.0 - maxC - minC);
  double h = 0;
  if (maxC == c.r)
    h = (c.g - c.b) / delta;
  else if (maxC == c.g)
    h = 2.0 + (c.b - c.r) / delta;
  else
    h = 4.0 + (c.r - c.g) / delta;
  h *= 60.0;
  if (h < 0) h += 360.0;
  out.h = h;
  return out;
}

// t arrives within [-1/3, 4/3] and is wrapped once into [0, 1].
double hueComponent(double p, double q, double t) {
  if (t < 0) t += 1;
  if (t > 1) t -= 1;
  if (t < 1.0 / 6.0) return p + (q - p) * 6.0 * t;
  if (t < 0.5) return q;
  if (t < 2.0 / 3.0) return p + (q - p) * (2.0 / 3.0 - t) * 6.0;
  return p;
}

// Saturation 0 gives a grey at the lightness. For h = 120, s = 1, l = 0.5: q = 1 and p = 0, green
// gets t = 1/3 and so q = 1, while red (t = 2/3) and blue (t = 0) both get p = 0, which is pure
// green.
void fromHsl(const Hsl& hsl, Rgba& c) {
  if (hsl.s <= 0) {
    c.r = c.g = c.b = hsl.l;
    return;
  }
  const double q = hsl.l < 0.5 ? hsl.l * (1 + hsl.s) : hsl.l + hsl.s - hsl.l * hsl.s;
  const double p = 2 * hsl.l - q;
  const double h = hsl.h / 360.0;
  c.r = hueComponent(p, q, h + 1.0 / 3.0);
  c.g = hueComponent(p, q, h);
  c.b = hueComponent(p, q, h - 1.0 / 3.0);
}

// For example, -30 becomes 330 and 720 becomes 0.
double wrapHue(double degrees) {
  double h = std::fmod(degrees, 360.0);
  if (h < 0) h += 360.0;
  return h;
}

// Angles are written in 60000ths of a degree.
double angleDegrees(const pugi::xml_node& node) {
  return static_cast<double>(integerAttribute(node, "val", 0)) / 60000.0;
}

// A colour being transformed. Its HSL form is kept while HSL transforms follow
// one another, so that a hue survives a luminance of 0 or 1 (an hslClr with
// lum 0 and then a lum transform shows its hue again).
struct Working {
  Rgba c;
  std::optional<Hsl> hsl;
};

template <typename F>
void inHsl(Working& w, F change) {
  // Starts from the kept HSL when the previous transform was an HSL one. For example, an hslClr
  // with hue 120 and lum 0 is black. A following lum of 50 % then yields green, where toHsl(black)
  // would have given grey.
  Hsl hsl = w.hsl ? *w.hsl : toHsl(w.c);
  change(hsl);
  hsl.s = clamp01(hsl.s);
  hsl.l = clamp01(hsl.l);
  hsl.h = wrapHue(hsl.h);
  fromHsl(hsl, w.c);
  w.hsl = hsl;
}

template <typename F>
void inLinear(Rgba& c, F change) {
  // Components are converted to linear light, changed, clamped and converted back to sRGB, so
  // offsets and products act on linear values.
  double r = toLinear(c.r), g = toLinear(c.g), b = toLinear(c.b);
  change(r, g, b);
  c.r = toSrgb(clamp01(r));
  c.g = toSrgb(clamp01(g));
  c.b = toSrgb(clamp01(b));
}

void applyOne(Working& w, const pugi::xml_node& t) {
  const std::string_view name = localName(t);
  // val is read as a percentage fraction for every transform, and an absent val reads as 0.
  const double v = percentageAttribute(t, "val", 0.0);
  Rgba& c = w.c;
  const bool hslTransform = name == "comp" || name == "hue" || name == "hueOff" || name == "hueMod" ||
                            name == "sat" || name == "satOff" || name == "satMod" || name == "lum" ||
                            name == "lumOff" || name == "lumMod";
  const bool alphaTransform = name == "alpha" || name == "alphaMod" || name == "alphaOff";
  // A transform that changes RGB outside HSL makes the kept HSL stale, so it is dropped. Alpha
  // transforms leave colour alone, so the HSL survives them.
  if (!hslTransform && !alphaTransform) w.hsl.reset();
  if (name == "alpha")
    c.a = clamp01(v);
  else if (name == "alphaMod")
    c.a = clamp01(c.a * v);
  else if (name == "alphaOff")
    c.a = clamp01(c.a + v);
  // Tint and shade mix with white and black in linear light, as office
  // applications render them (00FF00 at a 50 % tint shows BCFFBC).
  else if (name == "tint")
    inLinear(c, [v](double& r, double& g, double& b) {
      r = 1 - (1 - r) * v;
      g = 1 - (1 - g) * v;
      b = 1 - (1 - b) * v;
    });
  else if (name == "shade")
    inLinear(c, [v](double& r, double& g, double& b) {
      // Shade scales linear light. A channel of 1.0 at val 50 % becomes linear 0.5, which is sRGB
      // 0.735, or BC.
      r *= v;
      g *= v;
      b *= v;
    });
  else if (name == "comp")
    inHsl(w, [](Hsl& h) { h.h += 180.0; });
  else if (name == "inv") {
    c.r = 1 - c.r;
    c.g = 1 - c.g;
    c.b = 1 - c.b;
  } else if (name == "gray")
    inLinear(c, [](double& r, double& g, double& b) {
      // The weights are the Rec. 709 luminance weights, applied to linear components.
      const double y = 0.2126 * r + 0.7152 * g + 0.0722 * b;
      r = g = b = y;
    });
  else if (name == "gamma") {
    // gamma treats the current components as linear and encodes them to sRGB, and invGamma does
    // the reverse.
    c.r = toSrgb(clamp01(c.r));
    c.g = toSrgb(clamp01(c.g));
    c.b = toSrgb(clamp01(c.b));
  } else if (name == "invGamma") {
    c.r = toLinear(clamp01(c.r));
    c.g = toLinear(clamp01(c.g));
    c.b = toLinear(clamp01(c.b));
  } else if (name == "hue")
    inHsl(w, [&t](Hsl& h) { h.h = angleDegrees(t); });
  else if (name == "hueOff")
    inHsl(w, [&t](Hsl& h) { h.h += angleDegrees(t); });
  else if (name == "hueMod")
    inHsl(w, [v](Hsl& h) { h.h *= v; });
  else if (name == "sat")
    inHsl(w, [v](Hsl& h) { h.s = v; });
  else if (name == "satOff")
    inHsl(w, [v](Hsl& h) { h.s += v; });
  else if (name == "satMod")
    inHsl(w, [v](Hsl& h) { h.s *= v; });
  else if (name == "lum")
    inHsl(w, [v](Hsl& h) { h.l = v; });
  else if (name == "lumOff")
    inHsl(w, [v](Hsl& h) { h.l += v; });
  else if (name == "lumMod")
    inHsl(w, [v](Hsl& h) { h.l *= v; });
  // Component transforms work on linear light components.
  else if (name == "red")
    inLinear(c, [v](double& r, double&, double&) { r = v; });
  else if (name == "redOff")
    inLinear(c, [v](double& r, double&, double&) { r += v; });
  else if (name == "redMod")
    inLinear(c, [v](double& r, double&, double&) { r *= v; });
  else if (name == "green")
    inLinear(c, [v](double&, double& g, double&) { g = v; });
  else if (name == "greenOff")
    inLinear(c, [v](double&, double& g, double&) { g += v; });
  else if (name == "greenMod")
    inLinear(c, [v](double&, double& g, double&) { g *= v; });
  else if (name == "blue")
    inLinear(c, [v](double&, double&, double& b) { b = v; });
  else if (name == "blueOff")
    inLinear(c, [v](double&, double&, double& b) { b += v; });
  else if (name == "blueMod")
    inLinear(c, [v](double&, double&, double& b) { b *= v; });
  // Anything else (an extension element) changes nothing.
  c.r = clamp01(c.r);
  c.g = clamp01(c.g);
  c.b = clamp01(c.b);
}

Working baseColor(const pugi::xml_node& e, const ColorContext& context) {
  const std::string_view name = localName(e);
  if (name == "srgbClr") {
    // An unparseable val falls back to 0x000000, which is black.
    return {rgbaFromRgb(parseHexColor(attributeNamed(e, "val").value()).value_or(0)), std::nullopt};
  }
  if (name == "schemeClr") {
    const std::string_view val = attributeNamed(e, "val").value();
    // phClr takes the context's placeholder colour, or Rgba{} when the context has none. A name
    // the map cannot place yields a default `Working`.
    if (val == "phClr") return {context.placeholder.value_or(Rgba{}), std::nullopt};
    if (auto slot = context.map.slotFor(val)) return {context.theme.color(*slot), std::nullopt};
    return {};
  }
  if (name == "sysClr") {
    // lastClr, when it parses, wins over the system colour name.
    if (auto last = parseHexColor(attributeNamed(e, "lastClr").value()))
      return {rgbaFromRgb(*last), std::nullopt};
    return {rgbaFromRgb(systemColor(attributeNamed(e, "val").value()).value_or(0)), std::nullopt};
  }
  if (name == "prstClr") {
    return {rgbaFromRgb(presetColor(attributeNamed(e, "val").value()).value_or(0)), std::nullopt};
  }
  if (name == "scrgbClr") {
    Working w;
    // scrgbClr components are linear, so they are converted to sRGB.
    w.c.r = toSrgb(clamp01(percentageAttribute(e, "r", 0)));
    w.c.g = toSrgb(clamp01(percentageAttribute(e, "g", 0)));
    w.c.b = toSrgb(clamp01(percentageAttribute(e, "b", 0)));
    return w;
  }
  if (name == "hslClr") {
    Hsl hsl;
    hsl.h = wrapHue(static_cast<double>(integerAttribute(e, "hue", 0)) / 60000.0);
    hsl.s = clamp01(percentageAttribute(e, "sat", 0));
    hsl.l = clamp01(percentageAttribute(e, "lum", 0));
    Working w;
    fromHsl(hsl, w.c);
    // The HSL is kept, so the hue of an hslClr with lum 0 or 1 survives later lum transforms.
    w.hsl = hsl;
    return w;
  }
  return {};
}

// Renames an element tree to the "a:" prefix so that it reads the same in any
// part that declares DrawingML under its usual prefix.
void usePrefixA(pugi::xml_node node) {
  forEachElement(node, [](pugi::xml_node element) {
    element.set_name(("a:" + std::string(localName(element))).c_str());
  });
}

std::string serialized(const pugi::xml_node& node) {
  std::ostringstream out;
  // format_raw writes the element with no indentation or line breaks.
  node.print(out, "", pugi::format_raw);
  return out.str();
}

}  // namespace

std::uint32_t rgbOf(const Rgba& color) {
  // Packs 0xRRGGBB. For example, (1, 0.5, 0) gives 255, lround(127.5) = 128 and 0, so 0xFF8000.
  auto channel = [](double v) { return static_cast<std::uint32_t>(std::lround(clamp01(v) * 255.0)); };
  return (channel(color.r) << 16) | (channel(color.g) << 8) | channel(color.b);
}

Rgba rgbaFromRgb(std::uint32_t rgb, double alpha) {
  Rgba c;
  c.r = static_cast<double>((rgb >> 16) & 0xFF) / 255.0;
  c.g = static_cast<double>((rgb >> 8) & 0xFF) / 255.0;
  c.b = static_cast<double>(rgb & 0xFF) / 255.0;
  c.a = alpha;
  return c;
}

int alpha255(const Rgba& color) { return static_cast<int>(std::lround(clamp01(color.a) * 255.0)); }

// The standard sRGB transfer curve: 0.5 in sRGB is about 0.214 in linear light. `toSrgb` is its
// inverse.
double toLinear(double srgb) {
  return srgb <= 0.04045 ? srgb / 12.92 : std::pow((srgb + 0.055) / 1.055, 2.4);
}

double toSrgb(double linear) {
  return linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1.0 / 2.4) - 0.055;
}

std::optional<SchemeSlot> schemeSlotFromName(std::string_view name) {
  for (int i = 0; i < kSchemeSlotCount; ++i) {
    if (kSlotNames[i] == name) return static_cast<SchemeSlot>(i);
  }
  return std::nullopt;
}

std::string_view schemeSlotName(SchemeSlot slot) { return kSlotNames[static_cast<std::size_t>(slot)]; }

// Gives every slot a value, so a scheme that names only some slots leaves the rest at these
// defaults.
ThemeColors::ThemeColors() {
  // The colours of the default Office theme.
  constexpr std::uint32_t kDefaults[kSchemeSlotCount] = {0x000000, 0xFFFFFF, 0x44546A, 0xE7E6E6,
                                                         0x4472C4, 0xED7D31, 0xA5A5A5, 0xFFC000,
                                                         0x5B9BD5, 0x70AD47, 0x0563C1, 0x954F72};
  for (int i = 0; i < kSchemeSlotCount; ++i) colors_[static_cast<std::size_t>(i)] = rgbaFromRgb(kDefaults[i]);
}

ThemeColors ThemeColors::fromXml(const pugi::xml_node& schemeOrTheme) {
  ThemeColors theme;
  pugi::xml_node scheme = schemeOrTheme;
  // Takes a:clrScheme directly. Otherwise it looks for clrScheme under themeElements, either as
  // the root element returned by `rootElement` or as its child.
  if (localName(scheme) != "clrScheme") {
    scheme = pugi::xml_node();
    // A theme part: a:theme/a:themeElements/a:clrScheme (or a document holding it).
    const pugi::xml_node root = rootElement(schemeOrTheme);
    if (localName(root) == "themeElements")
      scheme = childNamed(root, "clrScheme");
    else
      scheme = childNamed(childNamed(root, "themeElements"), "clrScheme");
  }
  if (!scheme) return theme;
  const ColorContext plain;  // scheme colours are srgbClr or sysClr; nothing to map
  // Children that are not scheme slot names, or that hold no colour element, are skipped.
  for (pugi::xml_node entry = scheme.first_child(); entry; entry = entry.next_sibling()) {
    if (entry.type() != pugi::node_element) continue;
    const auto slot = schemeSlotFromName(localName(entry));
    const pugi::xml_node color = colorChild(entry);
    if (slot && color) theme.setColor(*slot, resolveColor(color, plain));
  }
  return theme;
}

ColorMap::ColorMap() {
  // The default map sends bg1 to lt1, tx1 to dk1, bg2 to lt2 and tx2 to dk2, and every other name
  // to the slot of the same name.
  slots_ = {SchemeSlot::Lt1,     SchemeSlot::Dk1,     SchemeSlot::Lt2,     SchemeSlot::Dk2,
            SchemeSlot::Accent1, SchemeSlot::Accent2, SchemeSlot::Accent3, SchemeSlot::Accent4,
            SchemeSlot::Accent5, SchemeSlot::Accent6, SchemeSlot::Hlink,   SchemeSlot::FolHlink};
}

// Starts from the default map, so absent attributes or unknown slot names keep the default
// mapping.
ColorMap ColorMap::fromXml(const pugi::xml_node& map) {
  ColorMap out;
  for (int i = 0; i < kSchemeSlotCount; ++i) {
    const pugi::xml_attribute attr = attributeNamed(map, kMappedNames[i]);
    if (!attr) continue;
    if (auto slot = schemeSlotFromName(attr.value())) out.slots_[static_cast<std::size_t>(i)] = *slot;
  }
  return out;
}

ColorMap ColorMap::withOverride(const pugi::xml_node& clrMapOvr) const {
  // Without a:overrideClrMapping (for example a:masterClrMapping) the map is unchanged. An
  // override is read from the defaults, not merged into this map.
  const pugi::xml_node over = childNamed(clrMapOvr, "overrideClrMapping");
  if (!over) return *this;
  return fromXml(over);
}

// Mapped names such as bg1 go through the map. Direct slot names such as dk1 are used as they are.
std::optional<SchemeSlot> ColorMap::slotFor(std::string_view schemeName) const {
  for (int i = 0; i < kSchemeSlotCount; ++i) {
    if (kMappedNames[i] == schemeName) return slots_[static_cast<std::size_t>(i)];
  }
  return schemeSlotFromName(schemeName);
}

bool isColorElement(const pugi::xml_node& node) {
  if (node.type() != pugi::node_element) return false;
  const std::string_view name = localName(node);
  return std::find(std::begin(kColorElements), std::end(kColorElements), name) != std::end(kColorElements);
}

// Returns the first element child that is a colour element, or a null node.
pugi::xml_node colorChild(const pugi::xml_node& parent) {
  for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
    if (isColorElement(child)) return child;
  }
  return {};
}

Rgba resolveColor(const pugi::xml_node& colorElement, const ColorContext& context) {
  // A node that is not a colour element yields Rgba{}. Non-element children such as text or
  // comments are skipped in the transform loop.
  if (!isColorElement(colorElement)) return Rgba{};
  Working w = baseColor(colorElement, context);
  for (pugi::xml_node t = colorElement.first_child(); t; t = t.next_sibling()) {
    if (t.type() == pugi::node_element) applyOne(w, t);
  }
  return w.c;
}

// Applies an element's transforms to a colour given by the caller, starting with no kept HSL.
Rgba applyTransforms(const Rgba& base, const pugi::xml_node& colorElement) {
  Working w{base, std::nullopt};
  for (pugi::xml_node t = colorElement.first_child(); t; t = t.next_sibling()) {
    if (t.type() == pugi::node_element) applyOne(w, t);
  }
  return w.c;
}

std::string srgbColorXml(const Rgba& color) {
  char hex[8];
  // Eight bytes hold the six hex digits and the terminator, since `rgbOf` is at most 0xFFFFFF.
  std::snprintf(hex, sizeof hex, "%06X", rgbOf(color));
  std::string xml = "<a:srgbClr val=\"";
  xml += hex;
  // For example, red at alpha 0.5 gives val 50000 and so <a:srgbClr val="FF0000"><a:alpha
  // val="50000"/></a:srgbClr>. An opaque colour gets no alpha child.
  const long alpha = std::lround(clamp01(color.a) * 100000.0);
  if (alpha < 100000) {
    xml += "\"><a:alpha val=\"" + std::to_string(alpha) + "\"/></a:srgbClr>";
  } else {
    xml += "\"/>";
  }
  return xml;
}

std::string explicitColorXml(const pugi::xml_node& colorElement, const ColorContext& context) {
  if (!isColorElement(colorElement)) return srgbColorXml(Rgba{});
  // A scheme colour is flattened to the srgbClr it resolves to in this context, transforms and
  // alpha included. Other kinds are copied with their transforms and renamed to the a: prefix.
  if (localName(colorElement) == "schemeClr") return srgbColorXml(resolveColor(colorElement, context));
  pugi::xml_document copy;
  usePrefixA(copy.append_copy(colorElement));
  return serialized(copy.first_child());
}

automation::ColorValue colorValueOf(const pugi::xml_node& colorElement, const ColorContext& context) {
  // Carries both the resolved RGB and the XML that reproduces the colour.
  automation::ColorValue value;
  value.rgb = rgbOf(resolveColor(colorElement, context));
  value.element = explicitColorXml(colorElement, context);
  return value;
}

pugi::xml_node writeColorChild(pugi::xml_node parent, const std::string& elementXml) {
  pugi::xml_document fragment;
  // Text that does not parse, or whose root is not a colour element, is replaced by the srgbClr of
  // Rgba{}.
  if (!fragment.load_string(elementXml.c_str()) || !isColorElement(fragment.document_element())) {
    fragment.reset();
    fragment.load_string(srgbColorXml(Rgba{}).c_str());
  }
  const pugi::xml_node old = colorChild(parent);
  // A new colour takes the old one's place among the siblings. With no old colour it becomes the
  // first child.
  pugi::xml_node added = old ? parent.insert_copy_before(fragment.document_element(), old)
                             : parent.prepend_copy(fragment.document_element());
  if (old) parent.remove_child(old);
  usePrefixA(added);
  return added;
}

pugi::xml_node writeColorChild(pugi::xml_node parent, const automation::ColorValue& color) {
  // A value with no element XML is written as an opaque srgbClr from its RGB.
  if (color.element.empty()) return writeColorChild(parent, srgbColorXml(rgbaFromRgb(color.rgb)));
  return writeColorChild(parent, color.element);
}

void setColorAlpha(pugi::xml_node colorElement, double alpha) {
  for (pugi::xml_node t = colorElement.first_child(); t;) {
    // The next sibling is saved before the current node can be removed.
    const pugi::xml_node next = t.next_sibling();
    const std::string_view name = localName(t);
    if (name == "alpha" || name == "alphaMod" || name == "alphaOff") colorElement.remove_child(t);
    t = next;
  }
  // Every existing alpha transform is replaced by one a:alpha. For example, 0.25 gives val 25000,
  // while a value that rounds to 100000 leaves the colour with no alpha child.
  const long value = std::lround(clamp01(alpha) * 100000.0);
  if (value < 100000) {
    colorElement.append_child("a:alpha").append_attribute("val").set_value(std::to_string(value).c_str());
  }
}

}  // namespace deckweld::drawing
