#include "engine/transfer/MotionPaths.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "engine/package/Xml.h"
#include "engine/transfer/ScaledMeasures.h"
#include "engine/transfer/SlideScaling.h"

namespace deckweld::engine {

namespace {

// The length of the number at the start of `text` (sign, digits, fraction,
// exponent), 0 when none starts there. "E" alone is the path's end command:
// it is an exponent only when a digit follows it.
std::size_t numberLength(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
  const std::size_t digitsFrom = i;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
  if (i < text.size() && text[i] == '.') ++i;
  while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
  if (i == digitsFrom || (i == digitsFrom + 1 && text[digitsFrom] == '.')) return 0;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '-' || text[j] == '+')) ++j;
    if (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) {
      while (j < text.size() && std::isdigit(static_cast<unsigned char>(text[j]))) ++j;
      i = j;
    }
  }
  return i;
}

// A fraction written plainly (no exponent, which readers of paths may not
// take), to a millionth: well below an EMU of any page.
std::string plainNumber(double value) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%.6f", value);
  std::string text = buffer;
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  if (text == "-0" || text.empty()) text = "0";
  return text;
}

// A value given as a plain number, scaled and moved; anything else (a
// formula such as "#ppt_x+0.1") is left as it is.
void refitNumber(pugi::xml_attribute attribute, double factor, double shift) {
  if (!attribute) return;
  const std::string_view text = attribute.value();
  if (text.empty() || numberLength(text) != text.size()) return;
  const double value = std::strtod(attribute.value(), nullptr);
  if (!std::isfinite(value)) return;
  attribute.set_value(plainNumber(value * factor + shift).c_str());
}

// A point in thousandths of a percent of the page (CT_TLPoint).
void refitPoint(const SlideScale& scale, pugi::xml_node point) {
  for (const char* axis : {"x", "y"}) {
    pugi::xml_attribute attribute = point.attribute(axis);
    if (!attribute) continue;
    const double share = axis[0] == 'x' ? scale.horizontalShare() : scale.verticalShare();
    const double value = static_cast<double>(attribute.as_llong()) * share;
    attribute.set_value(std::to_string(std::llround(value)).c_str());
  }
}

void refitMotion(const SlideScale& scale, pugi::xml_node motion) {
  if (pugi::xml_attribute path = motion.attribute("path")) {
    path.set_value(refitMotionPath(path.value(), scale.horizontalShare(), scale.verticalShare()).c_str());
  }
  for (pugi::xml_node point = motion.first_child(); point; point = point.next_sibling()) {
    const std::string_view local = localName(point);
    if (local == "by" || local == "from" || local == "to" || local == "rCtr") refitPoint(scale, point);
  }
}

// p:anim of ppt_x, ppt_y (the shape's position, a fraction of the page from
// its edge) or ppt_w, ppt_h (its size).
void refitPropertyAnimation(const SlideScale& scale, pugi::xml_node anim) {
  const std::string attributeName =
      childNamed(childNamed(childNamed(anim, "cBhvr"), "attrNameLst"), "attrName").text().get();
  double factor = 0;
  double shift = 0;
  if (attributeName == "ppt_x" || attributeName == "ppt_w") {
    factor = scale.horizontalShare();
    if (attributeName == "ppt_x") shift = (1 - factor) / 2;
  } else if (attributeName == "ppt_y" || attributeName == "ppt_h") {
    factor = scale.verticalShare();
    if (attributeName == "ppt_y") shift = (1 - factor) / 2;
  } else {
    return;
  }
  for (const char* which : {"from", "to"}) refitNumber(anim.attribute(which), factor, shift);
  refitNumber(anim.attribute("by"), factor, 0);
  for (pugi::xml_node tav : childrenNamed(childNamed(anim, "tavLst"), "tav")) {
    pugi::xml_node value = childNamed(childNamed(tav, "val"), "fltVal");
    if (!value) value = childNamed(childNamed(tav, "val"), "strVal");
    refitNumber(value.attribute("val"), factor, shift);
  }
}

}  // namespace

std::string refitMotionPath(const std::string& path, double horizontal, double vertical) {
  std::string out;
  out.reserve(path.size() + 16);
  bool nextIsX = true;
  std::size_t i = 0;
  while (i < path.size()) {
    const char c = path[i];
    const bool canStartNumber =
        std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.';
    const std::size_t length = canStartNumber ? numberLength(std::string_view(path).substr(i)) : 0;
    if (length == 0) {
      out += c;
      ++i;
      continue;
    }
    const double value = std::strtod(path.substr(i, length).c_str(), nullptr);
    out += plainNumber(value * (nextIsX ? horizontal : vertical));
    nextIsX = !nextIsX;
    i += length;
  }
  return out;
}

void refitAnimation(const SlideScale& scale, pugi::xml_node animation) {
  const std::string_view local = localName(animation);
  if (local == "animMotion") {
    refitMotion(scale, animation);
  } else if (local == "anim") {
    refitPropertyAnimation(scale, animation);
  }
}

}  // namespace deckweld::engine
