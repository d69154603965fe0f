// Writes Windows icon (.ico) and cursor (.cur) files: an icon directory whose
// entries are 32-bit device-independent bitmaps with an alpha channel and the
// one-bit transparency mask that older readers use.
#pragma once

#include <QImage>
#include <QPoint>
#include <string>
#include <vector>

namespace deckweld::resources {

struct IconEntry {
  QImage image;    // at most 256 x 256
  QPoint hotspot;  // cursors only
};

// The file's bytes; cursor selects the .cur form (type 2, hotspots).
std::string iconFileBytes(const std::vector<IconEntry>& entries, bool cursor);

}  // namespace deckweld::resources
