// The files the build places beside the executables: the pointer images load
// in Qt, and the sample presentations are complete, varied, and render.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QCursor>
#include <QGuiApplication>
#include <QImageReader>
#include <QPixmap>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "tests/support/LibreOfficeRender.h"
#include "tools/deckbuilder/DeckBuilder.h"
#include "tools/make-images/IconFile.h"
#include "tools/make-images/PointerImages.h"

namespace deckweld {
namespace {

namespace fs = std::filesystem;

// The folder where the build places the executables and their files; the sample decks are in its
// Samples subfolder.
const fs::path kProgramFolder = fs::path(DECKWELD_BINARY_DIR) / "bin";

// QPixmap and QCursor need a QGuiApplication. The function-local static creates one on the first
// call and keeps it for the rest of the process. argc and argv are static because Qt holds on to
// them while the application lives.
QGuiApplication& guiApplication() {
  static int argc = 1;
  static char name[] = "program-files-test";
  static char* argv[] = {name, nullptr};
  static QGuiApplication app(argc, argv);
  return app;
}

// Reads a whole file as bytes. A file that cannot be opened gives an empty string, which the size
// assertions then catch.
std::string readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

struct PointerCase {
  const char* file;
  int type;  // 1 icon, 2 cursor
};

// Lets googletest name the file in failure messages.
void PrintTo(const PointerCase& c, std::ostream* os) { *os << c.file; }

class PointerImage : public ::testing::TestWithParam<PointerCase> {};

TEST_P(PointerImage, LoadsInQtWithTransparency) {
  guiApplication();
  const fs::path path = kProgramFolder / GetParam().file;
  ASSERT_TRUE(fs::exists(path)) << path;
  const std::string bytes = readBytes(path);
  ASSERT_GE(bytes.size(), 6u);
  // The icon directory header holds its type in byte 2: 1 for an icon, 2 for a cursor. The byte is
  // checked before Qt reads the file, so a file of the wrong type fails here even if Qt loads it.
  EXPECT_EQ(bytes[2], static_cast<char>(GetParam().type)) << "icon directory type";

  // The window and the list load these files by name, as pictures.
  QImageReader reader(QString::fromStdString(path.string()));
  const QImage image = reader.read();
  ASSERT_FALSE(image.isNull()) << reader.errorString().toStdString();
  // The image must be 32 by 32 with alpha. Its bottom-left corner must be fully transparent, and
  // more than 100 of its 1024 pixels fully opaque.
  EXPECT_EQ(image.size(), QSize(32, 32));
  ASSERT_TRUE(image.hasAlphaChannel());
  EXPECT_EQ(qAlpha(image.pixel(0, 31)), 0) << "the corner is see-through";
  int opaque = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) opaque += qAlpha(image.pixel(x, y)) == 255 ? 1 : 0;
  EXPECT_GT(opaque, 100) << "something is drawn";

  // Loading by file name through QPixmap, and building a cursor from the result, must also give
  // non-null pixmaps.
  const QPixmap pixmap(QString::fromStdString(path.string()));
  ASSERT_FALSE(pixmap.isNull());
  const QCursor cursor(pixmap);
  EXPECT_FALSE(cursor.pixmap().isNull());
}

// Test names come from the type: 2 names the hand cursor, anything else the drag icon.
INSTANTIATE_TEST_SUITE_P(Files, PointerImage,
                         ::testing::Values(PointerCase{"HAND-M.CUR", 2}, PointerCase{"drag.ico", 1}),
                         [](const auto& caseInfo) {
                           return std::string(caseInfo.param.type == 2 ? "HandCursor" : "DragIcon");
                         });

// Reads a little-endian 16-bit value at the given offset; the bytes 0x10 0x00 give 16. The caller
// must ensure that at + 1 is inside the string.
unsigned word(const std::string& bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]) |
         (static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 8);
}

// Whatever hand lands beside the program points with a drawn pixel.
TEST(PointerImage, HandCursorHotspotIsOnTheDrawing) {
  // 22 bytes cover the 6-byte header and the first 16-byte entry. For a cursor, that entry's
  // hotspot x and y sit at file offsets 10 and 12.
  const std::string bytes = readBytes(kProgramFolder / "HAND-M.CUR");
  ASSERT_GE(bytes.size(), 22u);
  const int x = static_cast<int>(word(bytes, 10));
  const int y = static_cast<int>(word(bytes, 12));
  ASSERT_LT(x, 32);
  ASSERT_LT(y, 32);
  const QImage image(QString::fromStdString((kProgramFolder / "HAND-M.CUR").string()));
  int drawnNear = 0;
  // Counts drawn pixels in the 3 by 3 square around the hotspot. Image::valid skips positions off
  // the image, so a hotspot on an edge is still judged by the neighbours that exist.
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (image.valid(x + dx, y + dy)) drawnNear += qAlpha(image.pixel(x + dx, y + dy)) > 0 ? 1 : 0;
  EXPECT_GT(drawnNear, 0) << "hotspot " << x << "," << y;
}

// The icon writer: every entry reads back through Qt's reader with its size,
// colours, transparency and, for a cursor, its hotspot.
TEST(IconFileWriter, EntriesReadBackInQt) {
  // A 16 by 16 transparent square with an opaque block at x 2 to 13 and y 4 to 11.
  QImage square(16, 16, QImage::Format_ARGB32);
  square.fill(Qt::transparent);
  for (int y = 4; y < 12; ++y)
    for (int x = 2; x < 14; ++x) square.setPixel(x, y, qRgba(200, 40, 10, 255));
  for (const bool cursor : {false, true}) {
    // Two entries: the hand with its hotspot, then the square with hotspot (3, 5). The same pair
    // is written once as an icon and once as a cursor.
    const std::string bytes = resources::iconFileBytes(
        {{resources::handPointer(), resources::kHandHotspot}, {square, QPoint(3, 5)}}, cursor);
    // Header fields: the type at offset 2 and the entry count at 4. For a cursor, the first
    // entry's hotspot x is at 10. The second entry starts at 22 = 6 + 16, so its hotspot is at 26
    // and 28.
    EXPECT_EQ(word(bytes, 2), cursor ? 2u : 1u);
    EXPECT_EQ(word(bytes, 4), 2u);
    if (cursor) {
      EXPECT_EQ(word(bytes, 10), static_cast<unsigned>(resources::kHandHotspot.x()));
      EXPECT_EQ(word(bytes, 22 + 4), 3u);
      EXPECT_EQ(word(bytes, 22 + 6), 5u);
    }
    QByteArray data(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    QImageReader reader(&buffer, cursor ? "cur" : "ico");
    ASSERT_EQ(reader.imageCount(), 2);
    const QImage hand = reader.read();
    ASSERT_FALSE(hand.isNull()) << reader.errorString().toStdString();
    EXPECT_EQ(hand.size(), QSize(32, 32));
    EXPECT_EQ(qAlpha(hand.pixel(0, 31)), 0);
    // One pixel right of the hotspot's x, on row 8, must be opaque white.
    EXPECT_EQ(hand.pixel(resources::kHandHotspot.x() + 1, 8), qRgba(255, 255, 255, 255))
        << "white inside the finger";
    ASSERT_TRUE(reader.jumpToNextImage());
    const QImage small = reader.read();
    ASSERT_EQ(small.size(), QSize(16, 16));
    // (2, 4) is the top-left pixel of the block and must keep its exact colour; (1, 4), just left
    // of it, must stay transparent.
    EXPECT_EQ(small.pixel(2, 4), qRgba(200, 40, 10, 255)) << "the rows are not upside down";
    EXPECT_EQ(qAlpha(small.pixel(1, 4)), 0);
  }
}

// ---- Sample presentations ---------------------------------------------------

std::vector<fs::path> samplePresentations() {
  // Sorted because directory_iterator gives no fixed order, so decks and their pages line up the
  // same way on every run.
  std::vector<fs::path> decks;
  for (const auto& entry : fs::directory_iterator(kProgramFolder / "Samples")) decks.push_back(entry.path());
  std::sort(decks.begin(), decks.end());
  return decks;
}

// Counts parts named ppt/slides/slideN.xml. regex_match must cover the whole name, so relationship
// parts such as ppt/slides/_rels/slide1.xml.rels are not counted.
int slideCount(const std::map<std::string, std::string>& parts) {
  int n = 0;
  for (const auto& [name, bytes] : parts)
    n += std::regex_match(name, std::regex("ppt/slides/slide[0-9]+\\.xml")) ? 1 : 0;
  return n;
}

// Requires four or five .pptx decks of three to five slides each. All must share one sldSz
// element, each must have its own colour scheme name, and together their slide, chart and notes
// parts must contain every feature string listed below.
TEST(SamplePresentations, ShortDecksThatTogetherShowWhatAJoinKeeps) {
  const auto decks = samplePresentations();
  ASSERT_GE(decks.size(), 4u);
  ASSERT_LE(decks.size(), 5u);
  std::set<std::string> themes, sizes;
  std::string everything;
  for (const fs::path& deck : decks) {
    EXPECT_EQ(deck.extension(), ".pptx") << "only presentations in the sample folder";
    std::map<std::string, std::string> parts;
    for (auto& p : deckbuilder::readZip(deck.string())) parts[p.name] = std::move(p.bytes);
    const int slides = slideCount(parts);
    EXPECT_GE(slides, 3) << deck;
    EXPECT_LE(slides, 5) << deck;
    // The whole sldSz element text is compared, so the decks must agree attribute for attribute,
    // byte for byte.
    const std::regex size("<p:sldSz[^>]*/>");
    std::smatch m;
    ASSERT_TRUE(std::regex_search(parts.at("ppt/presentation.xml"), m, size));
    sizes.insert(m.str());
    std::smatch name;
    ASSERT_TRUE(std::regex_search(parts.at("ppt/theme/theme1.xml"), name,
                                  std::regex("<a:clrScheme name=\"([^\"]+)\"")));
    themes.insert(name[1].str());
    // rfind(prefix, 0) == 0 is a starts-with test; only slide, chart and notes parts are added to
    // the text searched for features.
    for (const auto& [partName, bytes] : parts) {
      if (partName.rfind("ppt/slides/", 0) == 0 || partName.rfind("ppt/charts/", 0) == 0 ||
          partName.rfind("ppt/notesSlides/", 0) == 0) {
        everything += bytes;
      }
    }
  }
  EXPECT_EQ(sizes.size(), 1u) << "one slide size, so joined slides keep their proportions";
  EXPECT_EQ(themes.size(), decks.size()) << "each deck has its own colour scheme";
  for (const char* feature : {"<a:gradFill", "<a:path ", "<a:pattFill", "<a:tile ",
                              "<a:stretch><a:fillRect/></a:stretch></a:blipFill><a:effectLst/>",
                              "<p:bgRef idx=\"1003\"", "<a:tbl>", "<c:chartSpace", "<p:notes ", "<p:pic>"}) {
    EXPECT_NE(everything.find(feature), std::string::npos) << "no sample shows " << feature;
  }
}

// Converts every sample to PDF in one LibreOffice run, then checks each deck's PDF has one page
// per slide.
TEST(SamplePresentations, LibreOfficeRendersEverySlide) {
  if (!testsupport::haveLibreOffice()) GTEST_SKIP() << "LibreOffice is not installed";
  // The process id in the folder name keeps concurrent runs apart; leftovers from an earlier run
  // are removed first.
  const fs::path dir = fs::temp_directory_path() / ("deckweld-sample-render-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  std::vector<std::string> files;
  std::map<std::string, int> expected;
  for (const fs::path& deck : samplePresentations()) {
    files.push_back(deck.string());
    std::map<std::string, std::string> parts;
    for (auto& p : deckbuilder::readZip(deck.string())) parts[p.name] = std::move(p.bytes);
    expected[deck.stem().string()] = slideCount(parts);
  }
  // When conversion fails, dir/libreoffice.log is printed; readBytes gives an empty string if
  // there is no log.
  ASSERT_TRUE(testsupport::convertWithLibreOffice(files, "pdf", dir)) << readBytes(dir / "libreoffice.log");
  // Each PDF is named after its deck's stem, and its page count must equal the slide count found
  // in the package.
  for (const auto& [stem, slides] : expected) {
    const fs::path pdf = dir / (stem + ".pdf");
    ASSERT_TRUE(fs::exists(pdf)) << pdf;
    EXPECT_EQ(testsupport::pdfPageCount(pdf), slides) << stem;
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace deckweld
