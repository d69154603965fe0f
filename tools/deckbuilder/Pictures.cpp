// Pictures drawn in code for picture shapes and picture backgrounds: simple
// deterministic patterns written as PNG, of any size (large ones feed the
// memory benchmarks).
#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <stdexcept>

#include "tools/deckbuilder/DeckBuilder.h"

namespace deckweld::deckbuilder {
namespace {

// Unpacks 0xRRGGBB: for 0x336699, red is 0x33, green 0x66 and blue 0x99, and any bits above the
// low 24 are dropped.
QRgb toQRgb(std::uint32_t rgb) { return qRgb((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

void drawChecker(QImage& image, QRgb a, QRgb b) {
  // Cells are an eighth of the shorter side, at least 4 pixels. A 200×100 image gets 12-pixel
  // cells, a 20×20 one gets 4, and the top-left cell is colour a.
  const int cell = std::max(4, std::min(image.width(), image.height()) / 8);
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) line[x] = ((x / cell + y / cell) % 2 == 0) ? a : b;
  }
}

void drawStripes(QImage& image, QRgb a, QRgb b) {
  // Bands are a twelfth of the width, at least 3 pixels, and run diagonally because x+y is banded.
  // Width 120 gives band 10, so pixel (5,7) falls in band 1 and takes b.
  const int band = std::max(3, image.width() / 12);
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) line[x] = (((x + y) / band) % 2 == 0) ? a : b;
  }
}

void drawRings(QImage& image, QRgb a, QRgb b) {
  image.fill(b);
  QPainter painter(&image);
  // Without antialiasing the ring edges carry no blended pixels, so the picture holds only the two
  // colours.
  painter.setRenderHint(QPainter::Antialiasing, false);
  painter.setPen(Qt::NoPen);
  const int w = image.width();
  const int h = image.height();
  const int steps = 6;
  for (int i = 0; i < steps; ++i) {
    painter.setBrush(QColor::fromRgb(i % 2 == 0 ? a : b));
    // Each step insets the ellipse by a twelfth of the size on every side and paints over the last
    // one. Width 120 gives widths 120, 100, ..., 20, alternating a and b.
    const int dx = w * i / (2 * steps);
    const int dy = h * i / (2 * steps);
    painter.drawEllipse(dx, dy, w - 2 * dx, h - 2 * dy);
  }
}

// A fixed linear congruential sequence: the same picture on every run.
void drawNoise(QImage& image, QRgb a, QRgb b) {
  std::uint32_t state = 0x2021u;
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      state = state * 1664525u + 1013904223u;
      // The top 8 bits of the state weight the two colours: 255 gives a and 0 gives b. Red 200
      // against 0 at weight 128 gives 200*128/255 = 100.
      const int mix = static_cast<int>(state >> 24);
      auto blend = [mix](int p, int q) { return (p * mix + q * (255 - mix)) / 255; };
      line[x] = qRgb(blend(qRed(a), qRed(b)), blend(qGreen(a), qGreen(b)), blend(qBlue(a), qBlue(b)));
    }
  }
}

}  // namespace

std::string pictureBytes(const PictureSpec& picture) {
  // Ready-made bytes are returned untouched, with no size check.
  if (!picture.bytes.empty()) return picture.bytes;
  if (picture.width <= 0 || picture.height <= 0) throw std::invalid_argument("a picture needs a size");
  QImage image(picture.width, picture.height, QImage::Format_RGB32);
  const QRgb a = toQRgb(picture.first);
  const QRgb b = toQRgb(picture.second);
  switch (picture.style) {
    case PictureSpec::Style::Checker:
      drawChecker(image, a, b);
      break;
    case PictureSpec::Style::Stripes:
      drawStripes(image, a, b);
      break;
    case PictureSpec::Style::Rings:
      drawRings(image, a, b);
      break;
    case PictureSpec::Style::Noise:
      drawNoise(image, a, b);
      break;
  }
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) throw std::runtime_error("cannot encode a PNG picture");
  // The length is passed explicitly because PNG data holds zero bytes.
  return std::string(data.constData(), static_cast<std::size_t>(data.size()));
}

}  // namespace deckweld::deckbuilder
