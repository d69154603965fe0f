// The preset textures: 24 distinct tileable images that are recognised again
// by their bytes or, after another writer re-encoded them, by their pixels.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <cmath>
#include <set>

#include "engine/drawing/Textures.h"
#include "platform/Failure.h"

namespace deckweld::drawing {
namespace {

std::vector<std::uint8_t> encode(const QImage& image, const char* format, int quality) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(image.save(&buffer, format, quality));
  return {bytes.begin(), bytes.end()};
}

// Mean difference of the colours of two columns (or, when `rows`, two rows).
double lineDifference(const QImage& image, int a, int b, bool rows) {
  double sum = 0;
  for (int i = 0; i < kPresetTextureSize; ++i) {
    const QRgb p = rows ? image.pixel(i, a) : image.pixel(a, i);
    const QRgb q = rows ? image.pixel(i, b) : image.pixel(b, i);
    sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
  }
  return sum / (3.0 * kPresetTextureSize);
}

class PresetTextureTest : public ::testing::TestWithParam<int> {};

TEST_P(PresetTextureTest, IsRecognisedByItsBytesAndByItsPixels) {
  const int number = GetParam();
  const auto& png = presetTexturePng(number);
  ASSERT_FALSE(png.empty());
  EXPECT_EQ(presetTextureOf(png), number);
  const QImage& image = presetTextureImage(number);
  EXPECT_EQ(image.width(), kPresetTextureSize);
  EXPECT_EQ(image.height(), kPresetTextureSize);
  // Another writer's PNG of the same pixels is still the preset.
  const auto reencoded = encode(image, "PNG", 0);
  ASSERT_NE(reencoded, png);
  EXPECT_EQ(presetTextureOf(reencoded), number);
}

TEST_P(PresetTextureTest, RepeatsWithoutASeam) {
  // Across the tile's edge the colours change no more than between neighbours
  // inside it (with a margin for the texture's own grain).
  const QImage& image = presetTextureImage(GetParam());
  const int last = kPresetTextureSize - 1;
  for (bool rows : {false, true}) {
    double inside = 0;
    for (int i = 1; i < last; ++i) inside = std::max(inside, lineDifference(image, i, i + 1, rows));
    EXPECT_LE(lineDifference(image, last, 0, rows), inside * 1.5 + 2.0)
        << presetTextureName(GetParam()) << (rows ? " rows" : " columns");
  }
}

INSTANTIATE_TEST_SUITE_P(All24, PresetTextureTest, ::testing::Range(1, kPresetTextureCount + 1));

TEST(PresetTextureSetTest, TexturesAreDistinctAndNamed) {
  std::set<std::vector<std::uint8_t>> seen;
  for (int n = 1; n <= kPresetTextureCount; ++n) {
    EXPECT_TRUE(seen.insert(presetTexturePng(n)).second) << presetTextureName(n);
    EXPECT_FALSE(presetTextureName(n).empty());
  }
  EXPECT_EQ(presetTextureName(1), "papyrus");
  EXPECT_EQ(presetTextureName(24), "medium wood");
}

TEST(PresetTextureSetTest, OtherImagesAreNoPreset) {
  QImage almost = presetTextureImage(9).copy();
  almost.setPixel(5, 5, qRgb(1, 2, 3));
  EXPECT_EQ(presetTextureOf(encode(almost, "PNG", -1)), 0);
  // A lossy copy shows nearly the same but is the user's own picture.
  EXPECT_EQ(presetTextureOf(encode(presetTextureImage(9), "JPEG", 95)), 0);
  EXPECT_EQ(presetTextureOf({}), 0);
  EXPECT_EQ(presetTextureOf({'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'}), 0);
}

TEST(PresetTextureSetTest, NumbersOutsideTheRangeFail) {
  for (int number : {-2, 0, 25}) {
    try {
      presetTexturePng(number);
      ADD_FAILURE() << number;
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.number(), ErrorNumber::InvalidArgument);
    }
  }
}

}  // namespace
}  // namespace deckweld::drawing
