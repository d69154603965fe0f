/*
 * Paints a slide background fill into an RGB32 image sized for 96 dpi. `renderFill` sizes a white
 * image, finds the fill element and dispatches on its kind. Solid fills fill the image. Gradients
 * go through a 1024-entry colour table that each pixel indexes. Patterns repeat 8 x 8 bit cells.
 * Pictures are stretched, and textures are tiled from a repeating unit. Every colour passes
 * through `overWhite`, so partly transparent colours show over white. `savePng` encodes the result
 * in memory before touching the file, and turns a file-system failure into a `Failure`.
 */
#include "engine/drawing/BackgroundRenderer.h"

#include <QBuffer>
#include <QByteArray>
#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <fstream>
#include <vector>

#include "engine/drawing/DrawingValues.h"
#include "engine/drawing/Patterns.h"
#include "engine/package/Xml.h"
#include "platform/Failure.h"

namespace deckweld::drawing {

using engine::attributeNamed;
using engine::childNamed;
using engine::localName;

namespace {

constexpr double kPi = 3.14159265358979323846;
// Each pixel's gradient position t in [0, 1] is rounded to the nearest of these entries. For
// example, t = 0.5 gives lround(511.5) = 512.
constexpr int kLutSize = 1024;

// Composes a colour onto opaque white and clamps each channel and the alpha to 0..1. Red at a =
// 0.5 gives red (1*0.5 + 0.5)*255 = 255 and green (0 + 0.5)*255 = 127.5, which rounds to 128, so
// the result is (255, 128, 128).
QRgb overWhite(const Rgba& c) {
  const double a = std::clamp(c.a, 0.0, 1.0);
  auto channel = [a](double v) {
    return static_cast<int>(std::lround((std::clamp(v, 0.0, 1.0) * a + (1.0 - a)) * 255.0));
  };
  return qRgb(channel(c.r), channel(c.g), channel(c.b));
}

struct Stop {
  double position;
  Rgba color;
};

// The gradient's colours at kLutSize even positions from 0 to 1, over white.
std::vector<QRgb> gradientTable(const pugi::xml_node& gradFill, const ColorContext& context) {
  // Only a:gs children count, in any order. Each stop's pos is clamped to 0..1 and its colour is
  // resolved once here, not per pixel.
  std::vector<Stop> stops;
  for (pugi::xml_node gs : childNamed(gradFill, "gsLst").children()) {
    if (localName(gs) != "gs") continue;
    stops.push_back(
        {std::clamp(percentageAttribute(gs, "pos", 0), 0.0, 1.0), resolveColor(colorChild(gs), context)});
  }
  // A stable sort keeps document order among equal positions. Two stops at the same position then
  // make a hard edge: pixels before it blend towards the first stop and pixels after it start from
  // the second.
  std::stable_sort(stops.begin(), stops.end(),
                   [](const Stop& a, const Stop& b) { return a.position < b.position; });
  // With no stops the table stays white, so the gradient paints a plain white area.
  std::vector<QRgb> table(kLutSize, qRgb(255, 255, 255));
  if (stops.empty()) return table;
  for (int i = 0; i < kLutSize; ++i) {
    const double t = static_cast<double>(i) / (kLutSize - 1);
    Rgba c;
    // Outside the first and last stops the end colours hold. Between stops, k is the first stop at
    // or past t. With red at 0.2 and blue at 0.8, t = 0.5 gives f = 0.3 / 0.6 = 0.5, an even mix
    // of the sRGB components and alpha, which is then composed over white.
    if (t <= stops.front().position) {
      c = stops.front().color;
    } else if (t >= stops.back().position) {
      c = stops.back().color;
    } else {
      std::size_t k = 1;
      while (k < stops.size() && stops[k].position < t) ++k;
      const Stop& a = stops[k - 1];
      const Stop& b = stops[k];
      const double span = b.position - a.position;
      const double f = span > 0 ? (t - a.position) / span : 1.0;
      c.r = a.color.r + (b.color.r - a.color.r) * f;
      c.g = a.color.g + (b.color.g - a.color.g) * f;
      c.b = a.color.b + (b.color.b - a.color.b) * f;
      c.a = a.color.a + (b.color.a - a.color.a) * f;
    }
    table[static_cast<std::size_t>(i)] = overWhite(c);
  }
  return table;
}

// Each inset is a fraction of the width or height, read as a percentage attribute. An absent
// attribute reads as 0.
struct Insets {
  double l = 0, t = 0, r = 0, b = 0;
};

Insets readInsets(const pugi::xml_node& rect) {
  return {percentageAttribute(rect, "l", 0), percentageAttribute(rect, "t", 0),
          percentageAttribute(rect, "r", 0), percentageAttribute(rect, "b", 0)};
}

// Folds a coordinate into the tile [0, size), mirroring every other tile when asked.
double foldInto(double v, double size, bool mirror) {
  if (size <= 0) return 0;
  const double index = std::floor(v / size);
  double local = v - index * size;
  if (mirror && static_cast<long long>(index) % 2 != 0) local = size - local;
  return local;
}

void drawGradient(QImage& image, const pugi::xml_node& fill, const ColorContext& context) {
  const std::vector<QRgb> table = gradientTable(fill, context);
  const double width = image.width();
  const double height = image.height();
  // The gradient is laid out in its tile rectangle and repeats from there.
  const Insets tileInsets = readInsets(childNamed(fill, "tileRect"));
  // Insets can be negative, which makes the tile larger than the image. The max with 1 keeps the
  // tile at least one pixel, so foldInto and the divisions below never see zero.
  const double tileX = tileInsets.l * width;
  const double tileY = tileInsets.t * height;
  const double tileW = std::max(1.0, width * (1 - tileInsets.l - tileInsets.r));
  const double tileH = std::max(1.0, height * (1 - tileInsets.t - tileInsets.b));
  const std::string_view flip = attributeNamed(fill, "flip").value();
  const bool mirrorX = flip == "x" || flip == "xy";
  const bool mirrorY = flip == "y" || flip == "xy";

  const pugi::xml_node path = childNamed(fill, "path");
  const pugi::xml_node lin = childNamed(fill, "lin");
  const std::string_view pathKind = attributeNamed(path, "path").value();

  // ang is in 60000ths of a degree: 5400000 is 90 degrees, which gives cos 0 and sin 1. The
  // gradient then depends on y alone and runs from top (0) to bottom (1).
  const double angle = static_cast<double>(integerAttribute(lin, "ang", 0)) / 60000.0 * kPi / 180.0;
  const std::string_view scaledText = attributeNamed(lin, "scaled").value();
  const bool scaled = scaledText == "1" || scaledText == "true";
  const double cosA = std::cos(angle);
  const double sinA = std::sin(angle);

  // Path gradients run from the focus rectangle (position 0) out to the edge (position 1).
  const Insets focus = readInsets(childNamed(path, "fillToRect"));
  // The focus rectangle's right and bottom edges are kept no smaller than its left and top. Insets
  // of 50 % on every side collapse it to the tile centre.
  const double fx0 = focus.l * tileW;
  const double fx1 = std::max(fx0, (1 - focus.r) * tileW);
  const double fy0 = focus.t * tileH;
  const double fy1 = std::max(fy0, (1 - focus.b) * tileH);
  const double cx = (fx0 + fx1) / 2;
  const double cy = (fy0 + fy1) / 2;
  double radius = 0;
  // The radius is the distance from the focus centre to the farthest tile corner, so a circle
  // gradient reaches position 1 exactly at that corner.
  for (double px : {0.0, tileW}) {
    for (double py : {0.0, tileH}) radius = std::max(radius, std::hypot(px - cx, py - cy));
  }
  // This floor keeps the circle division finite in a degenerate tile.
  radius = std::max(radius, 1e-9);

  for (int y = 0; y < image.height(); ++y) {
    // `renderFill` creates the image as Format_RGB32, so each scan line is one QRgb per pixel.
    // Pixels are sampled at their centres, hence the + 0.5.
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    const double ly = foldInto(y + 0.5 - tileY, tileH, mirrorY);
    for (int x = 0; x < image.width(); ++x) {
      const double lx = foldInto(x + 0.5 - tileX, tileW, mirrorX);
      double t = 0;
      // An a:path child selects a path gradient and otherwise a:lin is used. With neither, ang and
      // scaled read as defaults, giving a left-to-right linear gradient.
      if (path) {
        if (pathKind == "circle") {
          t = std::hypot(lx - cx, ly - cy) / radius;
        } else {  // rect, and shape (a background's shape is its rectangle)
          // tx and ty are the fractions of the way from the focus edge to the tile edge. Inside
          // the focus both are 0, and taking the larger gives rectangular contours. For example,
          // with tileW 100 and fx0 = fx1 = 50, lx = 75 gives tx = 25 / 50 = 0.5. When the focus
          // touches an edge, the pixels beyond it count as 1.
          double tx = 0, ty = 0;
          if (lx < fx0)
            tx = fx0 > 0 ? (fx0 - lx) / fx0 : 1;
          else if (lx > fx1)
            tx = tileW - fx1 > 0 ? (lx - fx1) / (tileW - fx1) : 1;
          if (ly < fy0)
            ty = fy0 > 0 ? (fy0 - ly) / fy0 : 1;
          else if (ly > fy1)
            ty = tileH - fy1 > 0 ? (ly - fy1) / (tileH - fy1) : 1;
          t = std::max(tx, ty);
        }
      } else if (scaled) {
        // The angle applies to the unit square, which is then stretched over the area.
        const double u = lx / tileW - 0.5;
        const double v = ly / tileH - 0.5;
        t = (u * cosA + v * sinA) / (std::fabs(cosA) + std::fabs(sinA)) + 0.5;
      } else {
        // The span is the tile's extent along the gradient direction in pixels, so the extreme
        // corners map to 0 and 1. For example, a 200 x 100 tile at 0 degrees has span 200, so lx =
        // 0 gives t = 0 and lx = 200 gives t = 1.
        const double span = tileW * std::fabs(cosA) + tileH * std::fabs(sinA);
        t = ((lx - tileW / 2) * cosA + (ly - tileH / 2) * sinA) / span + 0.5;
      }
      const int index = static_cast<int>(std::lround(std::clamp(t, 0.0, 1.0) * (kLutSize - 1)));
      line[x] = table[static_cast<std::size_t>(index)];
    }
  }
}

void drawPattern(QImage& image, const pugi::xml_node& fill, const ColorContext& context) {
  // An unknown preset name gives number 0, which falls back to pattern 1. Each cell is eight row
  // bytes, with bit 7 as the leftmost pixel. The pattern is anchored at the image origin through x
  // % 8 and y % 8.
  const int number = patternNumber(attributeNamed(fill, "prst").value());
  const auto cell = patternCell(number == 0 ? 1 : number);
  const QRgb fg = overWhite(resolveColor(colorChild(childNamed(fill, "fgClr")), context));
  const pugi::xml_node bgColor = colorChild(childNamed(fill, "bgClr"));
  // A fill with no background colour uses white for the unset bits.
  const QRgb bg = bgColor ? overWhite(resolveColor(bgColor, context)) : qRgb(255, 255, 255);
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    const std::uint8_t row = cell[static_cast<std::size_t>(y % 8)];
    for (int x = 0; x < image.width(); ++x) line[x] = (row & (0x80 >> (x % 8))) ? fg : bg;
  }
}

// Returns a null image when the blip has no embed id, when no lookup is given, or when the
// looked-up bytes are empty or cannot be decoded. The callers then leave the area white. A decoded
// picture is converted to premultiplied ARGB for painting.
QImage decodeBlip(const pugi::xml_node& fill, const ImageLookup& images) {
  const pugi::xml_node blip = childNamed(fill, "blip");
  const std::string relId = attributeNamed(blip, "embed").value();
  if (relId.empty() || !images) return {};
  const std::vector<std::uint8_t> bytes = images(relId);
  QImage picture;
  if (bytes.empty() || !picture.loadFromData(bytes.data(), static_cast<int>(bytes.size()))) return {};
  return picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The part of the picture a:srcRect keeps (negative insets are read as none).
QRectF sourceRect(const QImage& picture, const pugi::xml_node& fill) {
  // Insets are fractions of the picture size. For example, l = r = 0.25 on a 400-pixel-wide
  // picture keeps x = 100 and w = 200. The result is at least 1 x 1.
  const Insets crop = readInsets(childNamed(fill, "srcRect"));
  const double l = std::max(0.0, crop.l), t = std::max(0.0, crop.t);
  const double r = std::max(0.0, crop.r), b = std::max(0.0, crop.b);
  const double w = picture.width() * std::max(0.0, 1 - l - r);
  const double h = picture.height() * std::max(0.0, 1 - t - b);
  return {picture.width() * l, picture.height() * t, std::max(1.0, w), std::max(1.0, h)};
}

double blipOpacity(const pugi::xml_node& fill) {
  // amt of a:alphaModFix sets the painting opacity. With no a:alphaModFix the picture is opaque,
  // and the value is clamped to 0..1.
  return std::clamp(percentageAttribute(childNamed(childNamed(fill, "blip"), "alphaModFix"), "amt", 1.0), 0.0,
                    1.0);
}

void drawStretched(QImage& image, const pugi::xml_node& fill, const ImageLookup& images) {
  const QImage picture = decodeBlip(fill, images);
  if (picture.isNull()) return;
  // Fill-rectangle insets are not clamped. Negative ones push the target past the image edges, and
  // the painter clips what falls outside.
  const Insets to = readInsets(childNamed(childNamed(fill, "stretch"), "fillRect"));
  const QRectF target(image.width() * to.l, image.height() * to.t, image.width() * (1 - to.l - to.r),
                      image.height() * (1 - to.t - to.b));
  QPainter painter(&image);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.setOpacity(blipOpacity(fill));
  painter.drawImage(target, picture, sourceRect(picture, fill));
}

void drawTiled(QImage& image, const pugi::xml_node& fill, const ImageLookup& images, double pixelsPerEmu) {
  QImage picture = decodeBlip(fill, images);
  if (picture.isNull()) return;
  // The picture is cropped by a:srcRect first, so tiling and sizing apply to the kept part only.
  picture = picture.copy(sourceRect(picture, fill).toAlignedRect());
  const pugi::xml_node tile = childNamed(fill, "tile");
  // The picture's own resolution sets its natural size; 96 dpi when it gives none.
  const double dpiX = picture.dotsPerMeterX() > 0 ? picture.dotsPerMeterX() * 0.0254 : 96.0;
  const double dpiY = picture.dotsPerMeterY() > 0 ? picture.dotsPerMeterY() * 0.0254 : 96.0;
  const double sx = percentageAttribute(tile, "sx", 1.0);
  const double sy = percentageAttribute(tile, "sy", 1.0);
  // The tile size assumes the 96 dpi output of `renderFill`. For example, a 300-pixel picture at
  // 192 dpi with sx = 50 % gives 300 * 96 / 192 * 0.5 = 75 pixels. A negative scale uses its
  // magnitude here and mirrors the tile below.
  const int tileW = std::max(1, static_cast<int>(std::lround(picture.width() * 96.0 / dpiX * std::fabs(sx))));
  const int tileH =
      std::max(1, static_cast<int>(std::lround(picture.height() * 96.0 / dpiY * std::fabs(sy))));
  QImage scaledTile = picture.scaled(tileW, tileH, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  if (sx < 0 || sy < 0) scaledTile = scaledTile.mirrored(sx < 0, sy < 0);

  const std::string_view flip = attributeNamed(tile, "flip").value();
  const bool mirrorX = flip == "x" || flip == "xy";
  const bool mirrorY = flip == "y" || flip == "xy";
  // With flipping, every other tile is mirrored: the repeating unit is two tiles wide or high.
  QImage unit(tileW * (mirrorX ? 2 : 1), tileH * (mirrorY ? 2 : 1), QImage::Format_ARGB32_Premultiplied);
  unit.fill(Qt::transparent);
  {
    // The painter lives in its own scope so that it has finished with `unit` before `unit` becomes
    // the brush texture.
    QPainter p(&unit);
    p.drawImage(0, 0, scaledTile);
    if (mirrorX) p.drawImage(tileW, 0, scaledTile.mirrored(true, false));
    if (mirrorY) p.drawImage(0, tileH, scaledTile.mirrored(false, true));
    if (mirrorX && mirrorY) p.drawImage(tileW, tileH, scaledTile.mirrored(true, true));
  }

  // The first tile is aligned to the area (after scaling), then offset by tx, ty.
  const std::string_view align = attributeNamed(tile, "algn").value();
  // The alignment positions one tile relative to the image. For example, a 100-pixel tile in a
  // 1280-pixel-wide image with "ctr" gets ox = 590. Top and left alignments, and an absent algn,
  // leave the offset at 0.
  double ox = 0, oy = 0;
  if (align == "t" || align == "ctr" || align == "b")
    ox = (image.width() - tileW) / 2.0;
  else if (align == "tr" || align == "r" || align == "br")
    ox = image.width() - tileW;
  if (align == "l" || align == "ctr" || align == "r")
    oy = (image.height() - tileH) / 2.0;
  else if (align == "bl" || align == "b" || align == "br")
    oy = image.height() - tileH;
  // tx and ty are EMU offsets, converted with the same pixels-per-EMU scale as the image.
  ox += static_cast<double>(integerAttribute(tile, "tx", 0)) * pixelsPerEmu;
  oy += static_cast<double>(integerAttribute(tile, "ty", 0)) * pixelsPerEmu;

  QPainter painter(&image);
  painter.setOpacity(blipOpacity(fill));
  // The brush origin is rounded so that tiles land on whole pixels. fillRect then repeats the unit
  // from that origin in both directions across the image.
  painter.setBrushOrigin(QPointF(std::round(ox), std::round(oy)));
  painter.fillRect(image.rect(), QBrush(unit));
}

}  // namespace

QSize slidePixelSize(long long cxEmu, long long cyEmu) {
  // For example, 12192000 / 9525 = 1280 and 6858000 / 9525 = 720. A zero or negative size is
  // raised to one pixel.
  const int w = static_cast<int>(std::lround(static_cast<double>(cxEmu) / kEmuPerPixel));
  const int h = static_cast<int>(std::lround(static_cast<double>(cyEmu) / kEmuPerPixel));
  return {std::max(1, w), std::max(1, h)};
}

QImage renderFill(const pugi::xml_node& owner, const ColorContext& context, const ImageLookup& images,
                  long long cxEmu, long long cyEmu) {
  const QSize size = slidePixelSize(cxEmu, cyEmu);
  // RGB32 has no alpha, so every fill is composed over this white.
  QImage image(size, QImage::Format_RGB32);
  image.fill(qRgb(255, 255, 255));
  // 3780 dots per metre is about 96 dpi (3780 * 0.0254 = 96.01).
  image.setDotsPerMeterX(3780);
  image.setDotsPerMeterY(3780);
  const pugi::xml_node fill = fillElement(owner);
  // The scale is taken from the rounded pixel width, so EMU offsets follow the image actually
  // drawn. A non-positive cx falls back to the nominal 1 / 9525.
  const double pixelsPerEmu =
      cxEmu > 0 ? static_cast<double>(size.width()) / static_cast<double>(cxEmu) : 1.0 / kEmuPerPixel;
  switch (fillKind(fill)) {
    case FillKind::Solid:
      image.fill(overWhite(resolveColor(colorChild(fill), context)));
      break;
    case FillKind::Gradient:
      drawGradient(image, fill, context);
      break;
    case FillKind::Pattern:
      drawPattern(image, fill, context);
      break;
    case FillKind::Picture:
      drawStretched(image, fill, images);
      break;
    case FillKind::Texture:
      drawTiled(image, fill, images, pixelsPerEmu);
      break;
    default:
      break;  // no fill shows the white of the page
  }
  return image;
}

void savePng(const QImage& image, const std::string& fileName) {
  QByteArray bytes;
  // The PNG is encoded in memory first, so an encoding failure leaves any existing file untouched.
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) {
    throw Failure(ErrorNumber::AutomationUnspecified, "The slide image could not be encoded as PNG");
  }
  // errno is reset before the file is opened so that a stale value is not reported. When the
  // stream sets none, EACCES stands for a failed open and EIO for a failed write or close.
  errno = 0;
  std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
  if (!out) throw failureFromErrno(errno != 0 ? errno : EACCES, fileName);
  out.write(bytes.constData(), bytes.size());
  out.close();
  if (!out) throw failureFromErrno(errno != 0 ? errno : EIO, fileName);
}

}  // namespace deckweld::drawing
