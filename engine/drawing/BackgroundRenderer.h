// Draws a fill over a whole slide, as a slide background shows it, into an
// image at 96 dpi of the slide's size (12192000 x 6858000 EMU -> 1280 x 720
// pixels): solid colours, linear and path gradients, the preset patterns,
// stretched pictures and tiled textures, all over white where they are not
// opaque. Picture effects inside a:blip (duotone, grey scale, ...) and the
// effect list are not drawn.
#pragma once

#include <QImage>
#include <QSize>
#include <pugixml.hpp>
#include <string>

#include "engine/drawing/Colors.h"
#include "engine/drawing/FillFormatXml.h"

namespace deckweld::drawing {

constexpr double kEmuPerPixel = 9525.0;  // 914400 EMU per inch at 96 pixels per inch

// The pixel size of a slide of cx x cy EMU at 96 dpi (at least 1 x 1).
QSize slidePixelSize(long long cxEmu, long long cyEmu);

// Renders the fill among the children of `owner` (p:bgPr, or any element
// holding a fill) over a slide of cx x cy EMU. Images come from `images`; a
// picture that is missing or cannot be decoded leaves the area white.
QImage renderFill(const pugi::xml_node& owner, const ColorContext& context, const ImageLookup& images,
                  long long cxEmu, long long cyEmu);

// Writes an image as a PNG file; the failure of the file system when it cannot.
void savePng(const QImage& image, const std::string& fileName);

}  // namespace deckweld::drawing
