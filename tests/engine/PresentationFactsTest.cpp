// The engine's look at a presentation file for the file list's tooltips:
// slide count, slide size and the first slide's picture, read from a few zip
// entries without opening the file for a join.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <cctype>
#include <fstream>
#include <string>
#include <vector>

#include "engine/preview/OpenDocumentFacts.h"
#include "engine/preview/PresentationFactsReader.h"
#include "tests/support/TempFolder.h"
#include "tools/deckbuilder/DeckBuilder.h"

namespace deckweld::engine {
namespace {

using Kind = PresentationFacts::Kind;

std::string encoded(int width, int height, const char* format) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(QColor(0x33, 0x66, 0x99));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes.toStdString();
}

std::string deck(int slides, deckbuilder::SlideSize size, const std::string& thumbnailFormat = "",
                 bool strict = false) {
  deckbuilder::DeckBuilder builder("Look");
  builder.setSlideSize(size);
  builder.setStrict(strict);
  for (int i = 0; i < slides; ++i) builder.addSlide(deckbuilder::SlideSpec());
  if (thumbnailFormat == "jpeg")
    builder.setThumbnail(deckbuilder::PictureSpec::fromBytes(encoded(256, 192, "JPEG"), "jpeg", 256, 192));
  if (thumbnailFormat == "png")
    builder.setThumbnail(deckbuilder::PictureSpec::fromBytes(encoded(256, 144, "PNG"), "png", 256, 144));
  // Past kMaxThumbnailBytes; the bytes need not be a picture to be refused.
  if (thumbnailFormat == "huge")
    builder.setThumbnail(
        deckbuilder::PictureSpec::fromBytes(std::string(kMaxThumbnailBytes + 1, 'x'), "jpeg", 64, 64));
  return builder.bytes();
}

// An OpenDocument presentation as a writing program lays it out: the
// uncompressed mimetype first, the pages in content.xml, the page layout of
// the master page in styles.xml, the first page's picture.
std::string odp(int pages, const char* width, const char* height, bool thumbnail) {
  const std::string office = "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" ";
  const std::string style =
      "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
      "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" ";
  const std::string draw = "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\"";
  std::string content = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content " + office +
                        draw + "><office:body><office:presentation>";
  for (int i = 0; i < pages; ++i)
    content +=
        "<draw:page draw:name=\"page" + std::to_string(i + 1) + "\" draw:master-page-name=\"Default\"/>";
  content += "</office:presentation></office:body></office:document-content>";
  const std::string styles =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-styles " + office + style + draw +
      "><office:automatic-styles>"
      "<style:page-layout style:name=\"PM0\"><style:page-layout-properties fo:page-width=\"9cm\" "
      "fo:page-height=\"9cm\"/></style:page-layout>"
      "<style:page-layout style:name=\"PM1\"><style:page-layout-properties fo:page-width=\"" +
      width + "\" fo:page-height=\"" + height +
      "\"/></style:page-layout></office:automatic-styles><office:master-styles>"
      "<style:master-page style:name=\"Default\" style:page-layout-name=\"PM1\"/>"
      "</office:master-styles></office:document-styles>";
  std::vector<deckbuilder::PackagePart> parts = {
      {"mimetype", "application/vnd.oasis.opendocument.presentation"},
      {"content.xml", content},
      {"styles.xml", styles},
      {"META-INF/manifest.xml",
       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><manifest:manifest "
       "xmlns:manifest=\"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0\"/>"}};
  if (thumbnail) parts.push_back({"Thumbnails/thumbnail.png", encoded(256, 144, "PNG")});
  return deckbuilder::zipParts(parts);
}

// The document summary property set of a 97-2003 file stating its slide
// count (and, before it, its code page, as writers put it).
std::string documentSummary(std::int32_t slides) {
  std::string set(48, '\0');
  set[0] = '\xFE';
  set[1] = '\xFF';
  set[24] = 1;  // one property set, the document summary's:
  set.replace(28, 16, std::string("\x02\xD5\xCD\xD5\x9C\x2E\x1B\x10\x93\x97\x08\x00\x2B\x2C\xF9\xAE", 16));
  set[44] = 48;  // at offset 48
  auto le32 = [](std::uint32_t value) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(value >> (8 * i));
    return bytes;
  };
  // Size, count, (id, offset) x 2, code page 1252 as VT_I2, slides as VT_I4.
  set += le32(40) + le32(2) + le32(1) + le32(24) + le32(7) + le32(32) + le32(2) + le32(1252) + le32(3) +
         le32(static_cast<std::uint32_t>(slides));
  return set;
}

// A compound file of four sectors (allocation table, directory, mini table,
// mini stream) whose root holds `streams`, empty, and with `summary` a
// document summary stream in the mini stream: enough for the format to be
// told by content and the summary to be read as a writer lays it out.
std::string compoundFile(const std::vector<std::u16string>& streams, const std::string& summary = "") {
  std::string file(5 * 512, '\0');
  auto put32 = [&file](std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<char>(value >> (8 * i));
  };
  auto entry = [&](std::size_t index, std::u16string_view name, char type, std::uint32_t start,
                   std::uint32_t size) {
    const std::size_t at = 1024 + 128 * index;
    for (std::size_t k = 0; k < name.size(); ++k) {
      file[at + 2 * k] = static_cast<char>(name[k] & 0xFF);
      file[at + 2 * k + 1] = static_cast<char>(name[k] >> 8);
    }
    file[at + 0x40] = static_cast<char>(2 * (name.size() + 1));
    file[at + 0x42] = type;
    // The root's entries as a chain of right siblings under its child.
    put32(at + 0x44, 0xFFFFFFFF);
    put32(at + 0x48, 0xFFFFFFFF);
    put32(at + 0x4C, 0xFFFFFFFF);
    if (index > 1) put32(1024 + 128 * (index - 1) + 0x48, static_cast<std::uint32_t>(index));
    if (index == 1) put32(1024 + 0x4C, 1);
    put32(at + 0x74, start);
    put32(at + 0x78, size);
  };
  constexpr std::uint32_t kEnd = 0xFFFFFFFE;
  file.replace(0, 8, std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
  file[0x1A] = 0x3E;
  file[0x1C] = '\xFE';
  file[0x1D] = '\xFF';
  file[0x1E] = 9;  // 512-byte sectors
  file[0x20] = 6;  // 64-byte pieces in the mini stream
  put32(0x2C, 1);  // the allocation table: one sector, sector 0
  put32(0x30, 1);  // the directory: sector 1
  put32(0x38, 4096);
  put32(0x3C, 2);  // the mini table: sector 2
  put32(0x40, 1);
  put32(0x44, kEnd);
  put32(0x4C, 0);
  for (std::size_t at = 0x50; at < 0x200; at += 4) put32(at, 0xFFFFFFFF);
  put32(512, 0xFFFFFFFD);
  for (std::uint32_t sector = 1; sector < 4; ++sector) put32(512 + 4 * sector, kEnd);
  for (std::size_t at = 528; at < 1024; at += 4) put32(at, 0xFFFFFFFF);
  entry(0, u"Root Entry", 5, 3, 512);  // the mini stream: sector 3
  std::size_t index = 1;
  for (const std::u16string& name : streams) entry(index++, name, 2, kEnd, 0);
  for (std::size_t at = 1536; at < 2048; at += 4) put32(at, 0xFFFFFFFF);
  if (!summary.empty()) {
    entry(index, std::u16string(u"\x05") + u"DocumentSummaryInformation", 2, 0,
          static_cast<std::uint32_t>(summary.size()));
    const std::uint32_t pieces = static_cast<std::uint32_t>((summary.size() + 63) / 64);
    for (std::uint32_t piece = 0; piece < pieces; ++piece)
      put32(1536 + 4 * piece, piece + 1 < pieces ? piece + 1 : kEnd);
    file.replace(2048, summary.size(), summary);
  }
  return file;
}

// `file` with the 32-bit word at `at` replaced.
std::string withWord(std::string file, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) file[at + i] = static_cast<char>(value >> (8 * i));
  return file;
}

struct FactsCase {
  const char* name;
  std::string (*make)();  // made when the case runs, after the test program has started
  Kind kind;
  int slides;
  std::int64_t width;
  std::int64_t height;
  const char* thumbnailStart;  // the picture's first bytes; "" when it has none
};

class PresentationFactsTest : public ::testing::TestWithParam<FactsCase> {};

const std::string kJpegStart("\xFF\xD8\xFF", 3);
const std::string kPngStart("\x89PNG", 4);

TEST_P(PresentationFactsTest, ReadsWhatTheFileHolds) {
  const FactsCase& c = GetParam();
  testsupport::TempFolder folder("deckweld-facts");
  const std::string path = folder.root() + "/" + c.name;
  const std::string bytes = c.make();
  std::ofstream(path, std::ios::binary) << bytes;

  const PresentationFacts facts = PresentationFactsReader().read(path);
  EXPECT_EQ(facts.kind, c.kind) << facts.errorDescription;
  EXPECT_EQ(facts.slides, c.slides);
  EXPECT_EQ(facts.widthEmu, c.width);
  EXPECT_EQ(facts.heightEmu, c.height);
  EXPECT_EQ(facts.fileSize, bytes.size());
  const std::string start = c.thumbnailStart;
  if (start.empty()) {
    EXPECT_TRUE(facts.thumbnail.empty());
  } else {
    EXPECT_EQ(facts.thumbnail.substr(0, start.size()), start);
  }
  if (c.kind == Kind::Unreadable) {
    EXPECT_NE(facts.errorNumber, 0);
    EXPECT_FALSE(facts.errorDescription.empty());
    // Shown beside the file's name already.
    EXPECT_EQ(facts.errorDescription.find(folder.root()), std::string::npos) << facts.errorDescription;
  } else {
    EXPECT_EQ(facts.errorNumber, 0) << facts.errorDescription;
  }
}

std::string truncated(std::string bytes) {
  bytes.resize(bytes.size() / 2);
  return bytes;
}

// A package whose presentation part is not XML.
std::string brokenMainPart() {
  deckbuilder::DeckBuilder builder("Broken");
  builder.addSlide(deckbuilder::SlideSpec());
  std::vector<deckbuilder::PackagePart> parts = builder.parts();
  for (auto& part : parts) {
    if (part.name == "ppt/presentation.xml") part.bytes = "<p:presentation";
  }
  return deckbuilder::zipParts(parts);
}

constexpr deckbuilder::SlideSize kStandard{9144000, 6858000};
constexpr deckbuilder::SlideSize kWide{12192000, 6858000};

INSTANTIATE_TEST_SUITE_P(
    Files, PresentationFactsTest,
    ::testing::Values(
        FactsCase{"standard-jpeg.pptx", [] { return std::string(deck(3, kStandard, "jpeg")); }, Kind::OpenXml,
                  3, 9144000, 6858000, kJpegStart.c_str()},
        FactsCase{"wide-no-picture.pptx", [] { return std::string(deck(5, kWide)); }, Kind::OpenXml, 5,
                  12192000, 6858000, ""},
        FactsCase{"strict-png.pptx", [] { return std::string(deck(2, kWide, "png", true)); }, Kind::OpenXml,
                  2, 12192000, 6858000, kPngStart.c_str()},
        FactsCase{"no-slides.pptx", [] { return std::string(deck(0, kStandard)); }, Kind::OpenXml, 0, 9144000,
                  6858000, ""},
        // The count and size still come; the picture is left out unread.
        FactsCase{"huge-picture.pptx", [] { return std::string(deck(1, kStandard, "huge")); }, Kind::OpenXml,
                  1, 9144000, 6858000, ""},
        FactsCase{"wide.odp", [] { return std::string(odp(4, "28cm", "15.75cm", true)); }, Kind::OpenDocument,
                  4, 10080000, 5670000, kPngStart.c_str()},
        FactsCase{"letter.odp", [] { return std::string(odp(1, "11in", "8.5in", false)); },
                  Kind::OpenDocument, 1, 10058400, 7772400, ""},
        // Of a 97-2003 file only what needs no LibreOffice: the count its
        // summary states, none when it has no summary.
        FactsCase{"counted.ppt", [] { return compoundFile({u"PowerPoint Document"}, documentSummary(7)); },
                  Kind::Legacy97, 7, 0, 0, ""},
        // Some writers state 0 whatever the deck holds.
        FactsCase{"zero.ppt", [] { return compoundFile({u"PowerPoint Document"}, documentSummary(0)); },
                  Kind::Legacy97, -1, 0, 0, ""},
        // Broken ways to the summary: a piece of the mini stream that leads
        // back to itself, a mini table whose sector does (the format check
        // never reads it); neither is followed for ever.
        FactsCase{
            "looped-summary.ppt",
            [] { return withWord(compoundFile({u"PowerPoint Document"}, documentSummary(7)), 1536, 0); },
            Kind::Legacy97, -1, 0, 0, ""},
        FactsCase{"looped-mini-table.ppt",
                  [] { return withWord(compoundFile({u"PowerPoint Document"}, documentSummary(7)), 520, 2); },
                  Kind::Legacy97, -1, 0, 0, ""},
        FactsCase{"old.ppt", [] { return compoundFile({u"PowerPoint Document"}); }, Kind::Legacy97, -1, 0, 0,
                  ""},
        FactsCase{"undirected.ppt",
                  [] { return std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(1024, '\0'); },
                  Kind::Legacy97, -1, 0, 0, ""},
        FactsCase{"locked.pptx",
                  [] {
                    return compoundFile({u"EncryptionInfo", u"EncryptedPackage"});
                  },
                  Kind::PasswordProtected, -1, 0, 0, ""},
        FactsCase{"truncated.pptx", [] { return std::string(truncated(deck(3, kStandard, "jpeg"))); },
                  Kind::Unreadable, -1, 0, 0, ""},
        FactsCase{"broken-main.pptx", [] { return std::string(brokenMainPart()); }, Kind::Unreadable, -1, 0,
                  0, ""},
        FactsCase{"words.pptx", [] { return std::string("just some words, not a presentation\n"); },
                  Kind::Unreadable, -1, 0, 0, ""}),
    [](const ::testing::TestParamInfo<FactsCase>& param) {
      std::string name;
      for (const char ch : std::string(param.param.name))
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return name;
    });

TEST(PresentationFactsMissingTest, AFileThatIsNotThereIsUnreadable) {
  testsupport::TempFolder folder("deckweld-facts");
  const PresentationFacts facts = PresentationFactsReader().read(folder.root() + "/gone.pptx");
  EXPECT_EQ(facts.kind, Kind::Unreadable);
  EXPECT_NE(facts.errorNumber, 0);
  EXPECT_FALSE(facts.errorDescription.empty());
}

TEST(OpenDocumentLengthTest, ConvertsEveryUnitAndRefusesTheRest) {
  const struct {
    const char* text;
    std::int64_t emu;
  } cases[] = {{"28cm", 10080000}, {"254mm", 9144000},  {"10in", 9144000}, {"720pt", 9144000},
               {"60pc", 9144000},  {"25.4cm", 9144000}, {"0cm", 0},        {"-3cm", 0},
               {"12", 0},          {"12px", 0},         {"cm", 0},         {"1e300in", 0}};
  for (const auto& c : cases) EXPECT_EQ(openDocumentLengthToEmu(c.text), c.emu) << c.text;
}

}  // namespace
}  // namespace deckweld::engine
