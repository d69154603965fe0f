// Copy and paste between presentations with the design and colour scheme of
// the source given back: the pasted slide keeps its content and everything it
// refers to, its design arrives once, and the package stays sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "platform/Failure.h"
#include "tests/engine/AppendAsTheJoin.h"
#include "tests/engine/BuiltDecks.h"
#include "tests/engine/CaseDecks.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/support/PackageCheck.h"
#include "tests/support/SchemaCheck.h"
#include "tools/deckbuilder/DeckBuilder.h"

namespace deckweld::engine::testing {
namespace {

namespace db = deckbuilder;
using namespace builtdecks;
using testsupport::PackageView;

// Checks the size first, so the start position given to compare never underflows. Relationship
// types are matched by their last segment this way: "/slide" does not match a type ending in
// "/slideLayout".
bool endsWith(const std::string& text, const std::string& suffix) {
  return text.size() >= suffix.size() &&
         text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Drops the id of each p:sldLayoutId while keeping the tag name through $1, so masters compare
// equal when the join has renumbered their layout ids.
std::string withoutLayoutIds(const std::string& master) {
  static const std::regex ids("(<p:sldLayoutId) id=\"[0-9]+\"");
  return std::regex_replace(master, ids, "$1");
}

// Empties each non-empty list style; the lazy match stops at the first closing tag, so one
// replacement never spans two list styles.
std::string withoutListStyles(const std::string& xml) {
  static const std::regex lists("<a:lstStyle>[\\s\\S]*?</a:lstStyle>");
  return std::regex_replace(xml, lists, "<a:lstStyle/>");
}

// A theme without its line and effect styles: a fitted design fits them
// (FittedContentTest checks their values).
std::string withoutSizedStyles(const std::string& theme) {
  // The backreference makes each match close with the element it opened, so a line style list
  // never ends at an effect style list's closing tag.
  static const std::regex styles("<a:(lnStyleLst|effectStyleLst)>[\\s\\S]*?</a:\\1>");
  return std::regex_replace(theme, styles, "");
}

// The notes page size a package states (p:notesSz), as written.
std::string notesSizeOf(const PackageView& view) {
  // Gives an empty string when the tag is absent, so two packages that both lack it count as the
  // same notes size.
  static const std::regex size("<p:notesSz[^>]*>");
  std::smatch found;
  const std::string& presentation = view.content(view.presentation());
  return std::regex_search(presentation, found, size) ? found.str() : std::string();
}

void expectSameXml(const std::string& expected, const std::string& actual, const std::string& what) {
  std::string difference;
  EXPECT_TRUE(testsupport::sameXml(expected, actual, &difference)) << what << " differs: " << difference;
}

// Adds private target copies and saving under temp_ to the engine fixture.
class TransferTest : public EngineTest {
 protected:
  // A private copy of a target deck (saved through the engine), so that
  // nothing in the corpus is written.
  std::string copyOf(const CaseDeck& deck) {
    // CaseDeck::path places the deck under temp_ with the given prefix; the copy is named after
    // that file's stem.
    const std::string original = deck.path(temp_, "original-");
    const std::string copy =
        temp_.file("target-" + std::filesystem::path(original).stem().string() + ".pptx");
    auto presentation = open(original);
    // The copy is saved by the engine, so the baseline target is the engine's own output before
    // any paste.
    presentation->saveAs(copy, automation::ppSaveAsOpenXMLPresentation);
    presentation->close();
    return copy;
  }

  // Saves without closing, so the presentation stays usable after saving.
  std::string save(automation::Presentation& presentation, const std::string& name) {
    const std::string path = temp_.file(name);
    presentation.saveAs(path, automation::ppSaveAsOpenXMLPresentation);
    return path;
  }
};

// name becomes the test name through pairName.
struct DeckPair {
  std::string name;
  CaseDeck source;
  CaseDeck target;
};

// A case on a pair of decks; a case on corpus decks is skipped without the corpus.
class DeckPairTest : public TransferTest, public ::testing::WithParamInterface<DeckPair> {
 protected:
  void SetUp() override {
    TransferTest::SetUp();
    // The corpus check runs before either deck path is looked up, so a missing corpus skips rather
    // than fails.
    if (GetParam().source.fromCorpus() || GetParam().target.fromCorpus()) DECKWELD_REQUIRE_CORPUS();
  }
  std::string sourcePath() { return GetParam().source.path(temp_, "source-"); }
  // Each call makes a fresh saved copy; each test calls it at most once.
  std::string targetPath() { return copyOf(GetParam().target); }
};

std::string pairName(const ::testing::TestParamInfo<DeckPair>& param) { return param.param.name; }

// Joins the part of each file name before its first dot with "_into_" and passes that to caseName:
// "aptia.pptx" and "themes.pptx" give "aptia_into_themes" before caseName.
DeckPair corpusPair(const char* source, const char* target) {
  const std::string from = source;
  const std::string to = target;
  return {caseName(from.substr(0, from.find('.')) + "_into_" + to.substr(0, to.find('.'))),
          corpusDeck(source), corpusDeck(target)};
}

class PasteBetweenDesignsTest : public DeckPairTest {};

// Each pasted slide equals its source: the slide XML, its layout, master and
// theme, every picture, medium, chart and notes page it refers to, external
// links kept external.
TEST_P(PasteBetweenDesignsTest, PastedSlidesKeepTheirContentAndDesign) {
  const std::string sourcePath = DeckPairTest::sourcePath();
  const std::string targetPath = DeckPairTest::targetPath();
  auto source = open(sourcePath);
  auto target = open(targetPath);
  // The pasted slides begin at this index, since the paste appends after the target's own.
  const int before = target->slides()->count();
  appendWithSourceFormatting(*source, *target);
  const std::string output = save(*target, "joined.pptx");

  expectNoNewProblems(output, {sourcePath, targetPath});
  const PackageView in(sourcePath);
  const PackageView out(output);
  const auto sourceSlides = in.slides();
  const auto outputSlides = out.slides();
  // Sizes are compared as the literal sldSz tag text, so the same numbers written with attributes
  // in another order count as another size.
  static const std::regex slideSize("<p:sldSz [^>]*>");
  auto sizeOf = [](const PackageView& view) {
    std::smatch found;
    const std::string& presentation = view.content(view.presentation());
    return std::regex_search(presentation, found, slideSize) ? found.str() : std::string();
  };
  const bool sameSize = sizeOf(in) == sizeOf(out);
  // The greedy match runs from the first opening tag to the last closing one.
  static const std::regex defaults("<p:defaultTextStyle>[\\s\\S]*</p:defaultTextStyle>");
  auto defaultsOf = [](const std::string& presentation) {
    std::smatch found;
    return std::regex_search(presentation, found, defaults) ? found.str() : std::string();
  };
  // The source's text defaults are compared with the target copy's, not the output's.
  const bool sameDefaults =
      defaultsOf(in.content(in.presentation())) ==
      defaultsOf(PackageView(targetPath).content(PackageView(targetPath).presentation()));
  // The paste appends every source slide at the end, in source order.
  ASSERT_EQ(outputSlides.size(), before + sourceSlides.size());
  for (std::size_t i = 0; i < sourceSlides.size(); ++i) {
    const std::string& from = sourceSlides[i];
    const std::string& to = outputSlides[before + i];
    SCOPED_TRACE(from + " -> " + to);
    bool jumps = false;
    // Output relationships are keyed by id; the checks below rely on each copied relationship
    // keeping its source id.
    std::map<std::string, PackageView::Rel> copied;
    for (const auto& rel : out.rels(to)) copied[rel.id] = rel;
    for (const auto& rel : in.rels(from)) {
      // Only relationships to slides count as jumps; a type ending in "/slideLayout" does not
      // match here.
      if (endsWith(rel.type, "/slide")) {
        jumps = true;
        // A jump to a slide that came along points at its copy; one to a
        // slide left behind goes.
        const auto jumpedTo = std::find(sourceSlides.begin(), sourceSlides.end(), rel.part);
        if (jumpedTo != sourceSlides.end()) {
          EXPECT_EQ(copied[rel.id].part,
                    outputSlides[before + static_cast<std::size_t>(jumpedTo - sourceSlides.begin())]);
        } else {
          // count is used, not operator[], which would insert an empty entry and make the jump
          // look kept.
          EXPECT_EQ(copied.count(rel.id), 0u) << "a jump to a slide left behind is kept";
        }
        continue;
      }
      // Every relationship other than a jump must survive under the same id, with the same type
      // and the same external flag.
      ASSERT_EQ(copied.count(rel.id), 1u) << "relationship " << rel.id << " (" << rel.type << ") is lost";
      const PackageView::Rel& twin = copied[rel.id];
      EXPECT_EQ(twin.type, rel.type);
      EXPECT_EQ(twin.external, rel.external);
      if (rel.external) {
        EXPECT_EQ(twin.target, rel.target);
        continue;
      }
      // Internal targets that the source package lacks are skipped, and so are layouts, which are
      // compared below with their master.
      if (!in.has(rel.part) || endsWith(rel.type, "/slideLayout")) continue;
      ASSERT_TRUE(out.has(twin.part)) << twin.part << " is missing";
      // A slide of another size has its charts and diagram drawings fitted
      // with it (FittedContentTest checks how); the rest comes as it is.
      // A notes page of another notes size is fitted to the output's.
      const bool fitted =
          (!sameSize && (endsWith(rel.type, "/chart") || endsWith(rel.type, "/diagramDrawing"))) ||
          (endsWith(rel.type, "/notesSlide") && notesSizeOf(in) != notesSizeOf(out));
      // XML parts are compared as XML, and each of their internal relationships must lead to an
      // output part of the same type; jumps back to slides and the notes master are skipped.
      if (endsWith(rel.type, "/notesSlide") || endsWith(rel.type, "/chart") ||
          endsWith(rel.type, "/diagramData")) {
        if (!fitted) expectSameXml(in.content(rel.part), out.content(twin.part), rel.part);
        for (const auto& inner : in.rels(rel.part)) {
          if (inner.external || !in.has(inner.part) || endsWith(inner.type, "/slide") ||
              endsWith(inner.type, "/notesMaster")) {
            continue;
          }
          // Looks the copy up by the last segment of the type: a type ending in
          // "/relationships/image" gives "image".
          const std::string copy = out.related(twin.part, inner.type.substr(inner.type.rfind('/') + 1));
          EXPECT_TRUE(out.has(copy)) << inner.part << " of " << rel.part << " is missing";
        }
      } else if (!endsWith(rel.type, "/comments") &&
                 !fitted) {  // comments are renumbered for the target's authors
        // Other parts, such as media, must come over byte for byte.
        EXPECT_EQ(in.content(rel.part), out.content(twin.part)) << rel.part << " differs from " << twin.part;
      }
    }
    // The slide's layout and master in each package are reached through their relationships, not
    // by part name.
    const std::string sourceLayout = in.related(from, "slideLayout");
    const std::string outputLayout = out.related(to, "slideLayout");
    const std::string sourceMaster = in.related(sourceLayout, "slideMaster");
    const std::string outputMaster = out.related(outputLayout, "slideMaster");
    // A slide of another size is fitted with its layout and master
    // (SlideSizeTest checks how); one of the same size is copied as it is.
    if (sameSize) {
      // Text boxes on the slide, its layout and its master carry their deck's
      // text defaults in their list styles when the target's differ
      // (AppendedDeckTest and EachDeckKeepsItsOwnTest check them).
      auto comparable = [&](const std::string& xml) { return sameDefaults ? xml : withoutListStyles(xml); };
      // A slide with jumps is not compared, since a jump to a slide left behind is removed from
      // it.
      if (!jumps) expectSameXml(comparable(in.content(from)), comparable(out.content(to)), "the slide");
      expectSameXml(comparable(in.content(sourceLayout)), comparable(out.content(outputLayout)),
                    "the layout");
      expectSameXml(comparable(withoutLayoutIds(in.content(sourceMaster))),
                    comparable(withoutLayoutIds(out.content(outputMaster))), "the master");
    }
    // The theme is compared in every case; for another slide size its line and effect styles are
    // left out because the fitting changes them.
    const std::string themeIn = in.content(in.related(sourceMaster, "theme"));
    const std::string themeOut = out.content(out.related(outputMaster, "theme"));
    expectSameXml(sameSize ? themeIn : withoutSizedStyles(themeIn),
                  sameSize ? themeOut : withoutSizedStyles(themeOut), "the theme");
  }
}

// The built pairs include pasting into a deck without slides, into a template and into a deck of
// the same design.
INSTANTIATE_TEST_SUITE_P(
    BuiltPairs, PasteBetweenDesignsTest,
    ::testing::Values(
        DeckPair{"PicturesIntoMasterBackgrounds", builtDeck(picturesInTwoDesigns),
                 builtDeck(backgroundsOnMasters)},
        DeckPair{"BackgroundsIntoPictures", builtDeck(backgroundsOnMasters), builtDeck(picturesInTwoDesigns)},
        DeckPair{"LinksAndCommentsIntoComments", builtDeck(linksAndComments), builtDeck(commentedTarget)},
        DeckPair{"VideoIntoPictures", builtDeck(withVideo), builtDeck(picturesInTwoDesigns)},
        DeckPair{"SoundIntoADeckWithoutSlides", builtDeck(withSound), builtDeck(noSlides)},
        DeckPair{"ChartsIntoNotes", builtDeck(withChart), builtDeck(withNotesOfItsOwn)},
        DeckPair{"MacrosIntoAShow", builtDeck(macroDeck), builtDeck(showDeck)},
        DeckPair{"PicturesIntoATemplate", builtDeck(picturesInTwoDesigns), builtDeck(templateDeck)},
        DeckPair{"PicturesIntoThemselves", builtDeck(picturesInTwoDesigns), builtDeck(picturesInTwoDesigns)}),
    pairName);

// Skipped unless the corpus is present, through DeckPairTest::SetUp.
INSTANTIATE_TEST_SUITE_P(CorpusPairs, PasteBetweenDesignsTest,
                         ::testing::Values(corpusPair("aptia.pptx", "themes.pptx"),
                                           corpusPair("typical.pptx", "SlideMasterBackgrounds.pptx"),
                                           corpusPair("testPPT_various2.pptx", "014.pptx"),
                                           corpusPair("EmbeddedVideo.pptx", "aptia.pptx"),
                                           corpusPair("EmbeddedAudio.pptx", "no-slides.pptx"),
                                           corpusPair("024_chart.pptx", "bug60993.pptx"),
                                           corpusPair("SmartArt.pptx", "ececapstonespring2012.pptx"),
                                           corpusPair("ececapstonespring2012.pptx", "typical.pptx"),
                                           corpusPair("keyframes.pptx", "testPPT.ppsx"),
                                           corpusPair("SlideWithLink.pptx", "032.pptx"),
                                           corpusPair("testPPT_oleWorkbook.pptx", "bug59273.potx"),
                                           corpusPair("074 google slides.pptx", "mediareference.pptx"),
                                           corpusPair("themes.pptx", "typical.pptx"),
                                           corpusPair("aptia.pptx", "bug64693.pptx")),
                         pairName);

// Parts whose content equals `content`.
int copiesOf(const PackageView& package, const std::string& content, const std::string& folder) {
  // Counts parts under the folder prefix, leaving out relationship parts, whose content equals
  // `content` byte for byte.
  int count = 0;
  for (const auto& name : package.partNames()) {
    if (name.rfind(folder, 0) == 0 && name.find("/_rels/") == std::string::npos &&
        package.content(name) == content) {
      ++count;
    }
  }
  return count;
}

class TwentyPastesTest : public DeckPairTest {};

TEST_P(TwentyPastesTest, KeepOneCopyOfTheDesignAndPictures) {
  const std::string sourcePath = DeckPairTest::sourcePath();
  const std::string targetPath = DeckPairTest::targetPath();
  auto source = open(sourcePath);
  auto target = open(targetPath);
  // The same source is appended twenty times into one open target before saving.
  for (int round = 0; round < 20; ++round) appendWithSourceFormatting(*source, *target);
  const std::string output = save(*target, "twenty.pptx");
  expectNoNewProblems(output, {sourcePath, targetPath});

  const PackageView in(sourcePath);
  const PackageView before(targetPath);
  const PackageView out(output);
  // The design of the first source slide, reached through its layout.
  const std::string master = in.related(in.related(in.slides().front(), "slideLayout"), "slideMaster");
  int masters = 0;
  for (const auto& name : out.partNames()) {
    // Masters are compared without their layout ids; exactly one output master may match the
    // source's.
    if (name.rfind("ppt/slideMasters/slideMaster", 0) == 0 &&
        testsupport::sameXml(withoutLayoutIds(in.content(master)), withoutLayoutIds(out.content(name)))) {
      ++masters;
    }
  }
  EXPECT_EQ(masters, 1);
  // The theme must be stored once, byte for byte.
  EXPECT_EQ(copiesOf(out, in.content(in.related(master, "theme")), "ppt/theme/"), 1);
  for (const auto& name : in.partNames()) {
    if (name.rfind("ppt/media/", 0) != 0) continue;
    // A medium the target already held keeps its own count, any other must be there once: already
    // 0 expects 1, already 2 expects 2.
    const int already = copiesOf(before, in.content(name), "ppt/media/");
    EXPECT_EQ(copiesOf(out, in.content(name), "ppt/media/"), std::max(already, 1))
        << name << " stored more than once";
  }
  // Twenty rounds add twenty times the source's slides.
  EXPECT_EQ(out.slides().size(), before.slides().size() + 20 * in.slides().size());
}

INSTANTIATE_TEST_SUITE_P(Decks, TwentyPastesTest,
                         ::testing::Values(DeckPair{"Pictures", builtDeck(picturesInTwoDesigns),
                                                    builtDeck(backgroundsOnMasters)},
                                           DeckPair{"Video", builtDeck(withVideo), builtDeck(noSlides)},
                                           corpusPair("aptia.pptx", "typical.pptx")),
                         pairName);

class JoinWithItselfTest : public DeckPairTest {};

// Source and target are the same deck, so its whole design is already in the target.
TEST_P(JoinWithItselfTest, AddsNoDesign) {
  const std::string sourcePath = DeckPairTest::sourcePath();
  const std::string targetPath = DeckPairTest::targetPath();
  auto source = open(sourcePath);
  auto target = open(targetPath);
  appendWithSourceFormatting(*source, *target);
  const std::string output = save(*target, "self.pptx");
  const PackageView before(targetPath);
  const PackageView out(output);
  // Counts parts under the prefix, leaving out any path that contains "_rels".
  auto count = [](const PackageView& package, const std::string& prefix) {
    int n = 0;
    for (const auto& name : package.partNames())
      n += name.rfind(prefix, 0) == 0 && name.find("_rels") == std::string::npos;
    return n;
  };
  // The join adds no master, layout, theme or medium of its own.
  EXPECT_EQ(count(out, "ppt/slideMasters/"), count(before, "ppt/slideMasters/"));
  EXPECT_EQ(count(out, "ppt/slideLayouts/"), count(before, "ppt/slideLayouts/"));
  EXPECT_EQ(count(out, "ppt/theme/"), count(before, "ppt/theme/"));
  EXPECT_EQ(count(out, "ppt/media/"), count(before, "ppt/media/"));
  // The slide count doubles, since the target copy has the source's slides.
  EXPECT_EQ(out.slides().size(), 2 * before.slides().size());
}

INSTANTIATE_TEST_SUITE_P(
    Decks, JoinWithItselfTest,
    ::testing::Values(DeckPair{"Pictures", builtDeck(picturesInTwoDesigns), builtDeck(picturesInTwoDesigns)},
                      DeckPair{"Video", builtDeck(withVideo), builtDeck(withVideo)},
                      corpusPair("ececapstonespring2012.pptx", "ececapstonespring2012.pptx")),
    pairName);

class ClipboardTest : public DeckPairTest {};

// The copied range must stay pasteable after its presentation is closed.
TEST_P(ClipboardTest, CopiedSlidesStayOnTheClipboardAfterTheirPresentationCloses) {
  auto source = open(sourcePath());
  auto target = open(targetPath());
  const int before = target->slides()->count();
  const int copied = source->slides()->count();
  // At least two slides, so the pasted count shows that the whole range came and not one slide.
  ASSERT_GT(copied, 1);
  source->slides()->range()->copy();
  source->close();
  auto pasted = target->slides()->paste(automation::kPasteAtEnd);
  EXPECT_EQ(pasted->count(), copied);
  EXPECT_EQ(target->slides()->count(), before + copied);
}

TEST_P(ClipboardTest, PastingWithAnEmptyClipboardOrAtAnotherPositionFails) {
  auto target = open(targetPath());
  // Paste is expected to throw before anything has been copied.
  EXPECT_THROW(target->slides()->paste(automation::kPasteAtEnd), Failure);
  target->slides()->item(1)->copy();
  // A paste at index 1 throws; the index one past the last slide pastes the single copied slide.
  EXPECT_THROW(target->slides()->paste(1), Failure);
  EXPECT_EQ(target->slides()->paste(target->slides()->count() + 1)->count(), 1);
}

INSTANTIATE_TEST_SUITE_P(Decks, ClipboardTest,
                         ::testing::Values(DeckPair{"Built", builtDeck(picturesInTwoDesigns),
                                                    builtDeck(backgroundsOnMasters)},
                                           corpusPair("aptia.pptx", "typical.pptx")),
                         pairName);

// The comments of a slide, each as its author's name and its text.
std::multiset<std::pair<std::string, std::string>> commentsOf(const PackageView& package,
                                                              const std::string& slide) {
  // Maps author ids to names from the commentAuthors part; a comment whose id has no name is
  // reported as "unknown author" with its id, so a lost author shows in the difference.
  std::map<std::string, std::string> names;  // author id -> name
  const std::string authors = package.related(package.presentation(), "commentAuthors");
  static const std::regex authorTag("<p:cmAuthor [^>]*>");
  // The leading space keeps the match to an attribute named exactly id.
  static const std::regex idAttribute(" id=\"([0-9]+)\"");
  static const std::regex nameAttribute(" name=\"([^\"]*)\"");
  // With no authors part the map stays empty and every comment is reported with an unknown author.
  if (!authors.empty()) {
    const std::string& list = package.content(authors);
    for (auto it = std::sregex_iterator(list.begin(), list.end(), authorTag); it != std::sregex_iterator();
         ++it) {
      const std::string tag = it->str();
      std::smatch id;
      std::smatch name;
      if (std::regex_search(tag, id, idAttribute) && std::regex_search(tag, name, nameAttribute))
        names[id[1]] = name[1];
    }
  }
  std::multiset<std::pair<std::string, std::string>> comments;
  const std::string part = package.related(slide, "comments");
  // A slide without a comments part has no comments.
  if (part.empty()) return comments;
  // The lazy matches pair each comment with its first text element.
  static const std::regex comment(
      "<p:cm [^>]*authorId=\"([0-9]+)\"[^>]*>[\\s\\S]*?<p:text>([\\s\\S]*?)</p:text>");
  const std::string& text = package.content(part);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), comment); it != std::sregex_iterator();
       ++it) {
    const auto found = names.find((*it)[1]);
    // A multiset keeps duplicate comments apart from one another and ignores their order.
    comments.emplace(found == names.end() ? "unknown author " + (*it)[1].str() : found->second, (*it)[2]);
  }
  return comments;
}

class CommentAuthorsTest : public DeckPairTest {};

// Each comment, pasted or the target's own, keeps its author (by name),
// whatever ids the two decks gave their authors.
TEST_P(CommentAuthorsTest, LegacyCommentsKeepTheirAuthors) {
  const std::string sourcePath = DeckPairTest::sourcePath();
  const std::string targetPath = DeckPairTest::targetPath();
  auto source = open(sourcePath);
  auto target = open(targetPath);
  appendWithSourceFormatting(*source, *target);
  const std::string output = save(*target, "comments.pptx");
  expectNoNewProblems(output, {sourcePath, targetPath});
  const PackageView in(sourcePath);
  const PackageView before(targetPath);
  const PackageView out(output);
  ASSERT_EQ(out.slides().size(), before.slides().size() + in.slides().size());
  int comments = 0;
  for (std::size_t i = 0; i < out.slides().size(); ++i) {
    // The first output slides are the target's own, the rest the pasted ones in source order.
    const bool pasted = i >= before.slides().size();
    const auto expected = pasted ? commentsOf(in, in.slides()[i - before.slides().size()])
                                 : commentsOf(before, before.slides()[i]);
    EXPECT_EQ(commentsOf(out, out.slides()[i]), expected) << "slide " << i + 1;
    comments += static_cast<int>(expected.size());
  }
  // At least one comment is required, so a pair without comments cannot pass without checking
  // anything.
  EXPECT_GE(comments, 1);
}

INSTANTIATE_TEST_SUITE_P(Decks, CommentAuthorsTest,
                         ::testing::Values(DeckPair{"IntoACommentedDeck", builtDeck(linksAndComments),
                                                    builtDeck(commentedTarget)},
                                           DeckPair{"IntoAnUncommentedDeck", builtDeck(linksAndComments),
                                                    builtDeck(picturesInTwoDesigns)},
                                           corpusPair("testPPT_various2.pptx", "typical.pptx")),
                         pairName);

// Decks made in code: notes without a notes master in the target, and colour
// schemes that differ while the rest of the design is the same.
class BuiltDeckTransferTest : public TransferTest {
 protected:
  // Saves the built deck under temp_ with the builder's deck name.
  std::string build(const deckbuilder::DeckBuilder& deck) {
    const std::string path = temp_.file(deck.deckName() + ".pptx");
    deck.save(path);
    return path;
  }
};

TEST_F(BuiltDeckTransferTest, NotesJoinTheTargetsOneNotesMaster) {
  deckbuilder::DeckBuilder plain("Plain");
  plain.addSlide(deckbuilder::SlideSpec());
  deckbuilder::DeckBuilder first("First");
  first.addSlide(deckbuilder::SlideSpec().withNotes("First notes"));
  deckbuilder::DeckBuilder second("Second");
  second.addSlide(deckbuilder::SlideSpec().withNotes("Second notes"));
  const std::string targetPath = build(plain);
  auto target = open(targetPath);
  // First and Second are appended in that order, so output slides 1 and 2 are theirs.
  for (const auto& deck : {build(first), build(second)}) {
    auto source = open(deck);
    appendWithSourceFormatting(*source, *target);
  }
  const std::string output = save(*target, "notes.pptx");
  expectNoNewProblems(output, {targetPath});
  const PackageView out(output);
  int notesMasters = 0;
  for (const auto& name : out.partNames())
    notesMasters += name.rfind("ppt/notesMasters/notesMaster", 0) == 0 && endsWith(name, ".xml");
  EXPECT_EQ(notesMasters, 1);
  const std::string master = out.related(out.presentation(), "notesMaster");
  ASSERT_FALSE(master.empty());
  // Each appended notes slide must use the output's one notes master and point back to its own
  // slide.
  for (std::size_t i = 1; i < 3; ++i) {
    const std::string notes = out.related(out.slides()[i], "notesSlide");
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(out.related(notes, "notesMaster"), master);
    EXPECT_EQ(out.related(notes, "slide"), out.slides()[i]);
  }
  EXPECT_NE(out.content(out.related(out.slides()[2], "notesSlide")).find("Second notes"), std::string::npos);
}

TEST_F(BuiltDeckTransferTest, ColourSchemeAssignmentGivesTheSchemeOnceAndKeepsTheDesign) {
  deckbuilder::DesignSpec warm;
  warm.colors.name = "Warm";
  // Twelve colours are listed for the warm scheme.
  warm.colors.colors = {0x200000, 0xFFF8F0, 0x603020, 0xF0E0D0, 0xC04000, 0xE08000,
                        0x806040, 0xD0A000, 0xA03030, 0x608020, 0x0000C0, 0x800080};
  deckbuilder::DeckBuilder cool("Cool");
  cool.addSlide(deckbuilder::SlideSpec());
  cool.addSlide(deckbuilder::SlideSpec().withLayout(1));
  deckbuilder::DeckBuilder hot("Hot");
  hot.setDefaultDesign(warm);
  hot.addSlide(deckbuilder::SlideSpec());
  const std::string coolPath = build(cool);
  auto target = open(coolPath);
  auto source = open(build(hot));
  auto scheme = source->slides()->item(1)->colorScheme();
  // color(5) is the fifth listed colour here: index 4 of the list is 0xC04000.
  const std::uint32_t accent1 = scheme->color(5);
  EXPECT_EQ(accent1, 0xC04000u);

  auto first = target->slides()->item(1);
  const std::string designBefore = first->design()->name();
  first->setColorScheme(scheme);
  // The second call on the same slide must add nothing, and slide 2 shares the design the first
  // call recoloured.
  first->setColorScheme(scheme);                      // already has it: nothing more
  target->slides()->item(2)->setColorScheme(scheme);  // shares the recoloured design
  EXPECT_EQ(first->colorScheme()->color(5), 0xC04000u);
  // Recolouring keeps the slide's design name.
  EXPECT_EQ(first->design()->name(), designBefore);

  const std::string output = save(*target, "scheme.pptx");
  expectNoNewProblems(output, {coolPath});
  const PackageView in(coolPath);
  const PackageView out(output);
  const std::string layoutBefore = in.related(in.slides()[0], "slideLayout");
  const std::string layoutAfter = out.related(out.slides()[0], "slideLayout");
  expectSameXml(in.content(layoutBefore), out.content(layoutAfter), "the layout");
  const std::string masterAfter = out.related(layoutAfter, "slideMaster");
  // Both target slides must end on the same recoloured master.
  EXPECT_EQ(out.related(out.related(out.slides()[1], "slideLayout"), "slideMaster"), masterAfter);
  expectSameXml(withoutLayoutIds(in.content(in.related(layoutBefore, "slideMaster"))),
                withoutLayoutIds(out.content(masterAfter)), "the master");
  // The recoloured master's theme must hold the source's accent value.
  EXPECT_NE(out.content(out.related(masterAfter, "theme")).find("C04000"), std::string::npos);
  int masters = 0;
  for (const auto& name : out.partNames())
    masters += name.rfind("ppt/slideMasters/", 0) == 0 && endsWith(name, ".xml");
  // Three calls leave exactly two masters, so the scheme is stored once.
  EXPECT_EQ(masters, 2);  // the original and one recoloured copy
}

}  // namespace
}  // namespace deckweld::engine::testing
