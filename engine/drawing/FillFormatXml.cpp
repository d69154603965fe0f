/*
 * Reads and edits the fill of a DrawingML shape or background: the first noFill, solidFill,
 * gradFill, pattFill, blipFill or grpFill child of an owner element. readFill classifies that
 * element with fillKind and reports its visibility, type, fore and back colours, transparency,
 * pattern and texture. FillEditor changes the fill in place, and replaceFill puts a new fill where
 * the old one stood. Colours carried from an old fill into a new one pass through
 * explicitColorXml, so they keep what they showed. resolveBackground turns a slide background,
 * whether its own bgPr or a theme fill-style reference, into a standalone p:bgPr, which
 * explicitBackgroundXml makes explicit and serializes as p:bg.
 */
#include "engine/drawing/FillFormatXml.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "engine/drawing/DrawingValues.h"
#include "engine/drawing/Patterns.h"
#include "engine/drawing/Textures.h"
#include "engine/package/Xml.h"
#include "engine/package/XmlWalk.h"
#include "platform/Failure.h"

namespace deckweld::drawing {

using engine::attributeNamed;
using engine::childNamed;
using engine::forEachElement;
using engine::forEachNode;
using engine::localName;
using engine::rootElement;
using engine::Walk;

namespace {

using automation::ColorValue;

// Local names that count as a fill. The first element child carrying any of these names is taken
// as the owner's fill.
constexpr std::string_view kFillNames[] = {"noFill",   "solidFill", "gradFill",
                                           "pattFill", "blipFill",  "grpFill"};

// Reported for a fore or back colour the fill does not give. Also the colour a fill gets when it
// is made visible or solid without a colour.
ColorValue white() { return {0xFFFFFF, "<a:srgbClr val=\"FFFFFF\"/>"}; }

// The stops of a gradient in the order of their positions.
std::vector<pugi::xml_node> sortedStops(const pugi::xml_node& gradFill) {
  // Only gs children count. A missing gsLst gives no stops.
  std::vector<pugi::xml_node> stops;
  for (pugi::xml_node gs : childNamed(gradFill, "gsLst").children()) {
    if (localName(gs) == "gs") stops.push_back(gs);
  }
  // stable_sort keeps stops with equal positions in document order. Unreadable positions count as
  // 0.
  std::stable_sort(stops.begin(), stops.end(), [](const pugi::xml_node& a, const pugi::xml_node& b) {
    return percentageAttribute(a, "pos", 0) < percentageAttribute(b, "pos", 0);
  });
  return stops;
}

// The colour element that stands for the fill's fore or back colour, or empty.
pugi::xml_node foreElement(const pugi::xml_node& fill) {
  // A solid fill's fore colour is its colour child, a gradient's is its first stop by position,
  // and a pattern's is its fgClr. Other kinds have none.
  switch (fillKind(fill)) {
    case FillKind::Solid:
      return colorChild(fill);
    case FillKind::Gradient: {
      const auto stops = sortedStops(fill);
      return stops.empty() ? pugi::xml_node() : colorChild(stops.front());
    }
    case FillKind::Pattern:
      return colorChild(childNamed(fill, "fgClr"));
    default:
      return {};
  }
}

pugi::xml_node backElement(const pugi::xml_node& fill) {
  switch (fillKind(fill)) {
    case FillKind::Gradient: {
      const auto stops = sortedStops(fill);
      // The last stop by position. A one-stop gradient therefore reports the same stop as both
      // fore and back colour.
      return stops.empty() ? pugi::xml_node() : colorChild(stops.back());
    }
    case FillKind::Pattern:
      return colorChild(childNamed(fill, "bgClr"));
    default:
      return {};
  }
}

std::string serialized(const pugi::xml_node& node) {
  std::ostringstream out;
  // format_raw writes the element on one line, with no indentation or line breaks added.
  node.print(out, "", pugi::format_raw);
  return out.str();
}

pugi::xml_node appendFragment(pugi::xml_node parent, const std::string& xml) {
  pugi::xml_document fragment;
  // The fragment document is destroyed on return, so its root element is copied into `parent`.
  fragment.load_string(xml.c_str());
  return parent.append_copy(fragment.document_element());
}

void checkTransparency(double value) {
  // Written as a negated range test so that NaN, which fails every comparison, is refused too.
  if (!(value >= 0.0 && value <= 1.0)) {
    throw Failure(ErrorNumber::InvalidArgument, "Invalid procedure call or argument: transparency " +
                                                    std::to_string(value) + " is outside 0 to 1");
  }
}

}  // namespace

pugi::xml_node fillElement(const pugi::xml_node& owner) {
  // Only element children are examined, in document order.
  for (pugi::xml_node child = owner.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    const std::string_view name = localName(child);
    if (std::find(std::begin(kFillNames), std::end(kFillNames), name) != std::end(kFillNames)) return child;
  }
  return {};
}

FillKind fillKind(const pugi::xml_node& fill) {
  const std::string_view name = localName(fill);
  if (name == "noFill") return FillKind::NoFill;
  if (name == "solidFill") return FillKind::Solid;
  if (name == "gradFill") return FillKind::Gradient;
  if (name == "pattFill") return FillKind::Pattern;
  if (name == "grpFill") return FillKind::Group;
  // A blipFill with a tile child is a texture; without one it is a picture.
  if (name == "blipFill") return childNamed(fill, "tile") ? FillKind::Texture : FillKind::Picture;
  // An empty handle or any other element gives None, which readFill reports as not visible.
  return FillKind::None;
}

FillReading readFill(const pugi::xml_node& owner, const ColorContext& context, const ImageLookup& images) {
  FillReading reading;
  const pugi::xml_node fill = fillElement(owner);
  const FillKind kind = fillKind(fill);
  // Both colours start as white, so a fill without colour elements still reports a value.
  reading.fore = white();
  reading.back = white();
  if (const pugi::xml_node fore = foreElement(fill)) {
    reading.fore = colorValueOf(fore, context);
    // Transparency comes from the fore colour's resolved alpha, so an alpha of 0.75 reports 0.25.
    // The back colour's alpha is not consulted.
    reading.transparency = 1.0 - resolveColor(fore, context).a;
  }
  if (const pugi::xml_node back = backElement(fill)) reading.back = colorValueOf(back, context);
  // None, NoFill and Group report the fill as not visible and leave the type as it was
  // initialised.
  switch (kind) {
    case FillKind::None:
    case FillKind::NoFill:
    case FillKind::Group:
      reading.visible = automation::msoFalse;
      break;
    case FillKind::Solid:
      reading.type = automation::msoFillSolid;
      break;
    case FillKind::Gradient:
      reading.type = automation::msoFillGradient;
      break;
    case FillKind::Pattern: {
      reading.type = automation::msoFillPatterned;
      const int number = patternNumber(attributeNamed(fill, "prst").value());
      // A pattern without a known preset draws as the 5 % pattern, its default.
      reading.pattern = number == 0 ? 1 : number;
      break;
    }
    case FillKind::Picture:
    case FillKind::Texture: {
      reading.type = kind == FillKind::Texture ? automation::msoFillTextured : automation::msoFillPicture;
      const pugi::xml_node blip = childNamed(fill, "blip");
      // For pictures and textures, the blip's alphaModFix replaces the colour-based transparency.
      // An amt of 60000 reads 0.6 and reports 0.4; with no alphaModFix the value is 1.0 and 0 is
      // reported. The clamp keeps the result within 0..1.
      reading.transparency =
          1.0 - std::clamp(percentageAttribute(childNamed(blip, "alphaModFix"), "amt", 1.0), 0.0, 1.0);
      if (kind == FillKind::Texture) {
        const std::string relId = attributeNamed(blip, "embed").value();
        // A texture whose image matches a preset reports that preset. With no image lookup, no
        // embed id or no match, it is user defined.
        const int preset = images && !relId.empty() ? presetTextureOf(images(relId)) : 0;
        reading.textureType = preset > 0 ? automation::msoTexturePreset : automation::msoTextureUserDefined;
        if (preset > 0) reading.presetTexture = preset;
      }
      break;
    }
  }
  return reading;
}

FillEditor::FillEditor(pugi::xml_node owner, ColorContext context, ImageAdder addImage)
    : owner_(owner), context_(std::move(context)), addImage_(std::move(addImage)) {}

pugi::xml_node FillEditor::replaceFill(const char* name) {
  const pugi::xml_node old = fillElement(owner_);
  // Inserting before the old fill and then removing it keeps the owner's other children in their
  // order. With no old fill, the new one becomes the first child.
  pugi::xml_node added = old ? owner_.insert_child_before(name, old) : owner_.prepend_child(name);
  if (old) owner_.remove_child(old);
  return added;
}

std::string FillEditor::foreElementXml() const {
  const pugi::xml_node fore = foreElement(fillElement(owner_));
  // A missing colour is given as white, matching what readFill reports.
  return fore ? explicitColorXml(fore, context_) : white().element;
}

std::string FillEditor::backElementXml() const {
  const pugi::xml_node back = backElement(fillElement(owner_));
  return back ? explicitColorXml(back, context_) : white().element;
}

void FillEditor::setVisible(int value) {
  const FillKind kind = fillKind(fillElement(owner_));
  // Group fills count as hidden, as in readFill.
  const bool visibleNow = kind != FillKind::None && kind != FillKind::NoFill && kind != FillKind::Group;
  if (value == automation::msoFalse) {
    // Hiding writes noFill only when a fill is shown or there is no fill element at all. An
    // existing noFill or grpFill is left as it is.
    if (visibleNow || kind == FillKind::None) replaceFill("a:noFill");
    return;
  }
  // Showing a hidden fill replaces it with a white solid fill. A fill that is already visible is
  // not changed.
  if (!visibleNow) appendFragment(replaceFill("a:solidFill"), white().element);
}

void FillEditor::setForeColor(const ColorValue& color) {
  pugi::xml_node fill = fillElement(owner_);
  switch (fillKind(fill)) {
    case FillKind::Solid:
      writeColorChild(fill, color);
      break;
    case FillKind::Gradient: {
      const auto stops = sortedStops(fill);
      // The gradient's fore colour is its first stop by position, so that stop is rewritten. A
      // gradient without stops is left unchanged.
      if (!stops.empty()) writeColorChild(stops.front(), color);
      break;
    }
    case FillKind::Pattern: {
      pugi::xml_node fg = childNamed(fill, "fgClr");
      // A missing fgClr is prepended and a missing bgClr appended, so fgClr comes before bgClr.
      if (!fg) fg = fill.prepend_child("a:fgClr");
      writeColorChild(fg, color);
      break;
    }
    default:
      break;  // pictures, textures and empty fills keep no colour
  }
}

void FillEditor::setBackColor(const ColorValue& color) {
  pugi::xml_node fill = fillElement(owner_);
  switch (fillKind(fill)) {
    case FillKind::Gradient: {
      const auto stops = sortedStops(fill);
      // Needs at least two stops, so a lone stop, which is also the fore colour, is not
      // overwritten.
      if (stops.size() > 1) writeColorChild(stops.back(), color);
      break;
    }
    case FillKind::Pattern: {
      pugi::xml_node bg = childNamed(fill, "bgClr");
      if (!bg) bg = fill.append_child("a:bgClr");
      writeColorChild(bg, color);
      break;
    }
    default:
      break;
  }
}

void FillEditor::setTransparency(double value) {
  // Checked before the fill is examined, so a bad value fails even when the fill has no colour to
  // change.
  checkTransparency(value);
  pugi::xml_node fill = fillElement(owner_);
  switch (fillKind(fill)) {
    case FillKind::Solid:
      // The opacity written is 1 minus the transparency: 0.3 sets an alpha of 0.7, and 0 writes no
      // alpha element.
      if (pugi::xml_node c = colorChild(fill)) setColorAlpha(c, 1.0 - value);
      break;
    case FillKind::Gradient:
      // Every stop gets the same alpha, not only the two that report fore and back colours.
      for (const pugi::xml_node& gs : sortedStops(fill)) {
        if (pugi::xml_node c = colorChild(gs)) setColorAlpha(c, 1.0 - value);
      }
      break;
    case FillKind::Pattern:
      if (pugi::xml_node c = colorChild(childNamed(fill, "fgClr"))) setColorAlpha(c, 1.0 - value);
      if (pugi::xml_node c = colorChild(childNamed(fill, "bgClr"))) setColorAlpha(c, 1.0 - value);
      break;
    case FillKind::Picture:
    case FillKind::Texture: {
      pugi::xml_node blip = childNamed(fill, "blip");
      if (!blip) break;
      if (pugi::xml_node old = childNamed(blip, "alphaModFix")) blip.remove_child(old);
      // A transparency of 0 leaves no alphaModFix. Otherwise amt holds the opacity, so 0.25 writes
      // "75000".
      if (value > 0) {
        blip.prepend_child("a:alphaModFix")
            .append_attribute("amt")
            .set_value(percentageText(1.0 - value).c_str());
      }
      break;
    }
    default:
      break;
  }
}

void FillEditor::solid() {
  // The fore colour is read before replaceFill removes the old fill. A gradient, for instance,
  // becomes solid in its first stop's colour.
  const std::string fore = foreElementXml();
  appendFragment(replaceFill("a:solidFill"), fore);
}

void FillEditor::patterned(int pattern) {
  const std::string_view name = patternName(pattern);
  if (name.empty()) {
    throw Failure(ErrorNumber::InvalidArgument,
                  "Invalid procedure call or argument: no pattern " + std::to_string(pattern));
  }
  // Both colours are captured before replacement. A solid fill has no back element, so its back
  // colour becomes white.
  const std::string fore = foreElementXml();
  const std::string back = backElementXml();
  pugi::xml_node fill = replaceFill("a:pattFill");
  fill.append_attribute("prst").set_value(std::string(name).c_str());
  appendFragment(fill.append_child("a:fgClr"), fore);
  appendFragment(fill.append_child("a:bgClr"), back);
}

void FillEditor::presetTextured(int presetTexture) {
  // An unknown number fails here, before any image is added or the fill is changed.
  const std::vector<std::uint8_t>& png = presetTexturePng(presetTexture);  // checks the number
  // The image is added to the package first, and its relationship id goes into r:embed.
  const std::string relId = addImage_(png, "png");
  pugi::xml_node fill = replaceFill("a:blipFill");
  fill.append_attribute("dpi").set_value("0");
  fill.append_attribute("rotWithShape").set_value("1");
  fill.append_child("a:blip").append_attribute("r:embed").set_value(relId.c_str());
  fill.append_child("a:srcRect");
  // The tile child is what makes fillKind report this fill as a texture. sx and sy of 100000 draw
  // the tile at 100 %.
  pugi::xml_node tile = fill.append_child("a:tile");
  tile.append_attribute("tx").set_value("0");
  tile.append_attribute("ty").set_value("0");
  tile.append_attribute("sx").set_value("100000");
  tile.append_attribute("sy").set_value("100000");
  tile.append_attribute("flip").set_value("none");
  tile.append_attribute("algn").set_value("tl");
}

void FillEditor::userPicture(const std::string& pictureFile) {
  std::ifstream in(pictureFile, std::ios::binary);
  if (!in) {
    // errno is captured right after the failed open, so the message can include the system's
    // reason.
    const int err = errno;
    throw Failure(ErrorNumber::FileNotFound,
                  standardDescription(ErrorNumber::FileNotFound) + ": " + pictureFile +
                      (err != 0 ? " (" + std::string(std::strerror(err)) + ")" : std::string()));
  }
  // Read in one go: the join reads a slide image back for every slide with a
  // gradient background, and reading it character by character showed.
  std::vector<std::uint8_t> bytes;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  in.seekg(0);
  // A size of 0, or tellg failing, leaves bytes empty, and a failed read clears them. Either way
  // imageExtension finds no picture and the call throws.
  if (size > 0) {
    bytes.resize(static_cast<std::size_t>(size));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) bytes.clear();
  }
  const std::string extension = imageExtension(bytes);
  if (extension.empty()) {
    throw Failure(ErrorNumber::InvalidArgument,
                  "Invalid procedure call or argument: " + pictureFile + " is not a picture");
  }
  const std::string relId = addImage_(bytes, extension);
  pugi::xml_node fill = replaceFill("a:blipFill");
  fill.append_attribute("dpi").set_value("0");
  fill.append_attribute("rotWithShape").set_value("1");
  fill.append_child("a:blip").append_attribute("r:embed").set_value(relId.c_str());
  fill.append_child("a:srcRect");
  // With no tile child, fillKind reports this fill as a picture.
  fill.append_child("a:stretch").append_child("a:fillRect");
}

std::string imageExtension(const std::vector<std::uint8_t>& bytes) {
  // The format is judged only from the leading signature bytes; the file name's extension plays no
  // part.
  auto starts = [&bytes](std::initializer_list<std::uint8_t> magic) {
    return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
  };
  if (starts({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) return "png";
  if (starts({0xFF, 0xD8, 0xFF})) return "jpeg";
  if (starts({'G', 'I', 'F', '8'})) return "gif";
  if (starts({'B', 'M'})) return "bmp";
  if (starts({'I', 'I', 0x2A, 0x00}) || starts({'M', 'M', 0x00, 0x2A})) return "tiff";
  return {};
}

void makeColorsExplicit(pugi::xml_node node, const ColorContext& context) {
  std::vector<pugi::xml_node> colors;
  // Colours are collected first and rewritten afterwards, because writeColorChild replaces
  // elements in the tree being walked. SkipChildren keeps a colour's own transforms from being
  // taken as colours.
  forEachElement(node, [&](pugi::xml_node element) {
    if (element == node || !isColorElement(element)) return Walk::Continue;
    colors.push_back(element);
    return Walk::SkipChildren;
  });
  for (const pugi::xml_node& color : colors) {
    // Each colour is replaced in its parent by its explicit form under `context`, so theme and
    // phClr colours become the srgbClr they showed.
    writeColorChild(color.parent(), explicitColorXml(color, context));
  }
}

ResolvedBackground resolveBackground(const pugi::xml_node& bg, const pugi::xml_node& theme,
                                     const ColorContext& context) {
  ResolvedBackground out;
  // The copy lives in a document owned by the result, so edits to it leave the slide and theme it
  // was copied from unchanged.
  out.document = std::make_unique<pugi::xml_document>();
  out.owner = out.document->append_child("p:bgPr");
  out.context = context;
  // An explicit bgPr is copied whole, attributes and children, and keeps the caller's context
  // unchanged.
  if (const pugi::xml_node bgPr = childNamed(bg, "bgPr")) {
    for (pugi::xml_attribute attr : bgPr.attributes()) out.owner.append_copy(attr);
    for (pugi::xml_node child : bgPr.children()) out.owner.append_copy(child);
    return out;
  }
  const pugi::xml_node bgRef = childNamed(bg, "bgRef");
  if (!bgRef) {
    // A bg with neither bgPr nor bgRef gives noFill.
    out.owner.append_child("a:noFill");
    return out;
  }
  const long long idx = integerAttribute(bgRef, "idx", 0);
  const pugi::xml_node root = rootElement(theme);
  const pugi::xml_node fmtScheme = childNamed(childNamed(root, "themeElements"), "fmtScheme");
  pugi::xml_node list;
  long long position = 0;
  // An idx of 1001 or more indexes bgFillStyleLst from 1001, and 1..999 indexes fillStyleLst from
  // 1. So 1003 picks the third background style and 2 the second fill style. 0, 1000 and negative
  // values pick no list.
  if (idx >= 1001) {
    list = childNamed(fmtScheme, "bgFillStyleLst");
    position = idx - 1001;
  } else if (idx >= 1 && idx <= 999) {
    list = childNamed(fmtScheme, "fillStyleLst");
    position = idx - 1;
  }
  pugi::xml_node style;
  // Only element children are counted. An index past the end of the list, or no list at all,
  // leaves the style empty.
  for (pugi::xml_node child = list.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    if (position-- == 0) {
      style = child;
      break;
    }
  }
  // A style that is not found falls back to noFill, and fromTheme stays false.
  if (style) {
    out.owner.append_copy(style);
    out.fromTheme = true;
  } else {
    out.owner.append_child("a:noFill");
  }
  out.owner.append_child("a:effectLst");
  // The bgRef's own colour becomes what phClr stands for, so a theme style written with phClr
  // shows the colour the slide asked for. With no colour child it resolves to opaque black.
  out.context.placeholder = resolveColor(colorChild(bgRef), context);
  return out;
}

std::string explicitBackgroundXml(const pugi::xml_node& bg, const pugi::xml_node& theme,
                                  const ColorContext& context,
                                  const std::function<std::string(const std::string& relId)>& reembed) {
  ResolvedBackground resolved = resolveBackground(bg, theme, context);
  // Run under the resolved context, so phClr is replaced by the bgRef's colour before the fill
  // leaves the theme.
  makeColorsExplicit(resolved.owner, resolved.context);
  // An explicit bgPr copied without an effectLst gets one here; theme styles already have one from
  // resolveBackground.
  if (!childNamed(resolved.owner, "effectLst")) resolved.owner.append_child("a:effectLst");
  // Every relationship reference is handed to `reembed` in the reverse of the
  // order its element closes in the document (a parent before its children,
  // the last child's branch before the first's): the order decides the ids
  // the slide's new relationships get.
  std::vector<pugi::xml_node> referring;
  forEachNode(
      resolved.owner, [](pugi::xml_node) { return Walk::Continue; },
      [&](pugi::xml_node node) {
        if (node.type() == pugi::node_element) referring.push_back(node);
      });
  for (auto it = referring.rbegin(); it != referring.rend(); ++it) {
    for (pugi::xml_attribute attr = it->first_attribute(); attr; attr = attr.next_attribute()) {
      const std::string_view name = attr.name();
      // Matching by suffix accepts any prefix on embed or link attributes. The length test
      // requires a prefix, and namespace declarations are excluded.
      const bool relationship = name.size() > 6 && name.substr(0, 6) != "xmlns:" &&
                                (name.ends_with(":embed") || name.ends_with(":link"));
      // Without a reembed function, the ids stay as they were in the source part.
      if (relationship && reembed) attr.set_value(reembed(attr.value()).c_str());
    }
  }
  return "<p:bg>" + serialized(resolved.owner) + "</p:bg>";
}

}  // namespace deckweld::drawing
