#include "engine/transfer/SlideScaling.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <string>
#include <string_view>

#include "engine/package/Xml.h"
#include "engine/package/XmlWalk.h"
#include "engine/transfer/InheritedTextSizes.h"
#include "engine/transfer/MotionPaths.h"
#include "engine/transfer/ScaledMeasures.h"

namespace deckweld::engine {

namespace {

// Insets a text body or table cell has when it names none (EMU).
constexpr std::int64_t kHorizontalInset = 91440;
constexpr std::int64_t kVerticalInset = 45720;

void scaleOrDefault(const SlideScale& scale, pugi::xml_node node, const char* name, std::int64_t fallback) {
  if (node.attribute(name)) {
    scaleAttribute(scale, node, name, kPositive);
  } else {
    node.append_attribute(name) = std::to_string(scale.length(fallback)).c_str();
  }
}

void placeFrame(const SlideScale& scale, pugi::xml_node xfrm) {
  if (pugi::xml_node offset = childNamed(xfrm, "off")) {
    if (pugi::xml_attribute x = offset.attribute("x")) {
      x.set_value(
          std::to_string(std::clamp(scale.x(x.as_llong()), kCoordinate.low, kCoordinate.high)).c_str());
    }
    if (pugi::xml_attribute y = offset.attribute("y")) {
      y.set_value(
          std::to_string(std::clamp(scale.y(y.as_llong()), kCoordinate.low, kCoordinate.high)).c_str());
    }
  }
  if (pugi::xml_node extent = childNamed(xfrm, "ext")) {
    scaleAttribute(scale, extent, "cx", kPositive);
    scaleAttribute(scale, extent, "cy", kPositive);
  }
}

// The frame of a top-level shape: p:xfrm of a graphic frame or content
// part, else the a:xfrm of its shape properties.
pugi::xml_node frameOf(pugi::xml_node shape) {
  if (pugi::xml_node direct = childNamed(shape, "xfrm")) return direct;
  for (const char* properties : {"spPr", "grpSpPr"}) {
    if (pugi::xml_node found = childNamed(childNamed(shape, properties), "xfrm")) return found;
  }
  return {};
}

// The pictures a graphic frame holds with boxes of their own: an OLE
// object's picture (p:oleObj/p:pic) and a slide or section zoom's (its
// zmPr's shape properties, with their outline). They are drawn in their own
// box, not the frame's: one that stands where the frame does (slide
// coordinates) is placed with it, one measured from the frame's corner only
// scales. Runs before the frame itself is placed.
void placeInnerPictures(const SlideScale& scale, pugi::xml_node frame) {
  const pugi::xml_node frameOffset = childNamed(frameOf(frame), "off");
  forEachElement(frame, [&](pugi::xml_node node) {
    const std::string_view local = localName(node);
    if (!(local == "pic" && localName(node.parent()) == "oleObj") && local != "zmPr") return Walk::Continue;
    const pugi::xml_node xfrm = frameOf(node);
    const pugi::xml_node offset = childNamed(xfrm, "off");
    const bool inSlideCoordinates =
        frameOffset && offset &&
        std::string_view(offset.attribute("x").value()) == frameOffset.attribute("x").value() &&
        std::string_view(offset.attribute("y").value()) == frameOffset.attribute("y").value();
    if (inSlideCoordinates) {
      placeFrame(scale, xfrm);
    } else if (xfrm) {
      scaleAttribute(scale, offset, "x", kCoordinate);
      scaleAttribute(scale, offset, "y", kCoordinate);
      scaleAttribute(scale, childNamed(xfrm, "ext"), "cx", kPositive);
      scaleAttribute(scale, childNamed(xfrm, "ext"), "cy", kPositive);
    }
    return Walk::SkipChildren;
  });
}

// Whether `node`, found below `tree` by placeShapes(), stands where a shape
// does: one level below the tree or below a branch (mc:Choice, mc:Fallback)
// of an mc:AlternateContent that itself stands there; the levels alternate.
bool standsAsShape(pugi::xml_node node, const pugi::xml_node& tree) {
  bool shapeLevel = true;
  for (pugi::xml_node above = node.parent(); above && above != tree; above = above.parent())
    shapeLevel = !shapeLevel;
  return shapeLevel;
}

void placeShapes(const SlideScale& scale, pugi::xml_node tree) {
  forEachElement(tree, [&](pugi::xml_node node) {
    if (node == tree || !standsAsShape(node, tree)) return Walk::Continue;
    const std::string_view local = localName(node);
    if (local == "AlternateContent") return Walk::Continue;
    if (local == "nvGrpSpPr" || local == "grpSpPr" || local == "extLst") return Walk::SkipChildren;
    if (local == "graphicFrame") placeInnerPictures(scale, node);
    if (pugi::xml_node xfrm = frameOf(node)) placeFrame(scale, xfrm);
    return Walk::SkipChildren;
  });
}

bool isPlaceholder(pugi::xml_node shape) {
  for (pugi::xml_node properties = shape.first_child(); properties; properties = properties.next_sibling()) {
    if (properties.type() == pugi::node_element && localName(properties).rfind("nv", 0) == 0) {
      return static_cast<bool>(childNamed(childNamed(properties, "nvPr"), "ph"));
    }
  }
  return false;
}

bool inBackground(pugi::xml_node node) {
  for (pugi::xml_node above = node.parent(); above; above = above.parent()) {
    if (localName(above) == "bg") return true;
  }
  return false;
}

// A background fills the whole target page, margins included, and its tiles
// are laid out from the side of the page they are aligned to: moved by the
// margin, they line up with the fitted slide as they did with its source page
// (a centred axis needs no move, the page's centre is the slide's).
void alignBackgroundTile(const SlideScale& scale, pugi::xml_node tile) {
  std::string_view alignment = tile.attribute("algn").value();
  if (alignment.empty()) alignment = "tl";
  const bool left = alignment == "tl" || alignment == "l" || alignment == "bl";
  const bool right = alignment == "tr" || alignment == "r" || alignment == "br";
  const bool top = alignment == "tl" || alignment == "t" || alignment == "tr";
  const bool bottom = alignment == "bl" || alignment == "b" || alignment == "br";
  const auto shift = [&](const char* name, std::int64_t by) {
    if (by == 0) return;
    pugi::xml_attribute attribute = tile.attribute(name);
    if (!attribute) {
      attribute = tile.append_attribute(name);
      attribute.set_value("0");
    }
    const std::int64_t moved =
        std::clamp<std::int64_t>(attribute.as_llong() + by, kCoordinate.low, kCoordinate.high);
    attribute.set_value(std::to_string(moved).c_str());
  };
  const std::int64_t marginX = scale.x(0);
  const std::int64_t marginY = scale.y(0);
  shift("tx", left ? marginX : (right ? -marginX : 0));
  shift("ty", top ? marginY : (bottom ? -marginY : 0));
}

// A drawing guide of a master or layout (p15:guide) stands at `pos` eighths
// of a point from the page's top (horizontal) or left (vertical, the
// default): it moves with what it lines up, into the centred region.
void placeGuide(const SlideScale& scale, pugi::xml_node guide) {
  constexpr double kEmuPerEighthPoint = 12700.0 / 8;
  pugi::xml_attribute position = guide.attribute("pos");
  if (!position) return;
  const auto emu = static_cast<std::int64_t>(std::llround(position.as_double() * kEmuPerEighthPoint));
  const bool horizontal = std::string_view(guide.attribute("orient").value()) == "horz";
  const std::int64_t placed = horizontal ? scale.y(emu) : scale.x(emu);
  position.set_value(
      std::to_string(std::max<std::int64_t>(0, std::llround(placed / kEmuPerEighthPoint))).c_str());
}

void scaleElement(const SlideScale& scale, pugi::xml_node node, ScaledPartKind kind) {
  const std::string_view local = localName(node);
  scaleMeasures(scale, node);
  if (local == "animMotion" || local == "anim") {
    refitAnimation(scale, node);
  } else if (local == "tile" && inBackground(node)) {
    alignBackgroundTile(scale, node);
  } else if (local == "guide" && localName(node.parent()) == "sldGuideLst" && kind != ScaledPartKind::Slide) {
    placeGuide(scale, node);
  } else if (local == "gridCol") {
    scaleAttribute(scale, node, "w", kPositive);
  } else if (local == "tr") {
    scaleAttribute(scale, node, "h", kPositive);
  } else if (local == "tcPr") {
    scaleOrDefault(scale, node, "marL", kHorizontalInset);
    scaleOrDefault(scale, node, "marR", kHorizontalInset);
    scaleOrDefault(scale, node, "marT", kVerticalInset);
    scaleOrDefault(scale, node, "marB", kVerticalInset);
  } else if (local == "bodyPr") {
    scaleAttribute(scale, node, "spcCol", kPositive);  // the gap between text columns, EMU
    // A placeholder below the master inherits its insets, scaled with the
    // master; every other text body states them.
    const pugi::xml_node shape = node.parent().parent();
    if (kind == ScaledPartKind::Master || !isPlaceholder(shape)) {
      scaleOrDefault(scale, node, "lIns", kHorizontalInset);
      scaleOrDefault(scale, node, "tIns", kVerticalInset);
      scaleOrDefault(scale, node, "rIns", kHorizontalInset);
      scaleOrDefault(scale, node, "bIns", kVerticalInset);
    } else {
      for (const char* inset : {"lIns", "tIns", "rIns", "bIns"})
        scaleAttribute(scale, node, inset, kPositive);
    }
  }
}

}  // namespace

SlideScale SlideScale::fit(std::int64_t sourceWidth, std::int64_t sourceHeight, std::int64_t targetWidth,
                           std::int64_t targetHeight) {
  SlideScale scale;
  if (sourceWidth <= 0 || sourceHeight <= 0 || targetWidth <= 0 || targetHeight <= 0) return scale;
  if (sourceWidth == targetWidth && sourceHeight == targetHeight) return scale;
  // s = min(tw / sw, th / sh), kept as a fraction so equal sizes always give
  // equal results; the products stay far below 2^63 for any slide size.
  if (targetWidth * sourceHeight <= targetHeight * sourceWidth) {
    scale.numerator_ = targetWidth;
    scale.denominator_ = sourceWidth;
  } else {
    scale.numerator_ = targetHeight;
    scale.denominator_ = sourceHeight;
  }
  const std::int64_t divisor = std::gcd(scale.numerator_, scale.denominator_);
  scale.numerator_ /= divisor;
  scale.denominator_ /= divisor;
  scale.sourceWidth_ = sourceWidth;
  scale.sourceHeight_ = sourceHeight;
  scale.targetWidth_ = targetWidth;
  scale.targetHeight_ = targetHeight;
  scale.offsetX_ = (targetWidth - scale.length(sourceWidth)) / 2;
  scale.offsetY_ = (targetHeight - scale.length(sourceHeight)) / 2;
  return scale;
}

std::int64_t SlideScale::length(std::int64_t value) const {
  if (numerator_ == denominator_) return value;
  // Rounded half away from zero, in integers wide enough for any value a
  // hostile part may hold.
  __extension__ typedef __int128 Wide;
  const Wide product = static_cast<Wide>(value) * numerator_;
  const Wide half = denominator_ / 2;
  const Wide result = product >= 0 ? (product + half) / denominator_ : -((-product + half) / denominator_);
  constexpr Wide kLimit = static_cast<Wide>(1) << 62;
  return static_cast<std::int64_t>(std::clamp(result, -kLimit, kLimit));
}

double SlideScale::horizontalShare() const {
  if (targetWidth_ <= 0) return 1;
  return static_cast<double>(length(sourceWidth_)) / static_cast<double>(targetWidth_);
}

double SlideScale::verticalShare() const {
  if (targetHeight_ <= 0) return 1;
  return static_cast<double>(length(sourceHeight_)) / static_cast<double>(targetHeight_);
}

std::string SlideScale::key() const {
  return std::to_string(numerator_) + "/" + std::to_string(denominator_) + "+" + std::to_string(offsetX_) +
         "," + std::to_string(offsetY_) + "@" + std::to_string(sourceWidth_) + "x" +
         std::to_string(sourceHeight_) + ">" + std::to_string(targetWidth_) + "x" +
         std::to_string(targetHeight_);
}

void scalePart(pugi::xml_node root, const SlideScale& scale, ScaledPartKind kind) {
  if (scale.identity() || !root) return;
  placeShapes(scale, childNamed(childNamed(root, "cSld"), "spTree"));
  forEachElement(root, [&](pugi::xml_node node) { scaleElement(scale, node, kind); });
}

void fitDesignPart(pugi::xml_node root, const SlideScale& scale, ScaledPartKind kind,
                   const PresentationDocument& source) {
  if (scale.identity() || !root) return;
  InheritedTextSizes::of(source).writeInto(root, kind);
  scalePart(root, scale, kind);
}

}  // namespace deckweld::engine
