// The list's tooltip as rich text: the lines kept as written, the picture
// carried in the text at the size it is shown.
#include <gtest/gtest.h>

#include <QImage>
#include <QString>

#include "app/listview/PreviewTooltip.h"

namespace deckweld {
namespace {

QImage picture(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::darkGreen);
  return image;
}

TEST(PreviewTooltipTest, KeepsTheLinesAsWrittenAndShowsThePictureWithinItsBox) {
  const struct {
    const char* name;
    QImage thumbnail;
    const char* img;  // "" when no picture is to be shown
  } cases[] = {
      {"fitted", picture(240, 180), "width=\"240\" height=\"180\""},
      // Decoded for a screen scaled by 2: the same place, twice the pixels.
      {"for a scaled screen", picture(480, 360), "width=\"240\" height=\"180\""},
      {"wide", picture(480, 270), "width=\"240\" height=\"135\""},
      {"small, not enlarged", picture(100, 50), "width=\"100\" height=\"50\""},
      {"no picture", QImage(), ""},
  };
  for (const auto& c : cases) {
    const QString tooltip =
        previewTooltip({"Slides: <3> & more", "Page: 1 x 1 cm"}, c.thumbnail, QSize(240, 180));
    EXPECT_TRUE(tooltip.contains(QStringLiteral("Slides: &lt;3&gt; &amp; more<br>Page: 1 x 1 cm")))
        << c.name << ": " << tooltip.toStdString();
    if (*c.img) {
      EXPECT_TRUE(tooltip.contains(QStringLiteral("<img src=\"data:image/png;base64,"))) << c.name;
      EXPECT_TRUE(tooltip.contains(QLatin1String(c.img))) << c.name;
    } else {
      EXPECT_FALSE(tooltip.contains(QStringLiteral("<img"))) << c.name;
    }
  }
}

}  // namespace
}  // namespace deckweld
