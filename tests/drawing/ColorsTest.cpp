// Colour resolution: every transform against values the standard and office
// applications give, the colour map and its override, and the explicit form
// that carries a colour from one theme into another.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/drawing/Colors.h"

namespace deckweld::drawing {
namespace {

// Loads xml into the caller's document, replacing whatever it held, and returns its root element.
// A parse failure is reported with pugixml's description but does not stop the test, so the node
// returned after a failure is empty.
pugi::xml_node parse(pugi::xml_document& doc, const std::string& xml) {
  const auto result = doc.load_string(xml.c_str());
  EXPECT_TRUE(result) << result.description() << " in " << xml;
  return doc.document_element();
}

// Extracts the 8-bit channel at the given bit shift of a 0xRRGGBB value; for example, shift 8 of
// 0x2F5597 gives 0x55.
int channel(std::uint32_t rgb, int shift) { return static_cast<int>((rgb >> shift) & 0xFF); }

// Red, green and blue are compared separately, so a tolerance of 1 accepts 0x7F7F7F against
// 0x808080 but never a two-step difference in any channel. Alpha is not checked here.
void expectNear(std::uint32_t actual, std::uint32_t expected, int tolerance, const std::string& what) {
  for (int shift : {16, 8, 0}) {
    EXPECT_LE(std::abs(channel(actual, shift) - channel(expected, shift)), tolerance)
        << what << ": got " << std::hex << actual << ", expected " << expected;
  }
}

// One parameterised case: a colour element, the 0xRRGGBB and alpha it must resolve to, and how
// many steps each channel may be off.
struct TransformCase {
  const char* name;
  const char* xml;
  std::uint32_t rgb;
  double alpha;
  int tolerance;  // office applications round some HSL results one step differently
};

// googletest prints a parameter through this overload, so failure messages show the case name
// instead of the struct's bytes.
void PrintTo(const TransformCase& c, std::ostream* os) { *os << c.name; }

class ColorTransformTest : public ::testing::TestWithParam<TransformCase> {};

TEST_P(ColorTransformTest, ResolvesToKnownValue) {
  const TransformCase& c = GetParam();
  pugi::xml_document doc;
  const pugi::xml_node element = parse(doc, c.xml);
  ColorContext context;  // the default Office theme: accent1 4472C4, lt1 FFFFFF, dk1 000000
  // Only the phClr case reads this placeholder, so every other case must resolve the same whatever
  // it holds.
  context.placeholder = rgbaFromRgb(0x336699);
  const Rgba resolved = resolveColor(element, context);
  // rgbOf leaves alpha out, and alpha is checked on its own with a tight absolute bound.
  expectNear(rgbOf(resolved), c.rgb, c.tolerance, c.name);
  EXPECT_NEAR(resolved.a, c.alpha, 1e-6) << c.name;
}

// Some expected values traced. Tint and shade work in linear light, so half of full green encodes
// back as 0xBC. Hue is in 60000ths of a degree, so hueOffWraps takes blue's 240° plus 240° to
// 480°, which wraps to 120°, green. BF4040 has about 50% saturation, so satOffClamps adds 90% and
// clamps at 100%, giving FF0000. alphaModNeverAbove100 computes 0.8 × 2 = 1.6 and holds it at 1.0.
// tintThenShade turns black into linear 0.5, halves it to 0.25, and that encodes as 0x89.
const TransformCase kTransformCases[] = {
    // The standard's own examples.
    {"tint50", R"(<a:srgbClr val="00FF00"><a:tint val="50000"/></a:srgbClr>)", 0xBCFFBC, 1, 0},
    {"shade50", R"(<a:srgbClr val="00FF00"><a:shade val="50000"/></a:srgbClr>)", 0x00BC00, 1, 0},
    {"comp", R"(<a:srgbClr val="FF0000"><a:comp/></a:srgbClr>)", 0x00FFFF, 1, 0},
    {"inv", R"(<a:srgbClr val="FF0000"><a:inv/></a:srgbClr>)", 0x00FFFF, 1, 0},
    {"blue100", R"(<a:srgbClr val="00FF00"><a:blue val="100.000%"/></a:srgbClr>)", 0x00FFFF, 1, 0},
    {"hslBlue", R"(<a:hslClr hue="14400000" sat="100000" lum="50000"/>)", 0x0000FF, 1, 0},
    {"lumSetsLuminance", R"(<a:hslClr hue="14400000" sat="100%" lum="0%"><a:lum val="50%"/></a:hslClr>)",
     0x0000FF, 1, 0},
    {"alphaOffUp", R"(<a:srgbClr val="000000"><a:alpha val="50000"/><a:alphaOff val="10000"/></a:srgbClr>)",
     0x000000, 0.6, 0},
    {"alphaOffDown",
     R"(<a:srgbClr val="000000"><a:alpha val="50000"/><a:alphaOff val="-10000"/></a:srgbClr>)", 0x000000, 0.4,
     0},
    {"alphaModHalf", R"(<a:srgbClr val="000000"><a:alpha val="50000"/><a:alphaMod val="50000"/></a:srgbClr>)",
     0x000000, 0.25, 0},
    {"alphaModNeverAbove100",
     R"(<a:srgbClr val="000000"><a:alpha val="80000"/><a:alphaMod val="200000"/></a:srgbClr>)", 0x000000, 1.0,
     0},
    // The theme shades and tints of the colour picker (Office theme).
    {"bg1Darker5", R"(<a:schemeClr val="bg1"><a:lumMod val="95000"/></a:schemeClr>)", 0xF2F2F2, 1, 0},
    {"bg1Darker50", R"(<a:schemeClr val="bg1"><a:lumMod val="50000"/></a:schemeClr>)", 0x7F7F7F, 1, 1},
    {"tx1Lighter50", R"(<a:schemeClr val="tx1"><a:lumMod val="50000"/><a:lumOff val="50000"/></a:schemeClr>)",
     0x7F7F7F, 1, 1},
    {"tx1Lighter35", R"(<a:schemeClr val="tx1"><a:lumMod val="65000"/><a:lumOff val="35000"/></a:schemeClr>)",
     0x595959, 1, 1},
    {"accent1Darker25", R"(<a:schemeClr val="accent1"><a:lumMod val="75000"/></a:schemeClr>)", 0x2F5597, 1,
     1},
    {"accent1Darker50", R"(<a:schemeClr val="accent1"><a:lumMod val="50000"/></a:schemeClr>)", 0x1F3864, 1,
     1},
    {"accent1Lighter40",
     R"(<a:schemeClr val="accent1"><a:lumMod val="60000"/><a:lumOff val="40000"/></a:schemeClr>)", 0x8FAADC,
     1, 1},
    {"accent1Lighter80",
     R"(<a:schemeClr val="accent1"><a:lumMod val="20000"/><a:lumOff val="80000"/></a:schemeClr>)", 0xDAE3F3,
     1, 1},
    // Hue and saturation in HSL.
    {"hueOff120", R"(<a:srgbClr val="FF0000"><a:hueOff val="7200000"/></a:srgbClr>)", 0x00FF00, 1, 0},
    {"hueOffWraps", R"(<a:srgbClr val="0000FF"><a:hueOff val="14400000"/></a:srgbClr>)", 0x00FF00, 1, 0},
    {"hueModHalf", R"(<a:srgbClr val="0000FF"><a:hueMod val="50000"/></a:srgbClr>)", 0x00FF00, 1, 0},
    {"hueSet", R"(<a:srgbClr val="FF0000"><a:hue val="14400000"/></a:srgbClr>)", 0x0000FF, 1, 0},
    {"satModZero", R"(<a:srgbClr val="FF0000"><a:satMod val="0"/></a:srgbClr>)", 0x808080, 1, 0},
    {"satOffClamps", R"(<a:srgbClr val="BF4040"><a:satOff val="90000"/></a:srgbClr>)", 0xFF0000, 1, 0},
    {"satZero", R"(<a:srgbClr val="FF0000"><a:sat val="0"/></a:srgbClr>)", 0x808080, 1, 0},
    // Linear-light components, gamma and grey.
    {"redMod50", R"(<a:srgbClr val="FF0000"><a:redMod val="50000"/></a:srgbClr>)", 0xBC0000, 1, 0},
    {"redOffMinus50", R"(<a:srgbClr val="FF0000"><a:redOff val="-50000"/></a:srgbClr>)", 0xBC0000, 1, 0},
    {"greenSet", R"(<a:srgbClr val="000000"><a:green val="50000"/></a:srgbClr>)", 0x00BC00, 1, 0},
    {"gamma", R"(<a:srgbClr val="808080"><a:gamma/></a:srgbClr>)", 0xBCBCBC, 1, 1},
    {"invGamma", R"(<a:srgbClr val="BCBCBC"><a:invGamma/></a:srgbClr>)", 0x808080, 1, 1},
    {"grayOfRed", R"(<a:srgbClr val="FF0000"><a:gray/></a:srgbClr>)", 0x7F7F7F, 1, 1},
    // Transforms apply in document order.
    {"tintThenShade", R"(<a:srgbClr val="000000"><a:tint val="50000"/><a:shade val="50000"/></a:srgbClr>)",
     0x898989, 1, 1},
    {"shadeThenTint", R"(<a:srgbClr val="000000"><a:shade val="50000"/><a:tint val="50000"/></a:srgbClr>)",
     0xBCBCBC, 1, 0},
    // The other colour models.
    {"scrgbHalfRed", R"(<a:scrgbClr r="50000" g="0" b="0"/>)", 0xBC0000, 1, 0},
    {"prstDkBlue", R"(<a:prstClr val="dkBlue"/>)", 0x00008B, 1, 0},
    {"prstLtGray", R"(<a:prstClr val="ltGray"/>)", 0xD3D3D3, 1, 0},
    {"prstMedSeaGreen", R"(<a:prstClr val="medSeaGreen"/>)", 0x3CB371, 1, 0},
    {"prstUnknownIsBlack", R"(<a:prstClr val="noSuchColour"/>)", 0x000000, 1, 0},
    {"sysLastClr", R"(<a:sysClr val="windowText" lastClr="1F1F1F"/>)", 0x1F1F1F, 1, 0},
    {"sysWithoutLastClr", R"(<a:sysClr val="window"/>)", 0xFFFFFF, 1, 0},
    {"phClrTakesPlaceholder", R"(<a:schemeClr val="phClr"><a:alpha val="40000"/></a:schemeClr>)", 0x336699,
     0.4, 0},
    {"strictPercentForm", R"(<a:srgbClr val="000000"><a:alpha val="25%"/></a:srgbClr>)", 0x000000, 0.25, 0},
    {"brokenHexIsBlack", R"(<a:srgbClr val="XYZ"/>)", 0x000000, 1, 0},
};

// The fourth argument names each instance after its case. Case names must therefore stay unique
// and use only letters, digits and underscores, as googletest requires.
INSTANTIATE_TEST_SUITE_P(Transforms, ColorTransformTest, ::testing::ValuesIn(kTransformCases),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

// dk1 and lt1 are system colours carrying lastClr values. The map cases can then show that system
// colours resolve through lastClr, giving 101010 and FAFAFA.
constexpr const char* kScheme = R"(<a:clrScheme name="Test">
  <a:dk1><a:sysClr val="windowText" lastClr="101010"/></a:dk1>
  <a:lt1><a:sysClr val="window" lastClr="FAFAFA"/></a:lt1>
  <a:dk2><a:srgbClr val="1F497D"/></a:dk2><a:lt2><a:srgbClr val="EEECE1"/></a:lt2>
  <a:accent1><a:srgbClr val="C00000"/></a:accent1><a:accent2><a:srgbClr val="00B050"/></a:accent2>
  <a:accent3><a:srgbClr val="0070C0"/></a:accent3><a:accent4><a:srgbClr val="7030A0"/></a:accent4>
  <a:accent5><a:srgbClr val="FFC000"/></a:accent5><a:accent6><a:srgbClr val="92D050"/></a:accent6>
  <a:hlink><a:srgbClr val="0000FF"/></a:hlink><a:folHlink><a:srgbClr val="800080"/></a:folHlink>
</a:clrScheme>)";

// Builds a context from kScheme, a colour map and an optional override. Each piece is parsed into
// its own document because parse replaces the content of the document it is given.
ColorContext schemeContext(const char* clrMapXml, const char* overrideXml = nullptr) {
  pugi::xml_document scheme, map, over;
  ColorContext context;
  context.theme = ThemeColors::fromXml(parse(scheme, kScheme));
  context.map = ColorMap::fromXml(parse(map, clrMapXml));
  // A null override keeps the plain map. Otherwise withOverride returns a new map, which replaces
  // the stored one.
  if (overrideXml) context.map = context.map.withOverride(parse(over, overrideXml));
  return context;
}

// Background and text names go to the light and dark slots, and every other name goes to the slot
// of the same name.
constexpr const char* kUsualMap =
    R"(<p:clrMap bg1="lt1" tx1="dk1" bg2="lt2" tx2="dk2" accent1="accent1" accent2="accent2" accent3="accent3" accent4="accent4" accent5="accent5" accent6="accent6" hlink="hlink" folHlink="folHlink"/>)";
// Swaps light and dark for backgrounds and text, and exchanges accent1 with accent2. Under it, bg1
// resolves to dk1's 101010 and accent1 to accent2's 00B050.
constexpr const char* kDarkOverride =
    R"(<p:clrMapOvr><a:overrideClrMapping bg1="dk1" tx1="lt1" bg2="dk2" tx2="lt2" accent1="accent2" accent2="accent1" accent3="accent3" accent4="accent4" accent5="accent5" accent6="accent6" hlink="hlink" folHlink="folHlink"/></p:clrMapOvr>)";

// override is a clrMapOvr element or null, and scheme is the name placed into a schemeClr.
struct MapCase {
  const char* name;
  const char* override;
  const char* scheme;
  std::uint32_t rgb;
};

void PrintTo(const MapCase& c, std::ostream* os) { *os << c.name; }

class ColorMapTest : public ::testing::TestWithParam<MapCase> {};

TEST_P(ColorMapTest, SchemeNamesGoThroughTheMapAndItsOverride) {
  const MapCase& c = GetParam();
  const ColorContext context = schemeContext(kUsualMap, c.override);
  pugi::xml_document doc;
  // The name is inserted without escaping, so it must not contain a double quote.
  const std::string xml = std::string("<a:schemeClr val=\"") + c.scheme + "\"/>";
  EXPECT_EQ(rgbOf(resolveColor(parse(doc, xml), context)), c.rgb);
}

// overrideLeavesSlotNames shows that lt1 names a scheme slot directly and is not remapped.
// masterMappingKeeps shows that masterClrMapping leaves the map unchanged.
const MapCase kMapCases[] = {
    {"bg1IsLt1FromSysClr", nullptr, "bg1", 0xFAFAFA},
    {"tx1IsDk1FromSysClr", nullptr, "tx1", 0x101010},
    {"tx2IsDk2", nullptr, "tx2", 0x1F497D},
    {"accentByName", nullptr, "accent3", 0x0070C0},
    {"slotNameDirect", nullptr, "dk2", 0x1F497D},
    {"masterMappingKeeps", "<p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr>", "bg1", 0xFAFAFA},
    {"overrideSwapsBackground", kDarkOverride, "bg1", 0x101010},
    {"overrideSwapsText", kDarkOverride, "tx1", 0xFAFAFA},
    {"overrideSwapsAccents", kDarkOverride, "accent1", 0x00B050},
    {"overrideLeavesSlotNames", kDarkOverride, "lt1", 0xFAFAFA},
};

INSTANTIATE_TEST_SUITE_P(Maps, ColorMapTest, ::testing::ValuesIn(kMapCases),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST(ThemeColorsTest, ReadsTheSchemeFromAThemePartAndKeepsDefaultsForMissingSlots) {
  pugi::xml_document doc;
  const std::string theme =
      std::string(R"(<a:theme name="T"><a:themeElements>)") +
      R"(<a:clrScheme name="Half"><a:accent1><a:srgbClr val="123456"/></a:accent1></a:clrScheme>)" +
      "</a:themeElements></a:theme>";
  // Loaded directly rather than through parse because fromXml receives the whole document and must
  // find the scheme inside theme and themeElements itself.
  ASSERT_TRUE(doc.load_string(theme.c_str()));
  const ThemeColors colors = ThemeColors::fromXml(doc);
  EXPECT_EQ(rgbOf(colors.color(SchemeSlot::Accent1)), 0x123456u);
  // accent2 is absent from this scheme, so fromXml keeps the default theme's value for it.
  EXPECT_EQ(rgbOf(colors.color(SchemeSlot::Accent2)), 0xED7D31u);  // the default theme's
}

// expected is compared as a string, so attribute order and the self-closing form both matter.
struct ExplicitCase {
  const char* name;
  const char* xml;
  const char* expected;
};

void PrintTo(const ExplicitCase& c, std::ostream* os) { *os << c.name; }

class ExplicitColorTest : public ::testing::TestWithParam<ExplicitCase> {};

TEST_P(ExplicitColorTest, ThemeColoursBecomeWhatTheyShowedExplicitOnesStay) {
  const ExplicitCase& c = GetParam();
  const ColorContext context = schemeContext(kUsualMap);
  pugi::xml_document doc;
  EXPECT_EQ(explicitColorXml(parse(doc, c.xml), context), c.expected);
}

// Scheme colours become srgbClr elements. Alpha stays as a transform, but lumMod is folded into
// the value: bg1 maps to lt1 FAFAFA, whose luminance of about 0.98 halves to 0.49, which is 125 =
// 0x7D. srgbClr, sysClr and prstClr elements are kept, with their prefix rewritten to a:.
const ExplicitCase kExplicitCases[] = {
    {"schemeResolved", R"(<a:schemeClr val="accent1"/>)", R"(<a:srgbClr val="C00000"/>)"},
    {"schemeKeepsAlpha", R"(<a:schemeClr val="accent2"><a:alpha val="40000"/></a:schemeClr>)",
     R"(<a:srgbClr val="00B050"><a:alpha val="40000"/></a:srgbClr>)"},
    {"schemeWithLumModResolved", R"(<a:schemeClr val="bg1"><a:lumMod val="50000"/></a:schemeClr>)",
     R"(<a:srgbClr val="7D7D7D"/>)"},
    {"srgbKeptWithTransforms", R"(<a:srgbClr val="112233"><a:lumMod val="50000"/></a:srgbClr>)",
     R"(<a:srgbClr val="112233"><a:lumMod val="50000"/></a:srgbClr>)"},
    {"prefixNormalised", R"(<d:prstClr val="red"/>)", R"(<a:prstClr val="red"/>)"},
    {"sysKept", R"(<a:sysClr val="windowText" lastClr="000000"/>)",
     R"(<a:sysClr val="windowText" lastClr="000000"/>)"},
};

INSTANTIATE_TEST_SUITE_P(Explicit, ExplicitColorTest, ::testing::ValuesIn(kExplicitCases),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

TEST(ColorValueTest, AColourCarriedIntoAnotherThemeShowsWhatItShowedBefore) {
  const ColorContext source = schemeContext(kUsualMap);
  ColorContext target;  // the default Office theme: accent1 is 4472C4 there, not C00000
  pugi::xml_document sourceDoc;
  // colorValueOf resolves in the source context, and value.rgb excludes the 75% alpha.
  const automation::ColorValue value = colorValueOf(
      parse(sourceDoc, R"(<a:schemeClr val="accent1"><a:alpha val="75000"/></a:schemeClr>)"), source);
  EXPECT_EQ(value.rgb, 0xC00000u);

  pugi::xml_document targetDoc;
  pugi::xml_node fill = parse(targetDoc, R"(<a:solidFill><a:schemeClr val="accent1"/></a:solidFill>)");
  // writeColorChild puts the value into the fill in place of its schemeClr. Resolving under the
  // default theme must still give C00000 with alpha 0.75, so the written element cannot name
  // accent1 any more.
  const pugi::xml_node written = writeColorChild(fill, value);
  const Rgba shown = resolveColor(written, target);
  EXPECT_EQ(rgbOf(shown), 0xC00000u);
  EXPECT_NEAR(shown.a, 0.75, 1e-6);
  // Exactly one child must remain, meaning the old colour was replaced rather than joined by a
  // second one.
  EXPECT_EQ(std::distance(fill.children().begin(), fill.children().end()), 1);
}

TEST(ColorValueTest, AValueWithoutElementIsWrittenAsItsRgb) {
  pugi::xml_document doc;
  pugi::xml_node fill = parse(doc, R"(<a:solidFill/>)");
  // An empty element string leaves only the rgb, written as six upper-case hex digits.
  writeColorChild(fill, automation::ColorValue{0x00FF80, ""});
  EXPECT_STREQ(fill.first_child().name(), "a:srgbClr");
  EXPECT_STREQ(fill.first_child().attribute("val").value(), "00FF80");
}

TEST(ColorValueTest, SettingAlphaReplacesEveryAlphaTransform) {
  pugi::xml_document doc;
  pugi::xml_node color = parse(
      doc,
      R"(<a:srgbClr val="000000"><a:alphaMod val="50000"/><a:lumMod val="50000"/><a:alpha val="10000"/></a:srgbClr>)");
  // Both alphaMod and alpha must be cleared before the new alpha is added. Otherwise 0.3 would
  // still be scaled by the remaining alphaMod.
  setColorAlpha(color, 0.3);
  EXPECT_NEAR(resolveColor(color, ColorContext{}).a, 0.3, 1e-6);
  setColorAlpha(color, 1.0);
  EXPECT_NEAR(resolveColor(color, ColorContext{}).a, 1.0, 1e-6);
  // Setting 1.0 leaves no alpha element at all, while transforms other than alpha, such as lumMod,
  // survive.
  EXPECT_FALSE(color.child("a:alpha"));
  EXPECT_TRUE(color.child("a:lumMod"));
}

}  // namespace
}  // namespace deckweld::drawing
