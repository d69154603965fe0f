// Whole joins through the real presentation engine, driven as Start Joining
// drives them: the output holds every slide of every input in list order, each
// with its source's layout, master, theme colours and background, passes the
// structural check and renders in LibreOffice with one page per slide.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <regex>

#include "TestPlatform.h"
#include "engine/Server.h"
#include "join/JoinDriver.h"
#include "join/PowerPointJoin.h"
#include "tests/support/LibreOfficeRender.h"
#include "tests/support/PackageCheck.h"
#include "tests/support/SchemaCheck.h"
#include "tools/deckbuilder/DeckBuilder.h"

namespace deckweld {
namespace {

namespace fs = std::filesystem;
using namespace automation;
using testsupport::PackageView;
namespace db = deckbuilder;

// Removes the id attribute from each <p:sldLayoutId> tag, so a master compares equal to its source
// even when the join has renumbered its layout ids. For example, <p:sldLayoutId id="2147483649"
// r:id="rId1"/> becomes <p:sldLayoutId r:id="rId1"/>. Only an id written directly after the tag
// name matches; the space before it goes too, since "$1" keeps just the tag name.
std::string withoutLayoutIds(const std::string& master) {
  static const std::regex ids("(<p:sldLayoutId) id=\"[0-9]+\"");
  return std::regex_replace(master, ids, "$1");
}

// What a slide's background reads back as, through the object model.
struct BackgroundReading {
  // The slide's followMasterBackground value, compared as is, so a true or false setting must
  // survive the join.
  int follows = 0;
  int type = 0;
  // Set only for solid and patterned fills; for every other fill type it stays 0, so comparing two
  // readings still works.
  std::uint32_t fore = 0;
  // Set only for patterned fills, together with pattern.
  std::uint32_t back = 0;
  int pattern = 0;
  // Scheme colours 1 to 12, stored at indices 0 to 11.
  std::array<std::uint32_t, 12> scheme{};
};

// Reads the background through the object model rather than the XML, so a before/after comparison
// sees what the engine reports. Fields that do not apply to the fill type keep their zero
// defaults.
BackgroundReading readBackground(Slide& slide) {
  BackgroundReading reading;
  reading.follows = slide.followMasterBackground();
  auto fill = slide.background()->fill();
  reading.type = fill->type();
  if (reading.type == msoFillSolid || reading.type == msoFillPatterned) reading.fore = fill->foreColor().rgb;
  if (reading.type == msoFillPatterned) {
    reading.back = fill->backColor().rgb;
    reading.pattern = fill->pattern();
  }
  auto scheme = slide.colorScheme();
  for (int i = 1; i <= 12; ++i) reading.scheme[static_cast<std::size_t>(i - 1)] = scheme->color(i);
  return reading;
}

class EndToEndJoin : public testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep parallel runs and separate tests from sharing, and
    // then deleting, the same folder.
    folder_ = fs::temp_directory_path() / ("deckweld-e2e-" + std::to_string(getpid()) + "-" +
                                           testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what a crashed earlier run may have left, so stale output cannot pass for new output.
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "out");
    // The server is kept in server_ so the engine stays registered for the whole test.
    server_ = engine::registerPresentationEngine(t_.registry);
    // text1 holds the output folder with a trailing separator; join() expects joined.ppt inside
    // it.
    t_.text1.setText((folder_ / "out").string() + "/");
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Lists the files and presses Start Joining; returns joined.ppt's path.
  std::string join(const std::vector<std::string>& files) {
    // List order is slide order in the output. The same path may be added many times, as the
    // twenty-copies test does.
    for (const auto& file : files) t_.list.addItem(file);
    PowerPointJoinSteps steps(t_.platform);
    JoinDriver driver(t_.platform, &steps);
    // The output path is used as soon as this returns, so the join must be finished by then.
    driver.startJoining();
    return (folder_ / "out" / "joined.ppt").string();
  }

  std::string save(const db::DeckBuilder& deck) {
    // The file is named after the deck, so two decks with the same name in one test would
    // overwrite each other.
    const std::string path = (folder_ / (deck.deckName() + ".pptx")).string();
    deck.save(path);
    return path;
  }

  static std::string sizeOf(const PackageView& view) {
    // Returns the whole <p:sldSz ...> tag as text, or an empty string if there is none. Two decks
    // match only when the tag text is identical.
    static const std::regex slideSize("<p:sldSz [^>]*>");
    std::smatch found;
    const std::string& presentation = view.content(view.presentation());
    return std::regex_search(presentation, found, slideSize) ? found.str() : std::string();
  }

  // Every output slide, in order, against the slide of the input it came from.
  void expectSlidesAsInTheirSources(const std::string& output, const std::vector<std::string>& inputs) {
    const PackageView out(output);
    const auto outSlides = out.slides();
    auto app = t_.registry.createObject(kApplicationClass);
    auto joined = app->presentations()->open(output);
    // k indexes output slides across all inputs, while i restarts at 0 for each input.
    std::size_t k = 0;
    for (std::size_t n = 0; n < inputs.size(); ++n) {
      const std::string& input = inputs[n];
      // The first file becomes the output as it is; the slides of every
      // further file are appended through the slide copy.
      const bool appended = n > 0;
      const PackageView in(input);
      auto source = app->presentations()->open(input);
      const auto inSlides = in.slides();
      for (std::size_t i = 0; i < inSlides.size(); ++i, ++k) {
        SCOPED_TRACE(input + " slide " + std::to_string(i + 1));
        // Stops this helper before out-of-range indexing if the output has fewer slides than the
        // inputs so far.
        ASSERT_LT(k, outSlides.size());
        const std::string inLayout = in.related(inSlides[i], "slideLayout");
        const std::string outLayout = out.related(outSlides[k], "slideLayout");
        const std::string inMaster = in.related(inLayout, "slideMaster");
        const std::string outMaster = out.related(outLayout, "slideMaster");
        std::string difference;
        // A deck of another size comes with its layout, master and theme
        // fitted to the output's size (the engine tests check how).
        if (sizeOf(in) == sizeOf(out)) {
          EXPECT_TRUE(testsupport::sameXml(in.content(inLayout), out.content(outLayout), &difference))
              << "layout: " << difference;
          // Layout ids are stripped because the join may renumber them; everything else in the
          // master must match.
          EXPECT_TRUE(testsupport::sameXml(withoutLayoutIds(in.content(inMaster)),
                                           withoutLayoutIds(out.content(outMaster)), &difference))
              << "master: " << difference;
          EXPECT_TRUE(testsupport::sameXml(in.content(in.related(inMaster, "theme")),
                                           out.content(out.related(outMaster, "theme")), &difference))
              << "theme: " << difference;
        }

        // The object model's slide collection counts from 1, hence i + 1 and k + 1.
        const auto before = readBackground(*source->slides()->item(static_cast<int>(i) + 1));
        const auto after = readBackground(*joined->slides()->item(static_cast<int>(k) + 1));
        EXPECT_EQ(after.follows, before.follows);
        // An appended gradient travels as a picture of itself.
        const bool ownGradient = before.type == msoFillGradient && before.follows == msoFalse;
        // For example, Harbour's second slide has its own 45-degree linear gradient. When Harbour
        // is the second input, that slide reads back as a picture fill; in the first input it
        // stays a gradient.
        EXPECT_EQ(after.type, appended && ownGradient ? msoFillPicture : before.type);
        // Gradients and pictures leave fore, back and pattern at 0 on both sides, so these checks
        // still hold for them.
        EXPECT_EQ(after.fore, before.fore);
        EXPECT_EQ(after.back, before.back);
        EXPECT_EQ(after.pattern, before.pattern);
        EXPECT_EQ(after.scheme, before.scheme);
      }
      source->close();
    }
    // Catches slides in the output beyond those of all the inputs.
    EXPECT_EQ(k, outSlides.size());
    app->quit();
  }

  void expectCleanPackage(const std::string& output, const std::vector<std::string>& inputs) {
    std::vector<std::vector<std::string>> known;
    // Problems already present in any input are known, and only new ones fail the test, so flawed
    // corpus files do not count against the join.
    for (const auto& input : inputs) known.push_back(testsupport::checkPackage(input));
    for (const auto& problem : testsupport::newProblems(testsupport::checkPackage(output), known)) {
      ADD_FAILURE() << problem;
    }
    for (const auto& error : testsupport::newSchemaErrors(output, inputs))
      ADD_FAILURE() << "schema: " << error;
  }

  void expectOnePagePerSlide(const std::string& output) {
    // Marks the test skipped and returns from this helper; earlier failures in the test still
    // stand.
    if (!testsupport::haveLibreOffice()) GTEST_SKIP() << "LibreOffice is not installed";
    // The output is named joined.ppt; LibreOffice reads it by content.
    const auto pages = testsupport::pdfPagesOf({output}, folder_ / "pdf");
    // Hidden slides produce no page, so the expected count is all slides minus the hidden ones.
    // at() throws if the renderer returned no entry for the output.
    EXPECT_EQ(pages.at(output), testsupport::slideCount(output) - testsupport::hiddenSlideCount(output));
  }

  // Dialog texts in the order shown; a clean join shows exactly one, "Done.".
  std::vector<std::string> messages() const { return t_.dialogs.messageTexts(); }

  fs::path folder_;
  test::TestPlatform t_;
  std::shared_ptr<engine::PresentationServer> server_;
};

db::DeckBuilder harbourDeck() {
  db::DeckBuilder deck("Harbour");
  db::DesignSpec design;
  design.name = "Harbour";
  design.colors.name = "Harbour";
  // Only scheme entries 4 and 5 are set; the rest keep the DesignSpec defaults.
  design.colors.colors[4] = 0x1F6F8B;
  design.colors.colors[5] = 0xE4A11B;
  deck.setDefaultDesign(design);
  // Four slides: a scheme-colour solid fill, a linear gradient, a path gradient, and a slide with
  // notes and no background of its own.
  deck.addSlide(db::SlideSpec().withBackground(db::Background::solid(db::Colour::schemeColour("accent2"))));
  deck.addSlide(db::SlideSpec().withLayout(1).withBackground(db::Background::linearGradient(
      {{0, db::Colour::rgbValue(0x102040)}, {100000, db::Colour::rgbValue(0x3060C0)}}, 45)));
  deck.addSlide(db::SlideSpec().withLayout(1).withBackground(db::Background::pathGradient(
      {{0, db::Colour::schemeColour("accent1")}, {100000, db::Colour::rgbValue(0xFFFFFF)}})));
  deck.addSlide(db::SlideSpec().withLayout(2).withNotes("Speaker notes travel too."));
  return deck;
}

db::PictureSpec picture(int width, int height) {
  // Only the size is set; the rest of the picture is left to the PictureSpec defaults.
  db::PictureSpec spec;
  spec.width = width;
  spec.height = height;
  return spec;
}

db::DeckBuilder nightDeck() {
  db::DeckBuilder deck("Night");
  db::DesignSpec design;
  design.name = "Night";
  design.colors.name = "Night";
  // All twelve scheme entries are given, so every scheme slot differs from the defaults.
  design.colors.colors = {0x000000, 0xF0F0F0, 0x1B1B3A, 0xD0D0E0, 0xC00000, 0x7030A0,
                          0x00B0F0, 0xFFC000, 0x92D050, 0x0070C0, 0x00B0F0, 0x7030A0};
  // The design's own solid background is what a slide without one follows.
  design.background = db::Background::solid(db::Colour::rgbValue(0x101020));
  deck.setDefaultDesign(design);
  deck.addSlide(db::SlideSpec().withBackground(db::Background::patterned(
      "dkDnDiag", db::Colour::schemeColour("accent1"), db::Colour::rgbValue(0xFFFFFF))));
  deck.addSlide(db::SlideSpec().withLayout(1).withBackground(db::Background::tiledPicture(picture(48, 48))));
  deck.addSlide(
      db::SlideSpec().withLayout(1).withBackground(db::Background::stretchedPicture(picture(160, 90))));
  // A background that refers to the theme's background style list instead of giving its own fill.
  deck.addSlide(db::SlideSpec().withBackground(db::Background::themeReference(1002)));
  // Chart and table parts must also survive the copy and still render.
  deck.addSlide(db::SlideSpec().withLayout(1).withChart().withTable(
      db::TableSpec{{{"Port", "Ships"}, {"North", "12"}}}));
  return deck;
}

// Night's five slides stay as they are, then Harbour's four are appended: 5 + 4 = 9.
TEST_F(EndToEndJoin, FixtureDecksOfEveryBackgroundKindKeepTheirLook) {
  // Harbour comes second, so that its gradients go through the slide copy.
  const std::vector<std::string> inputs = {save(nightDeck()), save(harbourDeck())};
  const std::string output = join(inputs);
  EXPECT_EQ(messages(), std::vector<std::string>{"Done."});
  EXPECT_EQ(testsupport::slideCount(output), 9);
  expectSlidesAsInTheirSources(output, inputs);
  expectCleanPackage(output, inputs);
  expectOnePagePerSlide(output);
}

TEST_F(EndToEndJoin, TwentyCopiesOfOneDeckKeepOneCopyOfItsDesign) {
  const std::string deck = save(harbourDeck());
  const std::vector<std::string> inputs(20, deck);
  const std::string output = join(inputs);
  EXPECT_EQ(messages(), std::vector<std::string>{"Done."});
  // 20 copies × 4 slides = 80.
  EXPECT_EQ(testsupport::slideCount(output), 80);
  const PackageView out(output);
  const PackageView in(deck);
  auto count = [](const PackageView& view, const std::string& folder) {
    int n = 0;
    for (const auto& name : view.partNames())
      n += name.rfind(folder, 0) == 0 && name.find("/_rels/") == std::string::npos;
    return n;
  };
  // Equal counts mean the twenty identical designs were merged into one rather than copied twenty
  // times.
  EXPECT_EQ(count(out, "ppt/slideMasters/"), count(in, "ppt/slideMasters/"));
  EXPECT_EQ(count(out, "ppt/theme/"), count(in, "ppt/theme/"));
  EXPECT_EQ(count(out, "ppt/slideLayouts/"), count(in, "ppt/slideLayouts/"));
  expectCleanPackage(output, {deck});
}

// Decks of three sizes: the join keeps the first one's size and fits the
// others into it (SlideSizeTest checks the geometry); every slide renders.
TEST_F(EndToEndJoin, DecksOfOtherSizesAreFittedIntoTheFirstOnesSize) {
  std::vector<std::string> inputs;
  const std::vector<std::pair<std::string, db::SlideSize>> sizes = {{"Wide", db::SlideSize::widescreen()},
                                                                    {"Standard", db::SlideSize::standard()},
                                                                    {"Portrait", {6858000, 9906000}}};
  for (const auto& [name, size] : sizes) {
    db::DeckBuilder deck(name);
    deck.setSlideSize(size);
    deck.addSlide(db::SlideSpec());
    deck.addSlide(
        db::SlideSpec().withLayout(1).withTable(db::TableSpec{{{"Port", "Ships"}, {"North", "12"}}}));
    inputs.push_back(save(deck));
  }
  const std::string output = join(inputs);
  EXPECT_EQ(messages(), std::vector<std::string>{"Done."});
  // Three decks × 2 slides = 6.
  EXPECT_EQ(testsupport::slideCount(output), 6);
  const PackageView out(output);
  // The expected tag is the Wide deck's size, so the first input's size must win.
  EXPECT_NE(out.content(out.presentation()).find("<p:sldSz cx=\"12192000\" cy=\"6858000\""),
            std::string::npos);
  expectCleanPackage(output, inputs);
  expectOnePagePerSlide(output);
}

TEST_F(EndToEndJoin, CorpusDecksOfDifferentDesigns) {
  // Uses the corpus path fixed at build time; the test is skipped when that folder is absent.
  const fs::path corpus = fs::path(DECKWELD_CORPUS_DIR) / "pptx";
  if (!fs::is_directory(corpus)) GTEST_SKIP() << "no corpus at " << corpus;
  std::vector<std::string> inputs;
  for (const char* name : {"backgrounds.pptx", "themes.pptx", "058_bg-fill.pptx",
                           "SlideMasterBackgrounds.pptx", "aptia.pptx", "EmbeddedVideo.pptx"}) {
    inputs.push_back((corpus / name).string());
  }
  const std::string output = join(inputs);
  EXPECT_EQ(messages(), std::vector<std::string>{"Done."});
  int expected = 0;
  // The expected total is the sum of the inputs' slide counts, since none of the corpus decks is
  // known ahead of time.
  for (const auto& input : inputs) expected += testsupport::slideCount(input);
  EXPECT_EQ(testsupport::slideCount(output), expected);
  expectSlidesAsInTheirSources(output, inputs);
  expectCleanPackage(output, inputs);
  expectOnePagePerSlide(output);
}

}  // namespace
}  // namespace deckweld
