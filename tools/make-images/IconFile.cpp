/*
 * Turns Qt images into the bytes of a Windows icon or cursor file. Each image first becomes a
 * 32-bit bitmap followed by its one-bit mask. Then come a 6-byte header and one 16-byte directory
 * entry per image, each entry holding the offset of its bitmap, and the bitmaps follow in the same
 * order. put16 and put32 write every number low byte first.
 */
#include "tools/make-images/IconFile.h"

#include <stdexcept>

namespace deckweld::resources {

namespace {

void put16(std::string& out, unsigned value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

void put32(std::string& out, std::uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}

// BITMAPINFOHEADER, then the colour rows and the mask rows, both bottom-up.
// The header's height counts both bitmaps.
std::string bitmapOf(const QImage& source) {
  const QImage image = source.convertToFormat(QImage::Format_ARGB32);
  const int w = image.width();
  const int h = image.height();
  // Mask rows hold one bit per pixel, padded to whole 32-bit words: a width of 16 or 32 gives 4
  // bytes per row, a width of 48 gives 8.
  const int maskStride = ((w + 31) / 32) * 4;
  std::string out;
  put32(out, 40);
  put32(out, static_cast<std::uint32_t>(w));
  put32(out, static_cast<std::uint32_t>(2 * h));
  put16(out, 1);   // planes
  put16(out, 32);  // bits per pixel
  put32(out, 0);   // no compression
  // The image size for a 32 x 32 picture is 4096 colour bytes plus 128 mask bytes, 4224 in all.
  put32(out, static_cast<std::uint32_t>(w * h * 4 + maskStride * h));
  put32(out, 0);
  put32(out, 0);
  put32(out, 0);
  put32(out, 0);
  for (int y = h - 1; y >= 0; --y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    for (int x = 0; x < w; ++x) {
      // Each pixel goes out as blue, green, red, alpha; the conversion to ARGB32 above makes the
      // alpha straight rather than premultiplied.
      out += static_cast<char>(qBlue(line[x]));
      out += static_cast<char>(qGreen(line[x]));
      out += static_cast<char>(qRed(line[x]));
      out += static_cast<char>(qAlpha(line[x]));
    }
  }
  for (int y = h - 1; y >= 0; --y) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    std::string row(static_cast<std::size_t>(maskStride), '\0');
    for (int x = 0; x < w; ++x) {
      // A set bit is a transparent pixel.
      if (qAlpha(line[x]) < 128) row[static_cast<std::size_t>(x / 8)] |= static_cast<char>(0x80 >> (x % 8));
    }
    out += row;
  }
  return out;
}

}  // namespace

std::string iconFileBytes(const std::vector<IconEntry>& entries, bool cursor) {
  if (entries.empty()) throw std::invalid_argument("an icon file needs at least one picture");
  std::vector<std::string> bitmaps;
  for (const IconEntry& e : entries) {
    // A null image has width 0, so it passes the size tests and is stopped by isNull.
    if (e.image.width() > 256 || e.image.height() > 256 || e.image.isNull()) {
      throw std::invalid_argument("icon pictures are 1 to 256 pixels wide and high");
    }
    bitmaps.push_back(bitmapOf(e.image));
  }
  std::string out;
  put16(out, 0);
  put16(out, cursor ? 2 : 1);
  put16(out, static_cast<unsigned>(entries.size()));
  // The first bitmap starts right after the header and the directory: with two entries that is 6 +
  // 32 = 38. With a 32-pixel and a 16-pixel picture, the second bitmap then starts at 38 + 4264 =
  // 4302.
  std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const IconEntry& e = entries[i];
    // The directory's size fields are single bytes holding 0 to 255, so 256 is written as 0.
    out += static_cast<char>(e.image.width() == 256 ? 0 : e.image.width());
    out += static_cast<char>(e.image.height() == 256 ? 0 : e.image.height());
    out += '\0';  // no palette
    out += '\0';
    // An icon gives planes and bit count here; a cursor gives its hotspot.
    put16(out, cursor ? static_cast<unsigned>(e.hotspot.x()) : 1);
    put16(out, cursor ? static_cast<unsigned>(e.hotspot.y()) : 32);
    put32(out, static_cast<std::uint32_t>(bitmaps[i].size()));
    put32(out, offset);
    offset += static_cast<std::uint32_t>(bitmaps[i].size());
  }
  for (const std::string& b : bitmaps) out += b;
  return out;
}

}  // namespace deckweld::resources
