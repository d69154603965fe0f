// The 24 preset textures of the engine (msoTexturePapyrus = 1 ...
// msoTextureMediumWood = 24): tileable images the engine draws itself, the
// same pixels and the same PNG bytes on every run. A tiled picture whose image
// is one of them reads back as that preset texture.
#pragma once

#include <QImage>
#include <cstdint>
#include <string_view>
#include <vector>

namespace deckweld::drawing {

constexpr int kPresetTextureCount = 24;
constexpr int kPresetTextureSize = 128;  // pixels each way, at 96 dpi

// The name of a preset texture ("papyrus", "canvas", ...), empty outside 1..24.
std::string_view presetTextureName(int number);

// The image of preset texture 1..24; fails with invalid argument (5) otherwise.
const QImage& presetTextureImage(int number);
// Its PNG bytes, as they are embedded in a presentation.
const std::vector<std::uint8_t>& presetTexturePng(int number);

// Which preset texture an embedded image is: the same bytes, or an image of
// the same size with the same pixels (a package re-saved by another writer);
// 0 when it is none of them.
int presetTextureOf(const std::vector<std::uint8_t>& imageBytes);

}  // namespace deckweld::drawing
