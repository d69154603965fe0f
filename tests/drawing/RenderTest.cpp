// Rendering of background fills to an image of the slide at 96 dpi.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QTemporaryDir>
#include <cmath>
#include <map>

#include "engine/drawing/BackgroundRenderer.h"
#include "platform/Failure.h"

namespace deckweld::drawing {
namespace {

// 12192000 / 9525 = 1280 and 6858000 / 9525 = 720, so at 9525 EMU per pixel this size renders as
// 1280 x 720.
constexpr long long kWide = 12192000;  // 16:9
constexpr long long kHigh = 6858000;
// 952500 / 9525 = 100 and 476250 / 9525 = 50, which is the size PixelsShowTheFill asserts before
// it probes.
constexpr long long kSmallW = 952500;  // 100 x 50 pixels keep the tests quick
constexpr long long kSmallH = 476250;

// One expected colour at a spot given as fractions of the image, so a probe stays valid if the
// render size changes.
struct Probe {
  double x;  // fraction of the width (0 = first pixel, 1 = last pixel)
  double y;
  // Packed 0xRRGGBB, red in bits 16 to 23; it is unpacked the same way before the comparison.
  std::uint32_t rgb;
  // The largest allowed absolute difference, checked on each channel separately rather than
  // summed.
  int tolerance;
};

// One parameterised fill case; `name` becomes the gtest parameter name, so it must be unique and
// made of letters only.
struct RenderCase {
  const char* name;
  std::string fill;
  std::vector<Probe> probes;
};

// Lets gtest show a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const RenderCase& c, std::ostream* os) { *os << c.name; }

// No resolution is set, so the stretched cases depend only on the quadrants; they probe near each
// corner with tolerance 10 to allow for smoothing at the seams.
QImage twoByTwo() {
  // red | green
  // blue | white
  QImage image(2, 2, QImage::Format_RGB32);
  image.setPixel(0, 0, qRgb(255, 0, 0));
  image.setPixel(1, 0, qRgb(0, 255, 0));
  image.setPixel(0, 1, qRgb(0, 0, 255));
  image.setPixel(1, 1, qRgb(255, 255, 255));
  return image;
}

QImage oneByTwo() {
  // A 10 x 10 tile, left half black, right half white, at 96 dpi.
  QImage image(10, 10, QImage::Format_RGB32);
  // 3780 dots per metre is 96 dpi (3780 x 0.0254 = 96.01), so at 100 % tile scale one tile pixel
  // is one slide pixel and the tiled cases expect a period of 10 pixels.
  image.setDotsPerMeterX(3780);
  image.setDotsPerMeterY(3780);
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 10; ++x) image.setPixel(x, y, x < 5 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
  }
  return image;
}

// Encodes in memory so the lookup can serve picture bytes without files; the result of save is not
// checked.
std::vector<std::uint8_t> png(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return {bytes.begin(), bytes.end()};
}

// Maps relationship ids to picture bytes: rIdBroken yields two bytes that are not an image, and
// any unknown id yields an empty vector.
ImageLookup images() {
  return [](const std::string& id) -> std::vector<std::uint8_t> {
    if (id == "rIdQuad") return png(twoByTwo());
    if (id == "rIdHalf") return png(oneByTwo());
    if (id == "rIdBroken") return {'x', 'y'};
    return {};
  };
}

// Wraps the fill in a p:bgPr element with an empty effect list, as a slide background is stored,
// and renders it with a default colour context. A string that fails to parse is reported but still
// rendered.
QImage render(const std::string& fill, long long cx = kSmallW, long long cy = kSmallH) {
  pugi::xml_document doc;
  EXPECT_TRUE(doc.load_string(("<p:bgPr>" + fill + "<a:effectLst/></p:bgPr>").c_str())) << fill;
  return renderFill(doc.document_element(), ColorContext{}, images(), cx, cy);
}

class RenderFillTest : public ::testing::TestWithParam<RenderCase> {};

TEST_P(RenderFillTest, PixelsShowTheFill) {
  const RenderCase& c = GetParam();
  const QImage image = render(c.fill);
  ASSERT_EQ(image.size(), QSize(100, 50));
  for (const Probe& p : c.probes) {
    // Fractions map onto pixel centres: 1 gives pixel 99 of 100, and 0.5 gives lround(49.5) = 50.
    // Probes such as 6 / 99.0 therefore hit exactly pixel 6.
    const int x = static_cast<int>(std::lround(p.x * (image.width() - 1)));
    const int y = static_cast<int>(std::lround(p.y * (image.height() - 1)));
    const QRgb pixel = image.pixel(x, y);
    const int expected[3] = {static_cast<int>((p.rgb >> 16) & 0xFF), static_cast<int>((p.rgb >> 8) & 0xFF),
                             static_cast<int>(p.rgb & 0xFF)};
    const int actual[3] = {qRed(pixel), qGreen(pixel), qBlue(pixel)};
    for (int i = 0; i < 3; ++i) {
      EXPECT_LE(std::abs(actual[i] - expected[i]), p.tolerance)
          << c.name << " at " << x << "," << y << ": " << std::hex << (pixel & 0xFFFFFF) << " not " << p.rgb;
    }
  }
}

// Stop positions are in thousandths of a percent, so 100000 is the far end. A point halfway
// between red and blue is expected to be about 0x800080.
constexpr const char* kRedToBlue =
    R"(<a:gsLst><a:gs pos="0"><a:srgbClr val="FF0000"/></a:gs><a:gs pos="100000"><a:srgbClr val="0000FF"/></a:gs></a:gsLst>)";

// `extra` goes inside the opening tag, so it must begin with a space, as in ` flip="x"`.
std::string gradient(const std::string& shape, const std::string& extra = "") {
  return std::string("<a:gradFill") + extra + ">" + kRedToBlue + shape + "</a:gradFill>";
}

const std::string kLin0 = gradient(R"(<a:lin ang="0" scaled="1"/>)");
// Angles are in 60000ths of a degree: 5400000 is 90, 10800000 is 180 and 2700000 is 45.
const std::string kLin90 = gradient(R"(<a:lin ang="5400000" scaled="0"/>)");
const std::string kLin180 = gradient(R"(<a:lin ang="10800000" scaled="0"/>)");
const std::string kLin45Scaled = gradient(R"(<a:lin ang="2700000" scaled="1"/>)");
// A fillToRect inset 50 % from every side shrinks to the centre point, so red sits there and blue
// in the corners.
const std::string kCircle =
    gradient(R"(<a:path path="circle"><a:fillToRect l="50000" t="50000" r="50000" b="50000"/></a:path>)");
const std::string kRectPath =
    gradient(R"(<a:path path="rect"><a:fillToRect l="50000" t="50000" r="50000" b="50000"/></a:path>)");
// With r and b at 100 % the focus collapses onto the top left corner, and the far corners are
// blue.
const std::string kFromCorner =
    gradient(R"(<a:path path="rect"><a:fillToRect r="100000" b="100000"/></a:path>)");
// tileRect r=50000 narrows the gradient to the left half; flip x mirrors the next tile, so the
// middle is blue and both edges are red.
const std::string kTiledMirrored =
    gradient(R"(<a:lin ang="0" scaled="1"/><a:tileRect r="50000"/>)", R"( flip="x")");
const std::string kThreeStops =
    R"(<a:gradFill><a:gsLst><a:gs pos="0"><a:srgbClr val="000000"/></a:gs><a:gs pos="50000"><a:srgbClr val="FFFFFF"/></a:gs><a:gs pos="100000"><a:srgbClr val="000000"/></a:gs></a:gsLst><a:lin ang="0"/></a:gradFill>)";

// Worked numbers: half-transparent black over white gives 255 x 0.5 = 127.5, hence 0x808080 within
// 1. The horizontal lines repeat every 8 pixels, so rows 0 and 8 are red and row 2 is green. tx
// 47625 EMU is 5 pixels, so column 0 falls in the white half. sx 200000 doubles the tile to 20
// pixels, black at 0 to 9. The "r" alignment ends a tile at the right edge, which is white.
const RenderCase kRenderCases[] = {
    // NOLINT(cert-err58-cpp)
    {"solid",
     R"(<a:solidFill><a:srgbClr val="3366CC"/></a:solidFill>)",
     {{0, 0, 0x3366CC, 0}, {1, 1, 0x3366CC, 0}}},
    {"solidHalfTransparentOverWhite",
     R"(<a:solidFill><a:srgbClr val="000000"><a:alpha val="50000"/></a:srgbClr></a:solidFill>)",
     {{0.5, 0.5, 0x808080, 1}}},
    {"solidThemeColour",
     R"(<a:solidFill><a:schemeClr val="accent1"/></a:solidFill>)",
     {{0.5, 0.5, 0x4472C4, 0}}},
    {"linearLeftToRight",
     kLin0,
     {{0, 0.5, 0xFF0000, 4}, {1, 0.5, 0x0000FF, 4}, {0.5, 0.5, 0x800080, 4}, {0.5, 0, 0x800080, 4}}},
    {"linearTopToBottom", kLin90, {{0.5, 0, 0xFF0000, 8}, {0.5, 1, 0x0000FF, 8}, {0, 0.5, 0x800080, 6}}},
    {"linearRightToLeft", kLin180, {{0, 0.5, 0x0000FF, 4}, {1, 0.5, 0xFF0000, 4}}},
    {"linear45ScaledRunsCornerToCorner",
     kLin45Scaled,
     {{0, 0, 0xFF0000, 8}, {1, 1, 0x0000FF, 8}, {1, 0, 0x800080, 8}, {0, 1, 0x800080, 8}}},
    {"threeStops",
     kThreeStops,
     {{0, 0.5, 0x000000, 6}, {0.5, 0.5, 0xFFFFFF, 6}, {1, 0.5, 0x000000, 6}, {0.25, 0.5, 0x808080, 6}}},
    {"circleFromCentre", kCircle, {{0.5, 0.5, 0xFF0000, 8}, {0, 0, 0x0000FF, 8}, {1, 1, 0x0000FF, 8}}},
    {"rectFromCentre",
     kRectPath,
     {{0.5, 0.5, 0xFF0000, 8}, {0, 0.5, 0x0000FF, 8}, {0.5, 0, 0x0000FF, 12}, {0.25, 0.5, 0x800080, 8}}},
    {"rectFromTopLeftCorner", kFromCorner, {{0, 0, 0xFF0000, 8}, {1, 1, 0x0000FF, 8}, {1, 0, 0x0000FF, 8}}},
    {"tileRectMirrored",
     kTiledMirrored,
     {{0, 0.5, 0xFF0000, 8}, {0.49, 0.5, 0x0000FF, 12}, {1, 0.5, 0xFF0000, 8}}},
    {"patternChecker",
     R"(<a:pattFill prst="pct50"><a:fgClr><a:srgbClr val="000000"/></a:fgClr><a:bgClr><a:srgbClr val="FFFFFF"/></a:bgClr></a:pattFill>)",
     {{0, 0, 0x000000, 0}, {0.01, 0, 0xFFFFFF, 0}}},
    {"patternHorizontalLines",
     R"(<a:pattFill prst="horz"><a:fgClr><a:srgbClr val="FF0000"/></a:fgClr><a:bgClr><a:srgbClr val="00FF00"/></a:bgClr></a:pattFill>)",
     {{0.5, 0, 0xFF0000, 0}, {0.5, 2 / 49.0, 0x00FF00, 0}, {0.5, 8 / 49.0, 0xFF0000, 0}}},
    {"stretchedPicture",
     R"(<a:blipFill><a:blip r:embed="rIdQuad"/><a:stretch><a:fillRect/></a:stretch></a:blipFill>)",
     {{0.05, 0.05, 0xFF0000, 10},
      {0.95, 0.05, 0x00FF00, 10},
      {0.05, 0.95, 0x0000FF, 10},
      {0.95, 0.95, 0xFFFFFF, 10}}},
    {"stretchedPictureCropped",
     R"(<a:blipFill><a:blip r:embed="rIdQuad"/><a:srcRect r="50000" b="50000"/><a:stretch><a:fillRect/></a:stretch></a:blipFill>)",
     {{0.1, 0.1, 0xFF0000, 10}, {0.9, 0.9, 0xFF0000, 10}}},
    {"stretchedPictureInset",
     R"(<a:blipFill><a:blip r:embed="rIdQuad"/><a:stretch><a:fillRect l="50000"/></a:stretch></a:blipFill>)",
     {{0.2, 0.5, 0xFFFFFF, 0}, {0.6, 0.1, 0xFF0000, 10}}},
    {"pictureHalfTransparent",
     R"(<a:blipFill><a:blip r:embed="rIdQuad"><a:alphaModFix amt="50000"/></a:blip><a:stretch/></a:blipFill>)",
     {{0.05, 0.05, 0xFF8080, 12}}},
    {"brokenPictureLeavesWhite",
     R"(<a:blipFill><a:blip r:embed="rIdBroken"/><a:stretch/></a:blipFill>)",
     {{0.5, 0.5, 0xFFFFFF, 0}}},
    {"tiledTexture",
     R"(<a:blipFill><a:blip r:embed="rIdHalf"/><a:tile tx="0" ty="0" sx="100000" sy="100000" flip="none" algn="tl"/></a:blipFill>)",
     {{0, 0, 0x000000, 0},
      {6 / 99.0, 0, 0xFFFFFF, 0},
      {10 / 99.0, 0.5, 0x000000, 0},
      {16 / 99.0, 0.5, 0xFFFFFF, 0}}},
    {"tiledOffsetByEmu",
     R"(<a:blipFill><a:blip r:embed="rIdHalf"/><a:tile tx="47625" ty="0" sx="100000" sy="100000" flip="none" algn="tl"/></a:blipFill>)",
     {{0, 0, 0xFFFFFF, 0}, {5 / 99.0, 0, 0x000000, 0}}},
    {"tiledFlippedX",
     R"(<a:blipFill><a:blip r:embed="rIdHalf"/><a:tile sx="100000" sy="100000" flip="x" algn="tl"/></a:blipFill>)",
     {{0, 0, 0x000000, 0},
      {10 / 99.0, 0, 0xFFFFFF, 0},
      {19 / 99.0, 0, 0x000000, 0},
      {20 / 99.0, 0, 0x000000, 0}}},
    {"tiledDoubleSize",
     R"(<a:blipFill><a:blip r:embed="rIdHalf"/><a:tile sx="200000" sy="200000" algn="tl"/></a:blipFill>)",
     {{7 / 99.0, 0, 0x000000, 0}, {13 / 99.0, 0, 0xFFFFFF, 0}, {27 / 99.0, 0, 0x000000, 0}}},
    {"tiledAlignedRight",
     R"(<a:blipFill><a:blip r:embed="rIdHalf"/><a:tile sx="100000" sy="100000" algn="r"/></a:blipFill>)",
     {{1, 0.5, 0xFFFFFF, 0}, {94 / 99.0, 0.5, 0x000000, 0}}},
    {"noFillIsWhite", R"(<a:noFill/>)", {{0.5, 0.5, 0xFFFFFF, 0}}},
};

INSTANTIATE_TEST_SUITE_P(Fills, RenderFillTest, ::testing::ValuesIn(kRenderCases),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// 9144000 / 9525 = 960. A zero slide size still yields a 1 x 1 image rather than an empty one.
TEST(RenderSizeTest, SlideSizesGiveTheirPixelsAt96Dpi) {
  EXPECT_EQ(slidePixelSize(kWide, kHigh), QSize(1280, 720));
  EXPECT_EQ(slidePixelSize(9144000, 6858000), QSize(960, 720));
  EXPECT_EQ(slidePixelSize(0, 0), QSize(1, 1));
  const QImage image = render(kLin0, kWide, kHigh);
  EXPECT_EQ(image.size(), QSize(1280, 720));
}

// phClr takes its base colour from the context's placeholder before the shade is applied; a null
// image lookup is enough here because no picture is referenced.
TEST(RenderSizeTest, APhClrResolvesThroughThePlaceholder) {
  pugi::xml_document doc;
  doc.load_string(
      R"(<p:bgPr><a:solidFill><a:schemeClr val="phClr"><a:shade val="50000"/></a:schemeClr></a:solidFill></p:bgPr>)");
  ColorContext context;
  context.placeholder = rgbaFromRgb(0x00FF00);
  const QImage image = renderFill(doc.document_element(), context, nullptr, kSmallW, kSmallH);
  EXPECT_EQ(image.pixel(3, 3) & 0xFFFFFF, 0x00BC00u);
}

TEST(SavePngTest, WritesAReadablePngAndFailsInAMissingFolder) {
  QTemporaryDir dir;
  const std::string file = dir.filePath("slide.png").toStdString();
  const QImage image = render(kLin0);
  savePng(image, file);
  QImage back;
  ASSERT_TRUE(back.load(QString::fromStdString(file), "PNG"));
  // The loaded PNG is converted back to RGB32 so that it compares with the render in the same
  // format.
  EXPECT_EQ(back.convertToFormat(QImage::Format_RGB32), image);
  // If no exception is thrown, ADD_FAILURE records it; an exception other than Failure escapes and
  // fails the test.
  try {
    savePng(image, dir.filePath("missing/slide.png").toStdString());
    ADD_FAILURE() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.number(), ErrorNumber::PathNotFound);
  }
}

}  // namespace
}  // namespace deckweld::drawing
