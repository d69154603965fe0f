// The first slide's picture as the list's tooltip shows it: fitted to its box,
// never enlarged, and refused unread when it claims to be huge.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <string>

#include "app/listview/ThumbnailImage.h"
#include "platform/PresentationPreview.h"

namespace deckweld {
namespace {

std::string encoded(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes.toStdString();
}

std::string picture(int width, int height, const char* format) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  return encoded(image, format);
}

TEST(ThumbnailImageTest, FitsTheBoxKeepingTheShape) {
  const QSize box(240, 180);
  const struct {
    const char* name;
    std::string bytes;
    QSize shown;
  } cases[] = {
      {"4:3 jpeg", picture(320, 240, "JPEG"), QSize(240, 180)},
      {"16:9 png", picture(256, 144, "PNG"), QSize(240, 135)},
      {"portrait", picture(300, 600, "PNG"), QSize(90, 180)},
      {"small, not enlarged", picture(100, 50, "PNG"), QSize(100, 50)},
  };
  for (const auto& c : cases) EXPECT_EQ(thumbnailImage(c.bytes, box).size(), c.shown) << c.name;
}

TEST(ThumbnailImageTest, RefusesWhatIsNoPictureOrTooLarge) {
  // A picture of more than kMaxThumbnailPixels compresses to a few kilobytes;
  // decoding it would take far more memory than any tooltip needs.
  QImage huge(4100, 4100, QImage::Format_Mono);
  huge.fill(0);
  const std::string hugeBytes = encoded(huge, "PNG");
  ASSERT_LT(hugeBytes.size(), kMaxThumbnailBytes);
  std::string tooManyBytes = picture(64, 64, "PNG");
  tooManyBytes.resize(kMaxThumbnailBytes + 1);

  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"words", "just some words"},
      {"huge", hugeBytes},
      {"too many bytes", tooManyBytes},
      {"cut short", picture(320, 240, "PNG").substr(0, 20)},
  };
  for (const auto& c : cases) EXPECT_TRUE(thumbnailImage(c.bytes, QSize(240, 180)).isNull()) << c.name;
}

}  // namespace
}  // namespace deckweld
