// Fitting a slide, layout or master made for one slide size onto another: a
// uniform scale s = min(target width / source width, target height / source
// height), with the scaled page centred on the target page. Scaled are the
// positions and sizes of the top-level shapes (a group's child coordinates
// stay, the group's frame maps them), text sizes and spacing in points,
// bullet sizes in points, line widths, text insets, paragraph indents and
// tab stops, table column widths and row heights, effects, tiled fills and
// motion paths (ScaledMeasures.h, MotionPaths.h).
#pragma once

#include <cstdint>
#include <pugixml.hpp>
#include <string>

namespace deckweld::engine {

class SlideScale {
 public:
  SlideScale() = default;
  // The fit of a page of sourceWidth x sourceHeight into targetWidth x
  // targetHeight (EMU); the identity when the sizes are equal or unusable.
  static SlideScale fit(std::int64_t sourceWidth, std::int64_t sourceHeight, std::int64_t targetWidth,
                        std::int64_t targetHeight);

  bool identity() const { return numerator_ == denominator_ && offsetX_ == 0 && offsetY_ == 0; }
  // A length scaled (rounded to the nearest unit).
  std::int64_t length(std::int64_t value) const;
  std::int64_t x(std::int64_t value) const { return length(value) + offsetX_; }
  std::int64_t y(std::int64_t value) const { return length(value) + offsetY_; }
  // Names the scale and centring: equal keys, equal results.
  std::string key() const;
  double factor() const { return static_cast<double>(numerator_) / static_cast<double>(denominator_); }
  // The part of the target page's width (height) the scaled source page
  // takes: what a distance given as a fraction of the page is multiplied by.
  double horizontalShare() const;
  double verticalShare() const;

 private:
  std::int64_t numerator_ = 1;
  std::int64_t denominator_ = 1;
  std::int64_t offsetX_ = 0;
  std::int64_t offsetY_ = 0;
  std::int64_t sourceWidth_ = 0;
  std::int64_t sourceHeight_ = 0;
  std::int64_t targetWidth_ = 0;
  std::int64_t targetHeight_ = 0;
};

enum class ScaledPartKind { Slide, Layout, Master };

// Scales the XML of a slide, layout or master in place. A master's text
// bodies and table cells get their insets written out when they rely on the
// defaults, so that what inherits from them lands scaled too.
void scalePart(pugi::xml_node root, const SlideScale& scale, ScaledPartKind kind);

class PresentationDocument;

// Fits a slide, layout or master of `source` (its XML, in place): the sizes
// its text takes from `source`'s text defaults are written into it
// (InheritedTextSizes.h), then it is scaled.
void fitDesignPart(pugi::xml_node root, const SlideScale& scale, ScaledPartKind kind,
                   const PresentationDocument& source);

}  // namespace deckweld::engine
