// The deck builder writes packages that hold together: every part typed, every
// relationship resolving, ids in their ranges, the same bytes every time, and
// LibreOffice renders one page per slide.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <pugixml.hpp>
#include <regex>
#include <set>
#include <sstream>

#include "tests/support/LibreOfficeRender.h"
#include "tools/deckbuilder/DeckBuilder.h"

namespace deckweld::deckbuilder {
namespace {

namespace fs = std::filesystem;

using Parts = std::map<std::string, std::string>;

// Keys each part by its name. A name stored twice keeps only its last bytes, so a map smaller than
// the part list reveals a duplicate, which the first test checks.
Parts byName(const std::vector<PackagePart>& parts) {
  Parts out;
  for (const auto& p : parts) out[p.name] = p.bytes;
  return out;
}

// Parses with EXPECT rather than ASSERT, so bad XML records a failure but still returns a document
// the caller can query, whose lookups then find nothing.
pugi::xml_document parse(const std::string& bytes) {
  pugi::xml_document doc;
  EXPECT_TRUE(doc.load_buffer(bytes.data(), bytes.size()));
  return doc;
}

// Folder of a part name ("ppt/slides/" for "ppt/slides/slide1.xml").
std::string folderOf(const std::string& part) {
  // A name without a slash, such as "[Content_Types].xml", has the package root as its folder,
  // given as the empty string.
  const auto slash = part.rfind('/');
  return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

// Resolves a relative target against the folder of its source part.
std::string resolve(const std::string& source, const std::string& target) {
  // A target starting with a slash is already package-absolute and only loses the slash. Otherwise
  // "../media/image1.png" from "ppt/slides/slide1.xml" joins to "ppt/slides/../media/image1.png"
  // and normalises to "ppt/media/image1.png", matching part names, which carry no leading slash.
  if (!target.empty() && target[0] == '/') return target.substr(1);
  fs::path joined = fs::path(folderOf(source)) / target;
  return joined.lexically_normal().generic_string();
}

// The part a relationships part belongs to ("" for the package's own).
std::string sourceOfRels(const std::string& relsName) {
  // Expects a name holding "_rels/" and ending in ".rels", whose five characters are cut off. For
  // "ppt/slides/_rels/slide1.xml.rels" the file is "slide1.xml" and the source is
  // "ppt/slides/slide1.xml". For "_rels/.rels" the file is empty and the package itself is the
  // source.
  const auto at = relsName.rfind("_rels/");
  const std::string file = relsName.substr(at + 6, relsName.size() - at - 6 - 5);
  return file.empty() ? std::string() : relsName.substr(0, at) + file;
}

// A deck with every option the builder has.
DeckBuilder richDeck() {
  // Builds eight slides over the default design and one added design with six layouts. They cover
  // every background kind, pictures, a table, a chart, notes, hidden shapes and an inverted colour
  // map. The counts asserted in the first test follow from this list.
  DeckBuilder deck("Harbour");
  DesignSpec night;
  night.name = "Night";
  night.colors = {"Night Sky",
                  {0x0B0B1A, 0xF0F0FF, 0x1C2541, 0xC9D6EA, 0x5BC0BE, 0xF25F5C, 0xFFE066, 0x70C1B3, 0x247BA0,
                   0xB2DBBF, 0x3A86FF, 0x8338EC}};
  night.background = Background::linearGradient(
      {{0, Colour::rgbValue(0x0B0B1A)}, {100000, Colour::schemeColour("dk2")}}, 90);
  night.layouts = {{"title", "Night Title", {}},
                   {"obj", "Night Content", Background::solid(Colour::schemeColour("lt2"))},
                   {"twoObj", "Night Two", {}},
                   {"secHead", "Night Section", {}},
                   {"titleOnly", "Night Title Only", {}},
                   {"blank", "Night Blank", {}}};
  // The index addDesign returns is what onDesign takes; slides without onDesign stay on the
  // default design.
  const int dark = deck.addDesign(night);
  // One drawn picture is used both as a tiled background and as a picture shape, so the package
  // must store its bytes once.
  const PictureSpec tile = PictureSpec::drawn(32, 32);
  deck.addSlide(SlideSpec().withNotes("Opening words.\nSecond line."));
  deck.addSlide(
      SlideSpec().withLayout(1).withBackground(Background::solid(Colour::rgbValue(0x336699, 60000))));
  // The only slide with a table. Its cells hold an ampersand and angle brackets, which must be
  // escaped for the parts to parse.
  deck.addSlide(SlideSpec()
                    .onDesign(dark)
                    .withLayout(1)
                    .withBackground(Background::pathGradient(
                        {{0, Colour::rgbValue(0xFFFFFF)}, {100000, Colour::rgbValue(0x000080)}}, "rect"))
                    .withPicture(PictureSpec::drawn(320, 200, PictureSpec::Style::Rings))
                    .withTable({{{"Port", "Ships"}, {"North & South", "12"}, {"<East>", "3"}}})
                    .withChart()
                    .withNotes("Chart, table and picture."));
  deck.addSlide(SlideSpec().onDesign(dark).withLayout(2).withBackground(
      Background::patterned("dkDnDiag", Colour::schemeColour("accent1"), Colour::rgbValue(0xFFFFFF))));
  deck.addSlide(SlideSpec().onDesign(dark).withLayout(3).withBackground(Background::tiledPicture(tile)));
  deck.addSlide(SlideSpec()
                    .onDesign(dark)
                    .withLayout(4)
                    .withBackground(Background::stretchedPicture(
                        PictureSpec::drawn(200, 120, PictureSpec::Style::Stripes)))
                    .withHiddenShapes(2)
                    .withoutMasterShapes());
  deck.addSlide(SlideSpec()
                    .onDesign(dark)
                    .withLayout(5)
                    .withBackground(Background::themeReference(1003, Colour::schemeColour("accent2")))
                    .withPicture(tile)
                    .withColorMap(ColorMap::inverted()));
  // Back on the default design: layout 2 is the last of the three layouts the id count below
  // allows that design.
  deck.addSlide(SlideSpec().withLayout(2).withBackground(Background::themeReference(1002)));
  return deck;
}

TEST(DeckBuilderPackage, EveryPartIsTypedAndEveryRelationshipResolves) {
  const DeckBuilder deck = richDeck();
  // readZipBytes keeps the stored order, so the first entry can be checked to be the content types
  // part.
  const std::vector<PackagePart> ordered = readZipBytes(deck.bytes());
  ASSERT_FALSE(ordered.empty());
  EXPECT_EQ(ordered.front().name, "[Content_Types].xml");
  const Parts parts = byName(ordered);
  EXPECT_EQ(parts.size(), ordered.size()) << "a part name is stored twice";

  // Content types: an Override or a Default for every part, no Override for a missing part.
  auto types = parse(parts.at("[Content_Types].xml"));
  // Defaults map an extension to a type, and Overrides map a part name, written with a leading
  // slash, to a type. A part passes if either covers it.
  std::map<std::string, std::string> defaults, overrides;
  for (auto d : types.child("Types").children("Default"))
    defaults[d.attribute("Extension").value()] = d.attribute("ContentType").value();
  for (auto o : types.child("Types").children("Override"))
    overrides[o.attribute("PartName").value()] = o.attribute("ContentType").value();
  for (const auto& [name, bytes] : parts) {
    if (name == "[Content_Types].xml") continue;
    // Takes the text after the last dot. A name without a dot yields the whole name, since npos
    // plus one wraps to zero.
    const std::string extension = name.substr(name.rfind('.') + 1);
    EXPECT_TRUE(overrides.count("/" + name) || defaults.count(extension)) << name << " has no content type";
  }
  // Override names drop their leading slash to be looked up among the part names.
  for (const auto& [name, type] : overrides)
    EXPECT_TRUE(parts.count(name.substr(1))) << "Override for missing " << name;
  EXPECT_EQ(overrides.at("/ppt/presentation.xml"),
            "application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml");
  EXPECT_EQ(defaults.at("png"), "image/png");
  EXPECT_EQ(defaults.at("xlsx"), "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");

  // Relationships: unique ids, targets that exist, and every r: reference in the
  // part's XML names one of them.
  for (const auto& [name, bytes] : parts) {
    if (name.size() < 5 || name.compare(name.size() - 5, 5, ".rels") != 0) continue;
    const std::string source = sourceOfRels(name);
    // An empty source is the package's own relationships part, which needs no owning part.
    ASSERT_TRUE(source.empty() || parts.count(source)) << name << " belongs to no part";
    auto rels = parse(bytes);
    std::set<std::string> ids;
    for (auto r : rels.child("Relationships").children("Relationship")) {
      EXPECT_TRUE(ids.insert(r.attribute("Id").value()).second)
          << name << " repeats " << r.attribute("Id").value();
      // Each target is resolved against the owner's folder, so a relative target that climbs out
      // of it must still name a stored part.
      EXPECT_TRUE(parts.count(resolve(source, r.attribute("Target").value())))
          << name << " points at missing " << r.attribute("Target").value();
    }
    // Only XML owners are scanned. The regex takes each r:id or r:embed value, which must be among
    // this part's ids collected above.
    if (source.empty() || source.compare(source.size() - 4, 4, ".xml") != 0) continue;
    const std::regex reference("r:(id|embed)=\"([^\"]+)\"");
    const std::string& xml = parts.at(source);
    for (std::sregex_iterator it(xml.begin(), xml.end(), reference), end; it != end; ++it) {
      EXPECT_TRUE(ids.count((*it)[2].str())) << source << " refers to unknown " << (*it)[2].str();
    }
  }

  // Ids: slides from 256, masters and layouts above 2^31 in one id space.
  auto presentation = parse(parts.at("ppt/presentation.xml"));
  std::set<unsigned long> slideIds, masterIds;
  // pugixml's XPath matches prefixed names as written, so this relies on the builder using the p:
  // prefix.
  for (auto s : presentation.select_nodes("//p:sldId")) slideIds.insert(s.node().attribute("id").as_ullong());
  EXPECT_EQ(slideIds.size(), 8u);
  EXPECT_GE(*slideIds.begin(), 256u);
  for (auto m : presentation.select_nodes("//p:sldMasterId"))
    masterIds.insert(m.node().attribute("id").as_ullong());
  for (const auto& [name, bytes] : parts) {
    // Reads each slide master's own XML part to gather the layout ids it lists.
    if (name.rfind("ppt/slideMasters/slideMaster", 0) != 0 || name.find("_rels") != std::string::npos)
      continue;
    const auto master = parse(bytes);
    for (auto l : master.select_nodes("//p:sldLayoutId")) {
      // Layout ids go into the same set as master ids, so a layout id equal to a master id or to
      // another layout id fails the insert.
      EXPECT_TRUE(masterIds.insert(l.node().attribute("id").as_ullong()).second) << "layout id repeated";
    }
  }
  // Two master ids, plus three layouts on the default design and the six given to Night, make
  // eleven distinct ids.
  EXPECT_EQ(masterIds.size(), 2u + 3u + 6u);
  // 2147483648 is 2^31; the set is ordered, so its first element is the smallest of the eleven
  // ids.
  EXPECT_GE(*masterIds.begin(), 2147483648ul);
  EXPECT_EQ(presentation.select_nodes("//p:notesMasterId").size(), 1u);

  // The chart's workbook is a spreadsheet package of its own.
  const Parts book = byName(readZipBytes(parts.at("ppt/embeddings/Microsoft_Excel_Worksheet3.xlsx")));
  EXPECT_TRUE(book.count("xl/worksheets/sheet1.xml"));
  EXPECT_NE(book.at("xl/worksheets/sheet1.xml").find("North"), std::string::npos);

  // Identical pictures are stored once (the tile is both a texture and a picture shape).
  int media = 0;
  // Three media parts: the shared tile, the Rings picture and the Stripes background. A fourth
  // would mean the tile was stored twice.
  for (const auto& [name, bytes] : parts) media += name.rfind("ppt/media/", 0) == 0 ? 1 : 0;
  EXPECT_EQ(media, 3);
}

// One background kind, with a label that names the test case and an XPath that the single slide
// must match.
struct BackgroundCase {
  const char* label;
  Background background;
  const char* xpath;  // must match in the slide's p:bg
};

// gtest prints a parameter through PrintTo, so failures show the label rather than the struct's
// raw bytes.
void PrintTo(const BackgroundCase& c, std::ostream* os) { *os << c.label; }

class DeckBuilderBackground : public ::testing::TestWithParam<BackgroundCase> {};

TEST_P(DeckBuilderBackground, SlideCarriesItsOwnFill) {
  DeckBuilder deck("Fills");
  // A one-slide deck on the default design, so the only own background is the case's.
  deck.addSlide(SlideSpec().withBackground(GetParam().background));
  const Parts parts = byName(deck.parts());
  auto slide = parse(parts.at("ppt/slides/slide1.xml"));
  // The slide is read from parts() without zipping. The XPath fixes both the element path and the
  // attribute values written.
  EXPECT_TRUE(slide.select_node(GetParam().xpath)) << GetParam().xpath;
  // An own background comes first in the common slide data.
  EXPECT_STREQ(slide.select_node("/p:sld/p:cSld").node().first_child().name(), "p:bg");
}

// The lambda names each case by its label, so labels must stay unique and be made of letters,
// digits or underscores. For Linear, 45 degrees becomes ang 2700000, since DrawingML counts angles
// in 60000ths of a degree.
INSTANTIATE_TEST_SUITE_P(
    Kinds, DeckBuilderBackground,
    ::testing::Values(
        BackgroundCase{"Solid", Background::solid(Colour::rgbValue(0x102030)),
                       "/p:sld/p:cSld/p:bg/p:bgPr/a:solidFill/a:srgbClr[@val='102030']"},
        BackgroundCase{"SolidAlpha", Background::solid(Colour::rgbValue(0x102030, 40000)),
                       "/p:sld/p:cSld/p:bg/p:bgPr/a:solidFill/a:srgbClr/a:alpha[@val='40000']"},
        BackgroundCase{
            "Linear",
            Background::linearGradient({{0, Colour::rgbValue(0)}, {100000, Colour::schemeColour("accent1")}},
                                       45),
            "/p:sld/p:cSld/p:bg/p:bgPr/a:gradFill/a:lin[@ang='2700000']"},
        BackgroundCase{
            "Path",
            Background::pathGradient({{0, Colour::rgbValue(0)}, {100000, Colour::rgbValue(0xFFFFFF)}}),
            "/p:sld/p:cSld/p:bg/p:bgPr/a:gradFill/a:path[@path='circle']/a:fillToRect"},
        BackgroundCase{
            "Pattern",
            Background::patterned("smGrid", Colour::rgbValue(0xFF0000), Colour::rgbValue(0x00FF00)),
            "/p:sld/p:cSld/p:bg/p:bgPr/a:pattFill[@prst='smGrid']/a:bgClr/a:srgbClr[@val='00FF00']"},
        BackgroundCase{"Texture", Background::tiledPicture(PictureSpec()),
                       "/p:sld/p:cSld/p:bg/p:bgPr/a:blipFill/a:tile"},
        BackgroundCase{"Picture", Background::stretchedPicture(PictureSpec()),
                       "/p:sld/p:cSld/p:bg/p:bgPr/a:blipFill/a:stretch/a:fillRect"},
        BackgroundCase{"ThemeReference", Background::themeReference(1003, Colour::schemeColour("accent4")),
                       "/p:sld/p:cSld/p:bg/p:bgRef[@idx='1003']/a:schemeClr[@val='accent4']"}),
    [](const auto& caseInfo) { return std::string(caseInfo.param.label); });

// Two independent builds of the same description must give identical archive bytes, so nothing
// that differs between runs may reach the package.
TEST(DeckBuilderPackage, SameDescriptionGivesSameBytes) { EXPECT_EQ(richDeck().bytes(), richDeck().bytes()); }

TEST(DeckBuilderPackage, SaveWritesTheBytesAndFailsCleanly) {
  // The process id keeps concurrent runs of the suite from sharing a folder.
  const fs::path dir = fs::temp_directory_path() / ("deckbuilder-save-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const DeckBuilder deck = richDeck();
  deck.save((dir / "deck.pptx").string());
  std::ifstream in(dir / "deck.pptx", std::ios::binary);
  std::stringstream saved;
  saved << in.rdbuf();
  EXPECT_EQ(saved.str(), deck.bytes());
  // Reading the file back through readZip, which takes a path, must give as many parts as the
  // builder produced.
  EXPECT_EQ(byName(readZip((dir / "deck.pptx").string())).size(), deck.parts().size());

  // Saving into a folder that does not exist throws, and the next line requires that save did not
  // create that folder along the way.
  EXPECT_THROW(deck.save((dir / "missing" / "deck.pptx").string()), std::runtime_error);
  EXPECT_FALSE(fs::exists(dir / "missing"));
  // EXPECT failures do not end the test early, so this cleanup still runs after them.
  fs::remove_all(dir);
}

TEST(DeckBuilderPackage, RefusesSlidesNamingMissingDesignsOrLayouts) {
  DeckBuilder deck("Bad");
  // With no added design only the default exists, so onDesign(1) is refused. The refusal comes
  // from parts(), not from addSlide.
  deck.addSlide(SlideSpec().onDesign(1));
  EXPECT_THROW(deck.parts(), std::invalid_argument);
  DeckBuilder other("Bad");
  // The default design's layouts run from 0 to 2, so layout 7 is refused the same way.
  other.addSlide(SlideSpec().withLayout(7));
  EXPECT_THROW(other.parts(), std::invalid_argument);
}

TEST(DeckBuilderPictures, DrawnPicturesHaveTheirSizeAndLargeOnesWork) {
  // Each style is drawn at 40 by 30 and decoded by Qt as PNG, proving the bytes are an image of
  // that size. It is then drawn again, proving the encoding repeats byte for byte.
  for (auto style : {PictureSpec::Style::Checker, PictureSpec::Style::Stripes, PictureSpec::Style::Rings,
                     PictureSpec::Style::Noise}) {
    const std::string png = pictureBytes(PictureSpec::drawn(40, 30, style));
    QImage image;
    ASSERT_TRUE(
        image.loadFromData(reinterpret_cast<const uchar*>(png.data()), static_cast<int>(png.size()), "PNG"));
    EXPECT_EQ(image.size(), QSize(40, 30));
    EXPECT_EQ(png, pictureBytes(PictureSpec::drawn(40, 30, style)));
  }
  const std::string large = pictureBytes(PictureSpec::drawn(3000, 2000, PictureSpec::Style::Noise));
  // A 3000 by 2000 noise picture must still encode to more than a million bytes.
  EXPECT_GT(large.size(), 1000000u);
}

// Counts the pages of a PDF LibreOffice wrote (it writes no object streams).
TEST(DeckBuilderLibreOffice, RendersOnePagePerSlide) {
  if (!testsupport::haveLibreOffice()) GTEST_SKIP() << "LibreOffice is not installed";
  const fs::path dir = fs::temp_directory_path() / ("deckbuilder-lo-" + std::to_string(::getpid()));
  // Clears anything an earlier run with the same process id left behind before making the output
  // folder.
  fs::remove_all(dir);
  fs::create_directories(dir / "out");

  std::map<std::string, int> expected;
  const DeckBuilder rich = richDeck();
  rich.save((dir / "rich.pptx").string());
  // The rich deck's expected page count comes from the builder: eight for the description above.
  expected["rich"] = rich.slideCount();
  DeckBuilder standard("Standard");
  // A deck on the standard slide size that uses the default design's three layouts, 0 to 2, one
  // per slide.
  standard.setSlideSize(SlideSize::standard());
  for (int i = 0; i < 3; ++i) standard.addSlide(SlideSpec().withLayout(i));
  standard.save((dir / "standard.pptx").string());
  expected["standard"] = 3;
  DeckBuilder single("Single");
  single.addSlide(SlideSpec().withChart());
  single.save((dir / "single.pptx").string());
  expected["single"] = 1;

  std::vector<std::string> files;
  for (const auto& [name, slides] : expected) files.push_back((dir / (name + ".pptx")).string());
  // All three files go to one conversion call, which is expected to write each PDF under its
  // file's stem in out/.
  ASSERT_TRUE(testsupport::convertWithLibreOffice(files, "pdf", dir / "out")) << "soffice failed";
  for (const auto& [name, slides] : expected) {
    const fs::path pdf = dir / "out" / (name + ".pdf");
    ASSERT_TRUE(fs::exists(pdf)) << pdf;
    // Pages in each PDF must equal slides in its deck; the deck's name in the message shows which
    // one failed.
    EXPECT_EQ(testsupport::pdfPageCount(pdf), slides) << name;
  }
  fs::remove_all(dir);
}

}  // namespace
}  // namespace deckweld::deckbuilder
