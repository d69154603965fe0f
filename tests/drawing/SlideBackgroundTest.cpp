// The slide members behind the join's background steps, through the engine's
// automation objects: FollowMasterBackground, Background.Fill, DisplayMasterShapes,
// ShapeRange.Visible and Slide.Export. The slide-copy sequence of the join runs
// over decks with every kind of background, and the pasted slides must read
// back (and draw) as their sources did, across two presentations whose themes
// differ.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

#include "engine/Server.h"
#include "engine/drawing/Textures.h"
#include "platform/AutomationRegistry.h"
#include "platform/Failure.h"
#include "tests/drawing/ImageCompare.h"
#include "tests/support/LibreOfficeRender.h"
#include "tools/deckbuilder/DeckBuilder.h"

namespace deckweld::drawing {
namespace {

namespace db = deckbuilder;
namespace mso = automation;

std::string presetPng(int number) {
  const auto& png = presetTexturePng(number);
  return {png.begin(), png.end()};
}

// One slide of the source deck with the background it has.
struct BackgroundKind {
  const char* name;
  db::Background background;
  int sourceType;   // what the source fill reports
  int pastedType;   // what the pasted slide reports after the copy
  bool drawsAlike;  // whether the pasted slide draws as the source did
};

std::vector<BackgroundKind> backgroundKinds() {
  using db::Background;
  using db::Colour;
  return {
      {"solid", Background::solid(Colour::rgbValue(0xFF8000)), mso::msoFillSolid, mso::msoFillSolid, true},
      // The join makes a solid fill opaque: its colour stays, its transparency goes.
      {"solidTransparentThemeColour", Background::solid(Colour::schemeColour("accent2", 60000)),
       mso::msoFillSolid, mso::msoFillSolid, false},
      {"linearGradient",
       Background::linearGradient(
           {{0, Colour::schemeColour("accent1")}, {100000, Colour::rgbValue(0xFFFFFF)}}, 45),
       mso::msoFillGradient, mso::msoFillPicture, true},
      {"pathGradient",
       Background::pathGradient({{0, Colour::rgbValue(0xFFFF00)}, {100000, Colour::schemeColour("accent6")}},
                                "circle"),
       mso::msoFillGradient, mso::msoFillPicture, true},
      {"pattern",
       Background::patterned("dkDnDiag", Colour::schemeColour("accent1"), Colour::rgbValue(0xFFF2CC)),
       mso::msoFillPatterned, mso::msoFillPatterned, true},
      {"presetTexture", Background::tiledPicture(db::PictureSpec::fromBytes(presetPng(12), "png", 128, 128)),
       mso::msoFillTextured, mso::msoFillTextured, true},
      {"userTexture", Background::tiledPicture(db::PictureSpec::drawn(40, 40, db::PictureSpec::Style::Rings)),
       mso::msoFillTextured, mso::msoFillTextured, true},
      {"picture",
       Background::stretchedPicture(db::PictureSpec::drawn(320, 180, db::PictureSpec::Style::Stripes)),
       mso::msoFillPicture, mso::msoFillPicture, true},
      {"themeReference", Background::themeReference(1002, Colour::schemeColour("accent5")),
       mso::msoFillGradient, mso::msoFillPicture, true},
      {"followsMaster", Background::none(), mso::msoFillSolid, mso::msoFillSolid, true},
  };
}

class EngineFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    engine::registerPresentationEngine(registry_);
    app_ = registry_.createObject(mso::kApplicationClass);
  }
  void TearDown() override {
    if (app_) app_->quit();
  }
  std::string path(const std::string& name) const {
    return dir_.filePath(QString::fromStdString(name)).toStdString();
  }
  std::shared_ptr<mso::Presentation> open(const db::DeckBuilder& deck, const std::string& name) {
    const std::string file = path(name);
    deck.save(file);
    return app_->presentations()->open(file);
  }
  QImage exported(const std::shared_ptr<mso::Slide>& slide, const std::string& name) {
    const std::string file = path(name);
    slide->exportImage(file, "PNG", 0, 0);
    QImage image;
    EXPECT_TRUE(image.load(QString::fromStdString(file), "PNG")) << file;
    return image.convertToFormat(QImage::Format_RGB32);
  }

  QTemporaryDir dir_;
  ProcessAutomationRegistry registry_;
  std::shared_ptr<mso::Application> app_;
};

// A source deck whose master shows the default (Office) theme, and a target
// deck on a design with other colours everywhere.
db::DeckBuilder sourceDeck(const std::vector<BackgroundKind>& kinds) {
  db::DeckBuilder deck("Source");
  for (const auto& kind : kinds) deck.addSlide(db::SlideSpec().withBackground(kind.background).withLayout(2));
  return deck;
}

db::DeckBuilder targetDeck(db::SlideSize size = db::SlideSize::widescreen()) {
  db::DeckBuilder deck("Target");
  deck.setSlideSize(size);
  db::DesignSpec other;
  other.name = "Other";
  other.colors = {"Other",
                  {0x101010, 0xF8F0E0, 0x303060, 0xD0E0F0, 0x00A0A0, 0xA000A0, 0x606000, 0xC06000, 0x0000C0,
                   0xC00000, 0x0000EE, 0x551A8B}};
  other.background = db::Background::solid(db::Colour::schemeColour("bg2"));
  deck.setDefaultDesign(other);
  deck.addSlide(db::SlideSpec());
  return deck;
}

// The join's copy of one slide with its source formatting, member by member
// (the steps of CopyWithSourceFormating without the error trap).
std::shared_ptr<mso::SlideRange> copyWithSourceFormatting(const std::shared_ptr<mso::Slide>& source,
                                                          const std::shared_ptr<mso::Presentation>& target,
                                                          const std::string& imagePath) {
  source->copy();
  auto pasted = target->slides()->paste(mso::kPasteAtEnd);
  pasted->setDesign(source->design());
  pasted->setColorScheme(source->colorScheme());
  if (source->followMasterBackground() != mso::msoFalse) return pasted;
  pasted->setFollowMasterBackground(mso::msoFalse);
  {
    auto fill = pasted->background()->fill();
    auto from = source->background()->fill();
    fill->setVisible(from->visible());
    fill->setForeColor(from->foreColor());
    fill->setBackColor(from->backColor());
  }
  auto from = source->background()->fill();
  auto to = [&] { return pasted->background()->fill(); };
  switch (from->type()) {
    case mso::msoFillTextured:
      if (from->textureType() == mso::msoTexturePreset) to()->presetTextured(from->presetTexture());
      break;
    case mso::msoFillSolid:
      to()->setTransparency(0);
      to()->solid();
      break;
    case mso::msoFillGradient: {
      const bool hasShapes = source->shapesCount() > 0;
      if (hasShapes) source->shapesRange()->setVisible(mso::msoFalse);
      const bool showedMaster = source->displayMasterShapes() != 0;
      source->setDisplayMasterShapes(mso::msoFalse);
      source->exportImage(imagePath, "PNG", 0, 0);
      to()->userPicture(imagePath);
      std::remove(imagePath.c_str());
      source->setDisplayMasterShapes(showedMaster ? mso::msoTrue : mso::msoFalse);
      if (hasShapes) source->shapesRange()->setVisible(mso::msoTrue);
      break;
    }
    case mso::msoFillPatterned:
      to()->patterned(from->pattern());
      break;
    default:
      break;
  }
  return pasted;
}

class SlideCopyTest : public EngineFixture, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(SlideCopyTest, PastedSlideReadsAndDrawsAsItsSource) {
  const auto kinds = backgroundKinds();
  const BackgroundKind& kind = kinds.at(GetParam());
  auto source = open(sourceDeck(kinds), "source.pptx");
  auto target = open(targetDeck(), "target.pptx");
  auto sourceSlide = source->slides()->item(static_cast<int>(GetParam()) + 1);

  const bool follows = kind.background.kind == db::Background::Kind::None;
  EXPECT_EQ(sourceSlide->followMasterBackground(), follows ? mso::msoTrue : mso::msoFalse);
  auto sourceFill = sourceSlide->background()->fill();
  EXPECT_EQ(sourceFill->type(), kind.sourceType);
  const mso::ColorValue fore = sourceFill->foreColor();
  const mso::ColorValue back = sourceFill->backColor();
  const int sourceShapes = sourceSlide->shapesCount();
  const QImage before = exported(sourceSlide, "before.png");

  copyWithSourceFormatting(sourceSlide, target, path("image.png"));
  auto pasted = target->slides()->item(target->slides()->count());
  auto fill = pasted->background()->fill();
  EXPECT_EQ(pasted->followMasterBackground(), follows ? mso::msoTrue : mso::msoFalse);
  EXPECT_EQ(fill->type(), kind.pastedType);
  if (kind.pastedType == mso::msoFillSolid || kind.pastedType == mso::msoFillPatterned) {
    EXPECT_EQ(fill->foreColor().rgb, fore.rgb) << std::hex << fill->foreColor().rgb;
    EXPECT_EQ(fill->transparency(), 0);
  }
  if (kind.pastedType == mso::msoFillPatterned) {
    EXPECT_EQ(fill->backColor().rgb, back.rgb);
    EXPECT_EQ(fill->pattern(), sourceFill->pattern());
  }
  if (kind.sourceType == mso::msoFillTextured) {
    EXPECT_EQ(fill->textureType(), sourceFill->textureType());
    EXPECT_EQ(fill->presetTexture(), sourceFill->presetTexture());
  }

  // The source got its shapes and master shapes back; no image is left behind.
  EXPECT_EQ(sourceSlide->shapesCount(), sourceShapes);
  EXPECT_EQ(sourceSlide->shapesRange()->visible(), mso::msoTrue);
  EXPECT_EQ(sourceSlide->displayMasterShapes(), mso::msoTrue);
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(path("image.png"))));

  const QImage after = exported(pasted, "after.png");
  ASSERT_EQ(after.size(), before.size());
  const double difference = meanChannelDifference(before, after);
  if (kind.drawsAlike) {
    // Only the resampling of an exported gradient picture may differ, by a level or so.
    EXPECT_LT(difference, 1.5) << kind.name;
  } else {
    EXPECT_GT(difference, 10.0) << kind.name << ": an opaque copy of a transparent fill differs";
  }

  // Saved and opened again, the pasted slide still reads the same.
  target->saveAs(path("joined.pptx"), mso::ppSaveAsOpenXMLPresentation);
  auto reopened = app_->presentations()->open(path("joined.pptx"));
  auto again = reopened->slides()->item(reopened->slides()->count())->background()->fill();
  EXPECT_EQ(again->type(), kind.pastedType);
  EXPECT_EQ(again->foreColor().rgb, fill->foreColor().rgb);
}

INSTANTIATE_TEST_SUITE_P(Backgrounds, SlideCopyTest, ::testing::Range<std::size_t>(0, 10),
                         [](const auto& paramInfo) {
                           return std::string(backgroundKinds()[paramInfo.param].name);
                         });

class FollowMasterTest : public EngineFixture {};

TEST_F(FollowMasterTest, GivingASlideItsOwnBackgroundChangesNothingOnScreen) {
  db::DeckBuilder deck("Follow");
  db::DesignSpec design;
  design.background = db::Background::themeReference(1002, db::Colour::schemeColour("accent1"));
  design.layouts[2].background = db::Background::tiledPicture(db::PictureSpec::drawn(30, 20));
  design.colorMap = db::ColorMap::inverted();
  deck.setDefaultDesign(design);
  deck.addSlide(db::SlideSpec().withLayout(1));                               // the master's gradient
  deck.addSlide(db::SlideSpec().withLayout(2));                               // the layout's picture
  deck.addSlide(db::SlideSpec().withLayout(1).withColorMap(db::ColorMap()));  // its own colour map
  auto presentation = open(deck, "follow.pptx");
  for (int i = 1; i <= 3; ++i) {
    auto slide = presentation->slides()->item(i);
    ASSERT_EQ(slide->followMasterBackground(), mso::msoTrue);
    const int type = slide->background()->fill()->type();
    const QImage before = exported(slide, "before.png");
    slide->setFollowMasterBackground(mso::msoFalse);
    EXPECT_EQ(slide->followMasterBackground(), mso::msoFalse);
    EXPECT_EQ(slide->background()->fill()->type(), type) << "slide " << i;
    // The own copy holds its colours as 8-bit values where the theme's tints and
    // shades gave fractions: at most half a level apart on average.
    EXPECT_LT(meanChannelDifference(before, exported(slide, "after.png")), 0.5) << "slide " << i;
    // Back to following: the slide's own background is gone again.
    slide->setFollowMasterBackground(mso::msoTrue);
    EXPECT_EQ(slide->followMasterBackground(), mso::msoTrue);
  }
  // The own copy survives a save: its pictures are the slide's own.
  presentation->slides()->item(2)->setFollowMasterBackground(mso::msoFalse);
  const QImage shown = exported(presentation->slides()->item(2), "shown.png");
  presentation->saveAs(path("own.pptx"), mso::ppSaveAsOpenXMLPresentation);
  auto reopened = app_->presentations()->open(path("own.pptx"));
  EXPECT_EQ(reopened->slides()->item(2)->followMasterBackground(), mso::msoFalse);
  EXPECT_LT(meanChannelDifference(shown, exported(reopened->slides()->item(2), "reopened.png")), 0.01);
}

TEST_F(FollowMasterTest, ChangingTheFillOfAFollowingSlideGivesItItsOwnBackground) {
  db::DeckBuilder deck("Change");
  deck.addSlide(db::SlideSpec());
  deck.addSlide(db::SlideSpec());
  auto presentation = open(deck, "change.pptx");
  auto slide = presentation->slides()->item(1);
  slide->background()->fill()->patterned(5);
  EXPECT_EQ(slide->followMasterBackground(), mso::msoFalse);
  EXPECT_EQ(slide->background()->fill()->pattern(), 5);
  // The other slide still follows its master.
  EXPECT_EQ(presentation->slides()->item(2)->followMasterBackground(), mso::msoTrue);
  EXPECT_EQ(presentation->slides()->item(2)->background()->fill()->type(), mso::msoFillSolid);
}

TEST_F(FollowMasterTest, RefusedArgumentsLeaveTheSlideFollowing) {
  db::DeckBuilder deck("Refuse");
  deck.addSlide(db::SlideSpec());
  auto presentation = open(deck, "refuse.pptx");
  auto slide = presentation->slides()->item(1);
  auto fill = slide->background()->fill();
  const std::vector<std::function<void()>> calls = {
      [&] { fill->patterned(0); },
      [&] { fill->patterned(55); },
      [&] { fill->presetTextured(0); },
      [&] { fill->presetTextured(25); },
      [&] { fill->setTransparency(2); },
      [&] { fill->userPicture(path("missing.png")); },
      [&] { slide->exportImage(path("x.gif"), "GIF", 0, 0); },
      [&] { slide->exportImage(path("no/such/folder/x.png"), "PNG", 0, 0); },
  };
  for (std::size_t i = 0; i < calls.size(); ++i) {
    try {
      calls[i]();
      ADD_FAILURE() << "call " << i << " did not fail";
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.number(), ErrorNumber::AutomationUnspecified) << i;
      EXPECT_FALSE(failure.description().empty());
    }
  }
  // A missing picture is found only once the background was copied: it is the
  // one refusal that leaves an own (unchanged) background behind.
  slide->setFollowMasterBackground(mso::msoTrue);
  EXPECT_EQ(slide->followMasterBackground(), mso::msoTrue);
}

class ShapeSwitchTest : public EngineFixture {};

TEST_F(ShapeSwitchTest, ShapesAndMasterShapesHideAndShow) {
  db::DeckBuilder deck("Shapes");
  deck.addSlide(db::SlideSpec().withHiddenShapes(1).withPicture(db::PictureSpec::drawn(50, 50)));
  deck.addSlide(db::SlideSpec().withoutMasterShapes());
  auto presentation = open(deck, "shapes.pptx");
  auto first = presentation->slides()->item(1);
  ASSERT_GT(first->shapesCount(), 1);
  EXPECT_EQ(first->shapesRange()->visible(), mso::msoMixed);
  first->shapesRange()->setVisible(mso::msoFalse);
  EXPECT_EQ(first->shapesRange()->visible(), mso::msoFalse);
  first->shapesRange()->setVisible(mso::msoTrue);
  EXPECT_EQ(first->shapesRange()->visible(), mso::msoTrue);

  EXPECT_EQ(first->displayMasterShapes(), mso::msoTrue);
  auto second = presentation->slides()->item(2);
  EXPECT_EQ(second->displayMasterShapes(), mso::msoFalse);
  second->setDisplayMasterShapes(mso::msoTrue);
  first->setDisplayMasterShapes(mso::msoFalse);
  EXPECT_EQ(second->displayMasterShapes(), mso::msoTrue);
  EXPECT_EQ(first->displayMasterShapes(), mso::msoFalse);
  presentation->saveAs(path("shapes2.pptx"), mso::ppSaveAsOpenXMLPresentation);
  auto reopened = app_->presentations()->open(path("shapes2.pptx"));
  EXPECT_EQ(reopened->slides()->item(1)->displayMasterShapes(), mso::msoFalse);
  EXPECT_EQ(reopened->slides()->item(2)->displayMasterShapes(), mso::msoTrue);
}

TEST_F(ShapeSwitchTest, ExportIsTheSlideSizeAt96DpiOrTheSizeAsked) {
  db::DeckBuilder deck("Sizes");
  deck.setSlideSize(db::SlideSize::standard());
  deck.addSlide(db::SlideSpec().withBackground(db::Background::solid(db::Colour::rgbValue(0x336699))));
  auto presentation = open(deck, "sizes.pptx");
  auto slide = presentation->slides()->item(1);
  const QImage image = exported(slide, "default.png");
  EXPECT_EQ(image.size(), QSize(960, 720));
  EXPECT_EQ(image.pixel(480, 360) & 0xFFFFFF, 0x336699u);
  slide->exportImage(path("small.png"), "png", 200, 150);
  EXPECT_EQ(QImage(QString::fromStdString(path("small.png"))).size(), QSize(200, 150));
}

}  // namespace
}  // namespace deckweld::drawing

namespace deckweld::drawing {
namespace {

// The background slides of the corpus: every slide is copied with the join's
// sequence into a deck of another design and must read back with the same type
// (gradients as a picture) and colours, and draw as before; a slide that follows
// its master draws the same once it has its own copy of the background.
class CorpusBackgroundTest : public EngineFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(CorpusBackgroundTest, EverySlideKeepsItsBackgroundThroughTheCopy) {
  const std::string file = std::string(DECKWELD_CORPUS_DIR) + "/pptx/" + GetParam();
  if (!QFileInfo::exists(QString::fromStdString(file))) GTEST_SKIP() << "corpus not present: " << file;
  auto source = app_->presentations()->open(file);
  const int count = source->slides()->count();
  ASSERT_GT(count, 0);
  // The target has the source's slide size, so that the two draw alike.
  const QImage first = exported(source->slides()->item(1), "size.png");
  auto target = open(targetDeck({first.width() * 9525LL, first.height() * 9525LL}), "target.pptx");
  for (int i = 1; i <= count; ++i) {
    SCOPED_TRACE("slide " + std::to_string(i));
    auto slide = source->slides()->item(i);
    auto fill = slide->background()->fill();
    const int type = fill->type();
    const double transparency = fill->transparency();
    const mso::ColorValue fore = fill->foreColor();
    const QImage before = exported(slide, "before.png");
    copyWithSourceFormatting(slide, target, path("image.png"));
    auto pasted = target->slides()->item(target->slides()->count());
    auto pastedFill = pasted->background()->fill();
    EXPECT_EQ(pasted->followMasterBackground(), slide->followMasterBackground());
    EXPECT_EQ(pastedFill->type(),
              type == mso::msoFillGradient && slide->followMasterBackground() == mso::msoFalse
                  ? mso::msoFillPicture
                  : type);
    if (type == mso::msoFillSolid || type == mso::msoFillPatterned) {
      EXPECT_EQ(pastedFill->foreColor().rgb, fore.rgb);
    }
    if (type == mso::msoFillTextured) {
      EXPECT_EQ(pastedFill->textureType(), fill->textureType());
    }
    const QImage after = exported(pasted, "after.png");
    if (transparency == 0) {
      EXPECT_LT(meanChannelDifference(before, after), 1.5);
    }

    if (slide->followMasterBackground() == mso::msoTrue) {
      slide->setFollowMasterBackground(mso::msoFalse);
      EXPECT_LT(meanChannelDifference(before, exported(slide, "own.png")), 0.5);
      EXPECT_EQ(slide->background()->fill()->type(), type);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Corpus, CorpusBackgroundTest,
                         ::testing::Values("themes.pptx", "backgrounds.pptx", "058_bg-fill.pptx",
                                           "aptia.pptx", "bug59273.potx", "SlideMasterBackgrounds.pptx",
                                           "ececapstonespring2012.pptx", "keyframes.pptx"),
                         [](const auto& paramInfo) {
                           std::string name = paramInfo.param;
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace deckweld::drawing

#include <algorithm>

namespace deckweld::drawing {
namespace {

// Our export of a background against LibreOffice's rendering of the same
// one-slide deck (its shapes and master shapes hidden, saved by the engine).
struct LibreOfficeCase {
  const char* name;
  db::Background background;
  double bound;  // mean difference per channel allowed, 0..255; 0 compares colours only
};

void PrintTo(const LibreOfficeCase& c, std::ostream* os) { *os << c.name; }

// The share of an image's pixels within `tolerance` levels of a colour.
double shareNear(const QImage& image, QRgb colour, int tolerance) {
  long near = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      if (std::max({std::abs(qRed(p) - qRed(colour)), std::abs(qGreen(p) - qGreen(colour)),
                    std::abs(qBlue(p) - qBlue(colour))}) <= tolerance) {
        ++near;
      }
    }
  }
  return static_cast<double>(near) / (static_cast<double>(image.width()) * image.height());
}

class LibreOfficeRenderTest : public EngineFixture, public ::testing::WithParamInterface<LibreOfficeCase> {};

TEST_P(LibreOfficeRenderTest, ExportAgreesWithLibreOffice) {
  if (!testsupport::haveLibreOffice()) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
  const LibreOfficeCase& c = GetParam();
  db::DeckBuilder deck("Compare");
  deck.addSlide(db::SlideSpec().withBackground(c.background));
  auto presentation = open(deck, "compare.pptx");
  auto slide = presentation->slides()->item(1);
  slide->shapesRange()->setVisible(mso::msoFalse);
  slide->setDisplayMasterShapes(mso::msoFalse);
  const QImage ours = exported(slide, "ours.png");
  presentation->saveAs(path("one.pptx"), mso::ppSaveAsOpenXMLPresentation);

  ASSERT_TRUE(testsupport::convertWithLibreOffice({path("one.pptx")}, "png", path("lo")))
      << "LibreOffice did not convert; see " << path("lo/libreoffice.log");
  QImage theirs;
  ASSERT_TRUE(theirs.load(QString::fromStdString(path("lo/one.png")), "PNG"));
  theirs = theirs.convertToFormat(QImage::Format_RGB32);
  const QImage oursScaled = ours.scaled(theirs.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  const double difference = meanChannelDifference(oursScaled, theirs);
  std::printf("%s: LibreOffice %dx%d, ours %dx%d, mean difference per channel %.2f\n", c.name, theirs.width(),
              theirs.height(), ours.width(), ours.height(), difference);
  if (c.bound > 0) {
    EXPECT_LT(difference, c.bound);
    return;
  }
  // LibreOffice draws a preset pattern as a hatch of its own spacing (light,
  // dark and narrow lines all alike, smoothed at their edges), so the pixels
  // cannot agree; the pattern's two colours must both show in its image (its
  // one-pixel lines are smoothed, so within 16 levels).
  for (const QRgb colour : {ours.pixel(0, 0), ours.pixel(1, 0), ours.pixel(0, 1), ours.pixel(2, 2)}) {
    EXPECT_GT(shareNear(theirs, colour & 0xFFFFFF, 16), 0.01) << std::hex << (colour & 0xFFFFFF);
  }
}

// Bounds: gradients and pictures agree to about one level on average (0.7 to
// 1.6 measured: stop interpolation and picture resampling differ slightly);
// 4 levels leaves room for another LibreOffice version's rounding while a
// wrong angle, stop order, path shape or crop gives tens of levels.
const LibreOfficeCase kLibreOfficeCases[] = {
    {"linearGradient",
     db::Background::linearGradient(
         {{0, db::Colour::rgbValue(0xC00000)}, {100000, db::Colour::rgbValue(0x0070C0)}}, 0),
     4.0},
    {"linearGradientDown",
     db::Background::linearGradient(
         {{0, db::Colour::schemeColour("accent1")}, {100000, db::Colour::rgbValue(0xFFFFFF)}}, 90),
     4.0},
    {"pathGradient",
     db::Background::pathGradient(
         {{0, db::Colour::rgbValue(0xFFFF00)}, {100000, db::Colour::rgbValue(0x203864)}}, "circle"),
     4.0},
    {"patternChecker",
     db::Background::patterned("pct50", db::Colour::rgbValue(0x000080), db::Colour::rgbValue(0xFFFFFF)), 0},
    {"patternDiagonal",
     db::Background::patterned("dkDnDiag", db::Colour::schemeColour("accent2"),
                               db::Colour::rgbValue(0xFFF2CC)),
     0},
    {"picture",
     db::Background::stretchedPicture(db::PictureSpec::drawn(320, 180, db::PictureSpec::Style::Stripes)),
     4.0},
};

INSTANTIATE_TEST_SUITE_P(Backgrounds, LibreOfficeRenderTest, ::testing::ValuesIn(kLibreOfficeCases),
                         [](const auto& paramInfo) { return std::string(paramInfo.param.name); });

}  // namespace
}  // namespace deckweld::drawing

#include "engine/drawing/SlideDrawing.h"
#include "engine/model/PresentationDocument.h"
#include "engine/model/SlideModel.h"
#include "engine/package/Part.h"

namespace deckweld::drawing {
namespace {

// Colours read through a theme are kept between reads; a theme whose colour
// scheme changes (and is marked changed) is read afresh.
TEST(ThemeColourReading, FollowsAChangedTheme) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::string path = (dir.path() + "/accent.pptx").toStdString();
  db::DeckBuilder deck("Accent");
  db::DesignSpec design;
  design.colors.colors[4] = 0x123456;  // accent1
  deck.setDefaultDesign(design);
  deck.addSlide(db::SlideSpec().withBackground(db::Background::solid(db::Colour::schemeColour("accent1"))));
  deck.save(path);

  auto document = engine::PresentationDocument::open(path);
  const engine::SlideModel slide(document, document->slides().front().part);
  EXPECT_EQ(engine::backgroundFill(slide)->foreColor().rgb, 0x123456u);
  EXPECT_EQ(engine::backgroundFill(slide)->foreColor().rgb, 0x123456u);

  engine::Part& theme = slide.theme();
  pugi::xml_node scheme = theme.xml().document_element().child("a:themeElements").child("a:clrScheme");
  pugi::xml_node accent = scheme.child("a:accent1").first_child();
  ASSERT_TRUE(accent) << "the theme has no accent1";
  accent.attribute("val").set_value("ABCDEF");
  theme.markChanged();
  EXPECT_EQ(engine::backgroundFill(slide)->foreColor().rgb, 0xABCDEFu);
}

}  // namespace
}  // namespace deckweld::drawing
