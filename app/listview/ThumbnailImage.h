// The first slide's picture of a file, made fit for a tooltip. A stored
// picture comes from a file the user has not opened yet: its size is checked
// before a pixel is decoded, and it is decoded straight to the size shown.
#pragma once

#include <QImage>
#include <QSize>
#include <string>

namespace deckweld {

// The largest picture decoded at all: a thumbnail is some hundred pixels
// across, and one that claims more than this is refused rather than decoded.
inline constexpr int kMaxThumbnailPixels = 4096 * 4096;

// `bytes` (JPEG, PNG, ...) scaled to fit `box`, keeping its shape (never
// enlarged); a null image when they are not a picture, claim more than
// kMaxThumbnailPixels, or more than kMaxThumbnailBytes were handed over.
QImage thumbnailImage(const std::string& bytes, QSize box);

}  // namespace deckweld
