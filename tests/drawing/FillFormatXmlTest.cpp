// Fills as the automation fill format reads and changes them, and slide
// backgrounds resolved through the theme's fill styles.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QTemporaryDir>
#include <cmath>
#include <fstream>
#include <map>

#include "engine/drawing/FillFormatXml.h"
#include "engine/drawing/Textures.h"
#include "platform/Failure.h"

namespace deckweld::drawing {
namespace {

namespace mso = automation;

// The relationships of one part: images by id, new ids handed out in order.
struct ImageStore {
  // Image bytes keyed by relationship id.
  std::map<std::string, std::vector<std::uint8_t>> images;
  // The returned function captures this, so the store must outlive every lookup it hands out. An
  // unknown id yields an empty byte vector instead of failing, which textureWithMissingImage
  // relies on.
  ImageLookup lookup() {
    return [this](const std::string& id) {
      auto it = images.find(id);
      return it == images.end() ? std::vector<std::uint8_t>{} : it->second;
    };
  }
  // Each id is "rId" followed by the current count plus 10, so the first image added to an empty
  // store gets rId10. The second argument is ignored.
  ImageAdder adder() {
    return [this](const std::vector<std::uint8_t>& bytes, const std::string&) {
      const std::string id = "rId" + std::to_string(images.size() + 10);
      images[id] = bytes;
      return id;
    };
  }
};

// Encodes the image as PNG into a QByteArray through a QBuffer, then copies the bytes out.
std::vector<std::uint8_t> pngOf(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return {bytes.begin(), bytes.end()};
}

// A 4×4 picture of one colour. Tests compare the bytes of two separate calls, so equal images must
// encode to equal bytes.
std::vector<std::uint8_t> smallPicture() {
  QImage image(4, 4, QImage::Format_RGB32);
  image.fill(qRgb(10, 200, 30));
  return pngOf(image);
}

// Loads into the given document, replacing its content, and returns the root. A failed load is
// recorded, but the test goes on with an empty node.
pugi::xml_node parse(pugi::xml_document& doc, const std::string& xml) {
  EXPECT_TRUE(doc.load_string(xml.c_str())) << xml;
  return doc.document_element();
}

// One reading case: the fill XML and every value readFill should report for it. kMixed marks
// properties that do not apply to that kind of fill, and fore and back fall back to white.
struct ReadCase {
  const char* name;
  const char* fill;
  int type;
  int visible;
  std::uint32_t fore;
  std::uint32_t back;
  double transparency;
  int pattern;
  int textureType;
  int presetTexture;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.name; }

class ReadFillTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadFillTest, ReportsWhatTheFillFormatReports) {
  const ReadCase& c = GetParam();
  ImageStore store;
  // rIdPreset holds preset 3's own PNG, so readFill can recognise those bytes as that preset.
  // rIdOwn holds a picture that matches no preset.
  store.images["rIdPreset"] = presetTexturePng(3);
  store.images["rIdOwn"] = smallPicture();
  pugi::xml_document doc;
  // Every fill sits first inside bgPr, ahead of an effect list, as it does in slide background
  // properties.
  const pugi::xml_node owner = parse(doc, std::string("<p:bgPr>") + c.fill + "<a:effectLst/></p:bgPr>");
  const FillReading r = readFill(owner, ColorContext{}, store.lookup());
  EXPECT_EQ(r.type, c.type);
  EXPECT_EQ(r.visible, c.visible);
  EXPECT_EQ(r.fore.rgb, c.fore) << std::hex << r.fore.rgb;
  EXPECT_EQ(r.back.rgb, c.back) << std::hex << r.back.rgb;
  EXPECT_NEAR(r.transparency, c.transparency, 1e-6);
  EXPECT_EQ(r.pattern, c.pattern);
  EXPECT_EQ(r.textureType, c.textureType);
  EXPECT_EQ(r.presetTexture, c.presetTexture);
}

constexpr int kMixed = mso::msoFillMixed;

// Traced cases. An alpha of 30000 reads as transparency 1 − 0.3 = 0.7. In gradientStopsOutOfOrder,
// fore is the pos 0 stop and back the pos 100000 stop, whatever their document order. A pattern
// without prst reads as 1, and dkDnDiag reads as 15. A tiled blip is textured, while a stretched
// one is a picture. noFill, grpFill and an empty owner all read as invisible with type mixed.
const ReadCase kReadCases[] = {
    {"solid", R"(<a:solidFill><a:srgbClr val="FF0000"/></a:solidFill>)", mso::msoFillSolid, mso::msoTrue,
     0xFF0000, 0xFFFFFF, 0, kMixed, kMixed, kMixed},
    {"solidTransparent",
     R"(<a:solidFill><a:schemeClr val="accent1"><a:alpha val="30000"/></a:schemeClr></a:solidFill>)",
     mso::msoFillSolid, mso::msoTrue, 0x4472C4, 0xFFFFFF, 0.7, kMixed, kMixed, kMixed},
    {"gradientStopsOutOfOrder",
     R"(<a:gradFill><a:gsLst><a:gs pos="100000"><a:srgbClr val="0000FF"/></a:gs><a:gs pos="0"><a:srgbClr val="FF0000"/></a:gs><a:gs pos="40000"><a:srgbClr val="00FF00"/></a:gs></a:gsLst><a:lin ang="0" scaled="1"/></a:gradFill>)",
     mso::msoFillGradient, mso::msoTrue, 0xFF0000, 0x0000FF, 0, kMixed, kMixed, kMixed},
    {"pattern",
     R"(<a:pattFill prst="dkDnDiag"><a:fgClr><a:srgbClr val="112233"/></a:fgClr><a:bgClr><a:srgbClr val="DDEEFF"/></a:bgClr></a:pattFill>)",
     mso::msoFillPatterned, mso::msoTrue, 0x112233, 0xDDEEFF, 0, 15, kMixed, kMixed},
    {"patternWithoutPresetIsPct5", R"(<a:pattFill><a:fgClr><a:srgbClr val="000000"/></a:fgClr></a:pattFill>)",
     mso::msoFillPatterned, mso::msoTrue, 0x000000, 0xFFFFFF, 0, 1, kMixed, kMixed},
    {"presetTexture",
     R"(<a:blipFill><a:blip r:embed="rIdPreset"/><a:tile tx="0" ty="0" sx="100000" sy="100000" flip="none" algn="tl"/></a:blipFill>)",
     mso::msoFillTextured, mso::msoTrue, 0xFFFFFF, 0xFFFFFF, 0, kMixed, mso::msoTexturePreset, 3},
    {"userTexture",
     R"(<a:blipFill><a:blip r:embed="rIdOwn"><a:alphaModFix amt="60000"/></a:blip><a:tile/></a:blipFill>)",
     mso::msoFillTextured, mso::msoTrue, 0xFFFFFF, 0xFFFFFF, 0.4, kMixed, mso::msoTextureUserDefined, kMixed},
    {"textureWithMissingImage", R"(<a:blipFill><a:blip r:embed="rIdGone"/><a:tile/></a:blipFill>)",
     mso::msoFillTextured, mso::msoTrue, 0xFFFFFF, 0xFFFFFF, 0, kMixed, mso::msoTextureUserDefined, kMixed},
    {"stretchedPicture",
     R"(<a:blipFill><a:blip r:embed="rIdPreset"/><a:stretch><a:fillRect/></a:stretch></a:blipFill>)",
     mso::msoFillPicture, mso::msoTrue, 0xFFFFFF, 0xFFFFFF, 0, kMixed, kMixed, kMixed},
    {"noFill", R"(<a:noFill/>)", kMixed, mso::msoFalse, 0xFFFFFF, 0xFFFFFF, 0, kMixed, kMixed, kMixed},
    {"groupFill", R"(<a:grpFill/>)", kMixed, mso::msoFalse, 0xFFFFFF, 0xFFFFFF, 0, kMixed, kMixed, kMixed},
    {"nothing", "", kMixed, mso::msoFalse, 0xFFFFFF, 0xFFFFFF, 0, kMixed, kMixed, kMixed},
};

// Case names become test names, so they must be unique identifiers.
INSTANTIATE_TEST_SUITE_P(Kinds, ReadFillTest, ::testing::ValuesIn(kReadCases),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// owner, editor and read all share one document and one image store. Each call to owner reparses
// doc_, which invalidates nodes taken from an earlier call.
class FillEditorTest : public ::testing::Test {
 protected:
  pugi::xml_node owner(const std::string& fill) {
    return parse(doc_, "<p:bgPr>" + fill + "<a:effectLst/></p:bgPr>");
  }
  // Editors get the default theme and an adder into store_, so any image they embed can be found
  // again by read.
  FillEditor editor(pugi::xml_node node) { return FillEditor(node, ColorContext{}, store_.adder()); }
  FillReading read(pugi::xml_node node) { return readFill(node, ColorContext{}, store_.lookup()); }

  pugi::xml_document doc_;
  ImageStore store_;
};

TEST_F(FillEditorTest, SolidToPatternKeepsTheColoursSetBefore) {
  pugi::xml_node node = owner(R"(<a:solidFill><a:srgbClr val="808080"/></a:solidFill>)");
  FillEditor edit = editor(node);
  edit.setForeColor({0x102030, R"(<a:srgbClr val="102030"/>)"});
  edit.setBackColor({0xF0E0D0, R"(<a:srgbClr val="F0E0D0"/>)"});  // a solid fill keeps no back colour
  // The pattern keeps the fore colour set on the solid fill. The back colour set while the fill
  // was solid was dropped, which is why the pattern's back reads as white.
  edit.patterned(36);
  FillReading r = read(node);
  EXPECT_EQ(r.type, mso::msoFillPatterned);
  EXPECT_EQ(r.pattern, 36);
  EXPECT_EQ(r.fore.rgb, 0x102030u);
  EXPECT_EQ(r.back.rgb, 0xFFFFFFu);
  // Now that the fill is a pattern it has a back colour, so the same call sticks.
  edit.setBackColor({0xF0E0D0, R"(<a:srgbClr val="F0E0D0"/>)"});
  r = read(node);
  EXPECT_EQ(r.back.rgb, 0xF0E0D0u);
  // The fill stays the first child, ahead of the effect list.
  EXPECT_STREQ(node.first_child().name(), "a:pattFill");
  EXPECT_STREQ(node.last_child().name(), "a:effectLst");
}

TEST_F(FillEditorTest, TransparencyRoundTripsOnEveryKind) {
  // Transparency must round-trip on solid, gradient, pattern and picture fills alike. rId1 is not
  // in store_, so the blip case works without any image bytes.
  for (
      const char* fill :
      {R"(<a:solidFill><a:srgbClr val="FF0000"/></a:solidFill>)",
       R"(<a:gradFill><a:gsLst><a:gs pos="0"><a:srgbClr val="FF0000"/></a:gs><a:gs pos="100000"><a:srgbClr val="0000FF"/></a:gs></a:gsLst></a:gradFill>)",
       R"(<a:pattFill prst="pct50"><a:fgClr><a:srgbClr val="000000"/></a:fgClr><a:bgClr><a:srgbClr val="FFFFFF"/></a:bgClr></a:pattFill>)",
       R"(<a:blipFill><a:blip r:embed="rId1"/><a:stretch/></a:blipFill>)"}) {
    // Each pass reparses doc_, so node and edit belong to that pass only.
    pugi::xml_node node = owner(fill);
    FillEditor edit = editor(node);
    edit.setTransparency(0.35);
    EXPECT_NEAR(read(node).transparency, 0.35, 1e-5) << fill;
    edit.setTransparency(0);
    // Zero must read back as zero itself, not merely close to it.
    EXPECT_NEAR(read(node).transparency, 0, 1e-9) << fill;
  }
}

TEST_F(FillEditorTest, SolidOfATransparentThemeColourAfterTransparencyZeroIsOpaque) {
  // The join's solid sequence: fore colour copied, transparency 0, Solid.
  pugi::xml_document sourceDoc;
  const pugi::xml_node source = parse(
      sourceDoc,
      R"(<p:bgPr><a:solidFill><a:schemeClr val="accent2"><a:alpha val="50000"/></a:schemeClr></a:solidFill></p:bgPr>)");
  // A null lookup is enough here because a solid fill needs no images.
  const FillReading sourceReading = readFill(source, ColorContext{}, nullptr);
  pugi::xml_node node =
      owner(R"(<a:solidFill><a:schemeClr val="accent2"><a:alpha val="50000"/></a:schemeClr></a:solidFill>)");
  FillEditor edit = editor(node);
  edit.setForeColor(sourceReading.fore);
  // Transparency 0 removes the 50% alpha the theme colour carried, and solid() afterwards must not
  // bring it back.
  edit.setTransparency(0);
  edit.solid();
  const FillReading r = read(node);
  EXPECT_EQ(r.type, mso::msoFillSolid);
  EXPECT_EQ(r.fore.rgb, 0xED7D31u);
  EXPECT_EQ(r.transparency, 0);
  // The element left is a plain srgbClr, with no scheme reference and no alpha, so the fill no
  // longer depends on the theme.
  EXPECT_EQ(r.fore.element, R"(<a:srgbClr val="ED7D31"/>)");
}

TEST_F(FillEditorTest, PresetTextureIsEmbeddedTiledAndReadsBackAsThatPreset) {
  pugi::xml_node node = owner(R"(<a:solidFill><a:srgbClr val="FF0000"/></a:solidFill>)");
  // presetTextured embeds the preset's PNG through the adder and tiles it, so it reads back as
  // that preset number.
  editor(node).presetTextured(17);
  const FillReading r = read(node);
  EXPECT_EQ(r.type, mso::msoFillTextured);
  EXPECT_EQ(r.textureType, mso::msoTexturePreset);
  EXPECT_EQ(r.presetTexture, 17);
  // The solid fill it replaced had no image, so the store holds only the one image just added.
  ASSERT_EQ(store_.images.size(), 1u);
  EXPECT_EQ(store_.images.begin()->second, presetTexturePng(17));
}

TEST_F(FillEditorTest, UserPictureIsStretchedAndNoTexture) {
  QTemporaryDir dir;
  const std::string file = dir.filePath("own.png").toStdString();
  {
    const auto bytes = smallPicture();
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  pugi::xml_node node =
      owner(R"(<a:gradFill><a:gsLst><a:gs pos="0"><a:srgbClr val="FF0000"/></a:gs></a:gsLst></a:gradFill>)");
  // A picture from a file is stretched, so it reads as a picture fill with no texture type, and
  // its bytes are stored unchanged.
  editor(node).userPicture(file);
  const FillReading r = read(node);
  EXPECT_EQ(r.type, mso::msoFillPicture);
  EXPECT_EQ(r.textureType, mso::msoFillMixed);
  EXPECT_EQ(store_.images.begin()->second, smallPicture());
}

TEST_F(FillEditorTest, VisibleFalseEmptiesTheFillAndTrueMakesItWhite) {
  pugi::xml_node node = owner(R"(<a:solidFill><a:srgbClr val="FF0000"/></a:solidFill>)");
  FillEditor edit = editor(node);
  // Hiding the fill replaces it with noFill.
  edit.setVisible(mso::msoFalse);
  EXPECT_EQ(read(node).visible, mso::msoFalse);
  EXPECT_STREQ(node.first_child().name(), "a:noFill");
  // Showing it again does not restore red; the fill becomes a white solid fill.
  edit.setVisible(mso::msoTrue);
  const FillReading r = read(node);
  EXPECT_EQ(r.visible, mso::msoTrue);
  EXPECT_EQ(r.type, mso::msoFillSolid);
  EXPECT_EQ(r.fore.rgb, 0xFFFFFFu);
}

TEST_F(FillEditorTest, GradientColoursAreItsEndStops) {
  pugi::xml_node node = owner(
      R"(<a:gradFill><a:gsLst><a:gs pos="0"><a:srgbClr val="FF0000"/></a:gs><a:gs pos="50000"><a:srgbClr val="00FF00"/></a:gs><a:gs pos="100000"><a:srgbClr val="0000FF"/></a:gs></a:gsLst></a:gradFill>)");
  FillEditor edit = editor(node);
  // A gradient's fore and back colours are its first and last stops, and the middle stop is not
  // involved. An empty element string sets each from its rgb alone.
  edit.setForeColor({0x111111, ""});
  edit.setBackColor({0x222222, ""});
  const FillReading r = read(node);
  EXPECT_EQ(r.fore.rgb, 0x111111u);
  EXPECT_EQ(r.back.rgb, 0x222222u);
}

// A call that must throw Failure, and the error number it must carry.
struct BadArgument {
  const char* name;
  std::function<void(FillEditor&)> call;
  long number;
};

void PrintTo(const BadArgument& c, std::ostream* os) { *os << c.name; }

// Reuses FillEditorTest's document and store, with a BadArgument as the parameter.
class FillEditorFailureTest : public FillEditorTest, public ::testing::WithParamInterface<BadArgument> {};

TEST_P(FillEditorFailureTest, FailsWithTheNumberAndLeavesTheFill) {
  pugi::xml_node node = owner(R"(<a:solidFill><a:srgbClr val="FF0000"/></a:solidFill>)");
  FillEditor edit = editor(node);
  // Reaching ADD_FAILURE means the call did not throw. An exception other than Failure escapes
  // this handler and fails the test.
  try {
    GetParam().call(edit);
    ADD_FAILURE() << "no failure";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.number(), GetParam().number) << failure.description();
  }
  // A rejected call must leave the solid red fill exactly as it was.
  EXPECT_EQ(read(node).fore.rgb, 0xFF0000u);
  EXPECT_EQ(read(node).type, mso::msoFillSolid);
}

// patterned rejects 0, 55 and −2, while 15 and 36 are accepted elsewhere. presetTextured rejects
// 25, while 3 and 17 are accepted. Transparency must lie in 0..1. A missing file and a file that
// is not an image fail with different numbers.
const BadArgument kBadArguments[] = {
    {"patternZero", [](FillEditor& e) { e.patterned(0); }, ErrorNumber::InvalidArgument},
    {"pattern55", [](FillEditor& e) { e.patterned(55); }, ErrorNumber::InvalidArgument},
    {"patternMixed", [](FillEditor& e) { e.patterned(-2); }, ErrorNumber::InvalidArgument},
    {"texture25", [](FillEditor& e) { e.presetTextured(25); }, ErrorNumber::InvalidArgument},
    {"transparencyAboveOne", [](FillEditor& e) { e.setTransparency(1.5); }, ErrorNumber::InvalidArgument},
    {"transparencyNegative", [](FillEditor& e) { e.setTransparency(-0.1); }, ErrorNumber::InvalidArgument},
    {"pictureMissing", [](FillEditor& e) { e.userPicture("/nonexistent/folder/none.png"); },
     ErrorNumber::FileNotFound},
    {"pictureNotAnImage", [](FillEditor& e) { e.userPicture(DECKWELD_SOURCE_DIR "/CMakeLists.txt"); },
     ErrorNumber::InvalidArgument},
};

INSTANTIATE_TEST_SUITE_P(Arguments, FillEditorFailureTest, ::testing::ValuesIn(kBadArguments),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// A theme with the three background styles PowerPoint themes carry.
constexpr const char* kTheme = R"(<a:theme xmlns:a="a" name="T"><a:themeElements>
<a:clrScheme name="S"><a:dk1><a:srgbClr val="000000"/></a:dk1><a:lt1><a:srgbClr val="FFFFFF"/></a:lt1>
<a:dk2><a:srgbClr val="203040"/></a:dk2><a:lt2><a:srgbClr val="E0D0C0"/></a:lt2>
<a:accent1><a:srgbClr val="AA0000"/></a:accent1></a:clrScheme>
<a:fmtScheme name="F">
<a:fillStyleLst><a:solidFill><a:schemeClr val="phClr"/></a:solidFill></a:fillStyleLst>
<a:bgFillStyleLst>
<a:solidFill><a:schemeClr val="phClr"/></a:solidFill>
<a:gradFill rotWithShape="1"><a:gsLst><a:gs pos="0"><a:schemeClr val="phClr"><a:tint val="50000"/></a:schemeClr></a:gs><a:gs pos="100000"><a:schemeClr val="phClr"><a:shade val="50000"/></a:schemeClr></a:gs></a:gsLst><a:lin ang="5400000" scaled="0"/></a:gradFill>
<a:blipFill><a:blip r:embed="rIdTheme"/><a:tile/></a:blipFill>
</a:bgFillStyleLst></a:fmtScheme></a:themeElements></a:theme>)";

// Only the theme colours are set, so the map and the placeholder keep their defaults.
ColorContext themeContext(const pugi::xml_document& theme) {
  ColorContext context;
  context.theme = ThemeColors::fromXml(theme);
  return context;
}

// bg is a p:bg element, and fromTheme tells whether the fill came from the theme's style lists.
struct BgRefCase {
  const char* name;
  const char* bg;
  int type;
  std::uint32_t fore;
  std::uint32_t back;
  bool fromTheme;
};

void PrintTo(const BgRefCase& c, std::ostream* os) { *os << c.name; }

class BackgroundTest : public ::testing::TestWithParam<BgRefCase> {};

TEST_P(BackgroundTest, AReferenceReadsAsTheFillItStandsFor) {
  const BgRefCase& c = GetParam();
  pugi::xml_document theme, bg;
  ASSERT_TRUE(theme.load_string(kTheme));
  // resolveBackground returns the element that owns the fill together with the context in which to
  // read it.
  const ResolvedBackground resolved = resolveBackground(parse(bg, c.bg), theme, themeContext(theme));
  // Reading with the returned context instead of the theme context lets the style's phClr take the
  // reference's colour, as gradientStyleTintAndShade shows.
  const FillReading r = readFill(resolved.owner, resolved.context, nullptr);
  EXPECT_EQ(r.type, c.type);
  EXPECT_EQ(r.fore.rgb, c.fore) << std::hex << r.fore.rgb;
  EXPECT_EQ(r.back.rgb, c.back) << std::hex << r.back.rgb;
  EXPECT_EQ(resolved.fromTheme, c.fromTheme);
}

// idx 1 picks the first fillStyleLst entry, and 1001 to 1003 pick the three bgFillStyleLst entries
// in order. idx 1009 lies beyond the list and idx 0 means no fill, so neither comes from the
// theme. Traced: 1002 with 00FF00 tints the first stop by half to BCFFBC and shades the last to
// 00BC00. 1001 with bg2 resolves to lt2's E0D0C0.
const BgRefCase kBgRefCases[] = {
    {"solidStyle", R"(<p:bg><p:bgRef idx="1001"><a:schemeClr val="bg2"/></p:bgRef></p:bg>)",
     mso::msoFillSolid, 0xE0D0C0, 0xFFFFFF, true},
    {"gradientStyleTintAndShade", R"(<p:bg><p:bgRef idx="1002"><a:srgbClr val="00FF00"/></p:bgRef></p:bg>)",
     mso::msoFillGradient, 0xBCFFBC, 0x00BC00, true},
    {"pictureStyle", R"(<p:bg><p:bgRef idx="1003"><a:schemeClr val="accent1"/></p:bgRef></p:bg>)",
     mso::msoFillTextured, 0xFFFFFF, 0xFFFFFF, true},
    {"fillStyleList", R"(<p:bg><p:bgRef idx="1"><a:schemeClr val="accent1"/></p:bgRef></p:bg>)",
     mso::msoFillSolid, 0xAA0000, 0xFFFFFF, true},
    {"beyondTheList", R"(<p:bg><p:bgRef idx="1009"><a:schemeClr val="accent1"/></p:bgRef></p:bg>)",
     mso::msoFillMixed, 0xFFFFFF, 0xFFFFFF, false},
    {"indexZeroIsNoFill", R"(<p:bg><p:bgRef idx="0"><a:schemeClr val="accent1"/></p:bgRef></p:bg>)",
     mso::msoFillMixed, 0xFFFFFF, 0xFFFFFF, false},
    {"ownProperties",
     R"(<p:bg><p:bgPr><a:solidFill><a:schemeClr val="tx2"/></a:solidFill><a:effectLst/></p:bgPr></p:bg>)",
     mso::msoFillSolid, 0x203040, 0xFFFFFF, false},
};

INSTANTIATE_TEST_SUITE_P(Forms, BackgroundTest, ::testing::ValuesIn(kBgRefCases),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST(ExplicitBackgroundTest, MaterialisesTheThemeStyleWithLiteralColoursAndTheSlidesImageIds) {
  pugi::xml_document theme, bg;
  ASSERT_TRUE(theme.load_string(kTheme));
  const ColorContext context = themeContext(theme);
  // Passes no id mapper, since the gradient style holds no images.
  const std::string gradient = explicitBackgroundXml(
      parse(bg, R"(<p:bg><p:bgRef idx="1002"><a:schemeClr val="accent1"/></p:bgRef></p:bg>)"), theme, context,
      nullptr);
  // The output must contain literal colours only, wrapped as a bgPr with the style's gradFill
  // attributes and a trailing effect list.
  EXPECT_EQ(gradient.find("schemeClr"), std::string::npos) << gradient;
  EXPECT_NE(gradient.find("<p:bg><p:bgPr><a:gradFill rotWithShape=\"1\">"), std::string::npos) << gradient;
  EXPECT_NE(gradient.find("<a:effectLst/></p:bgPr></p:bg>"), std::string::npos) << gradient;

  // Read in a presentation with another theme, it shows the same colours.
  pugi::xml_document explicitDoc;
  const pugi::xml_node explicitBg = parse(explicitDoc, gradient);
  const ResolvedBackground before = resolveBackground(bg.document_element(), theme, context);
  // Read with no theme node and the default context, the explicit form must give the same colours
  // as the reference read in its own theme.
  const ResolvedBackground after = resolveBackground(explicitBg, pugi::xml_node(), ColorContext{});
  const FillReading a = readFill(before.owner, before.context, nullptr);
  const FillReading b = readFill(after.owner, after.context, nullptr);
  EXPECT_EQ(a.fore.rgb, b.fore.rgb);
  EXPECT_EQ(a.back.rgb, b.back.rgb);
  EXPECT_EQ(b.type, mso::msoFillGradient);

  pugi::xml_document pictureBg;
  const std::string picture = explicitBackgroundXml(
      parse(pictureBg, R"(<p:bg><p:bgRef idx="1003"><a:schemeClr val="accent1"/></p:bgRef></p:bg>)"), theme,
      context,
      [](const std::string& id) { return id == "rIdTheme" ? std::string("rId7") : std::string("wrong"); });
  EXPECT_NE(picture.find(R"(r:embed="rId7")"), std::string::npos) << picture;
}

// imageExtension judges by the leading bytes. PNG, JPEG and GIF signatures are recognised, while
// text such as an SVG start and an empty vector both give an empty string.
TEST(ImageExtensionTest, ToldBySignature) {
  EXPECT_EQ(imageExtension(smallPicture()), "png");
  EXPECT_EQ(imageExtension({0xFF, 0xD8, 0xFF, 0xE0}), "jpeg");
  EXPECT_EQ(imageExtension({'G', 'I', 'F', '8', '9', 'a'}), "gif");
  EXPECT_EQ(imageExtension({'<', 's', 'v', 'g'}), "");
  EXPECT_EQ(imageExtension({}), "");
}

}  // namespace
}  // namespace deckweld::drawing
