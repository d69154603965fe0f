// Window lengths are given in twips; the screen counts 15 twips to a pixel
// (96 dots per inch at 100 % scale).
#pragma once

#include <QRect>

namespace deckweld {

inline constexpr int kTwipsPerPixel = 15;

// Rounded to the nearest pixel.
constexpr int twipsToPixels(int twips) { return (twips + kTwipsPerPixel / 2) / kTwipsPerPixel; }

inline QRect twipsRect(int left, int top, int width, int height) {
  return {twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height)};
}

}  // namespace deckweld
