// The first file of a join goes through the same checks as every appended
// one: a damaged deck gives the same joined slides and names the same slides
// as faulty whether it comes first (made the output by saving it under the
// output's name) or second (its slides pasted), the output never holds a
// malformed part or an invalid id, and the good decks around it join whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "platform/Failure.h"
#include "tests/engine/AppendAsTheJoin.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/support/PackageCheck.h"
#include "tests/support/SchemaCheck.h"
#include "tools/deckbuilder/DeckBuilder.h"

namespace deckweld::engine::testing {
namespace {

using deckbuilder::PackagePart;

PackagePart& partNamed(std::vector<PackagePart>& parts, const std::string& name) {
  for (auto& part : parts) {
    if (part.name == name) return part;
  }
  throw std::runtime_error(name + " is not in the deck");
}

void replaceOnce(std::string& text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  if (at == std::string::npos) throw std::runtime_error(from + " is not in the part");
  text.replace(at, from.size(), to);
}

// What is wrong with the three-slide deck "Damaged"; the bytes of the file.
struct FirstFileDamage {
  const char* name;
  std::string (*apply)(std::vector<PackagePart>& parts);
  std::set<int> slidesKept;      // the deck's slides that reach the output
  std::set<int> slidesReported;  // the slides named as not pasted
  bool unreadable;               // the file cannot be opened at all
};

std::string zipped(std::vector<PackagePart>& parts) { return deckbuilder::zipParts(parts); }

std::string malformedSlide(std::vector<PackagePart>& parts) {
  std::string& slide = partNamed(parts, "ppt/slides/slide2.xml").bytes;
  slide.resize(slide.rfind("</p:cSld>"));
  return zipped(parts);
}

std::string overflowingSlideId(std::vector<PackagePart>& parts) {
  replaceOnce(partNamed(parts, "ppt/presentation.xml").bytes, "<p:sldId id=\"257\"",
              "<p:sldId id=\"99999999999999999999\"");
  return zipped(parts);
}

// The last slide's layout is missing: the output's last slide is the one a
// later paste takes its design from.
std::string lastSlideLayoutMissing(std::vector<PackagePart>& parts) {
  replaceOnce(partNamed(parts, "ppt/slides/_rels/slide3.xml.rels").bytes, "slideLayouts/slideLayout",
              "slideLayouts/slideLayout99");
  return zipped(parts);
}

std::string slideListNamesMissingPart(std::vector<PackagePart>& parts) {
  replaceOnce(partNamed(parts, "ppt/_rels/presentation.xml.rels").bytes, "slides/slide2.xml",
              "slides/slide99.xml");
  return zipped(parts);
}

// Slide 2 relates to an entry whose name leaves the package.
std::string entryNameLeavingThePackage(std::vector<PackagePart>& parts) {
  replaceOnce(partNamed(parts, "ppt/slides/_rels/slide2.xml.rels").bytes, "</Relationships>",
              "<Relationship Id=\"rId90\" "
              "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/image\" "
              "Target=\"../../../evil.png\"/></Relationships>");
  parts.push_back({"../evil.png", "not a picture, and outside the package"});
  return zipped(parts);
}

std::string slideNestedTooDeeply(std::vector<PackagePart>& parts) {
  std::string groups;
  for (int i = 0; i < 5000; ++i) groups += "<p:grpSp>";
  for (int i = 0; i < 5000; ++i) groups += "</p:grpSp>";
  replaceOnce(partNamed(parts, "ppt/slides/slide2.xml").bytes, "</p:spTree>", groups + "</p:spTree>");
  return zipped(parts);
}

// 24 MB of spaces deflate to a thousandth of that: past the ratio a package
// allows an entry of that size.
std::string slideInflatingPastTheLimit(std::vector<PackagePart>& parts) {
  replaceOnce(partNamed(parts, "ppt/slides/slide2.xml").bytes, "</p:spTree>",
              std::string(24u << 20, ' ') + "</p:spTree>");
  return zipped(parts);
}

std::string notAPackage(std::vector<PackagePart>&) { return "This file holds no presentation at all.\n"; }

std::string truncatedPackage(std::vector<PackagePart>& parts) {
  std::string zip = zipped(parts);
  zip.resize(zip.size() / 2);
  return zip;
}

// What one join gave: the titles of the slides in the output, the failures it
// would report, and the output's own faults.
struct JoinResult {
  std::set<std::string> titles;
  std::vector<std::string> failures;
};

// The title text of every slide of a package, as the deck builder writes it.
std::set<std::string> slideTitles(const std::string& path) {
  std::set<std::string> titles;
  const testsupport::PackageView view(path);
  static const std::regex title("<a:t>([^<]* slide [0-9]+)</a:t>");
  for (const std::string& slide : view.slides()) {
    std::smatch match;
    const std::string& xml = view.content(slide);
    if (std::regex_search(xml, match, title)) titles.insert(match[1]);
  }
  return titles;
}

// The numbers of the slides of `deck` that the failures name ("slide N of
// <deck>").
std::set<int> slidesNamed(const std::vector<std::string>& failures, const std::string& deck) {
  std::set<int> slides;
  const std::regex named("slide ([0-9]+) of " +
                         std::regex_replace(deck, std::regex(R"([.^$|()\[\]{}*+?\\])"), R"(\$&)"));
  for (const std::string& failure : failures) {
    for (auto it = std::sregex_iterator(failure.begin(), failure.end(), named); it != std::sregex_iterator();
         ++it)
      slides.insert(std::stoi((*it)[1]));
  }
  return slides;
}

class FirstFileJoin : public EngineTest {
 protected:
  std::string goodDeck(const std::string& name) {
    deckbuilder::DeckBuilder deck(name);
    deck.addSlide(deckbuilder::SlideSpec());
    deck.addSlide(deckbuilder::SlideSpec().withLayout(1));
    const std::string path = temp_.file(name + ".pptx");
    deck.save(path);
    return path;
  }

  // Joins the files in order as the join does, each file in an engine
  // started for it; a first file that leaves no output hands the target on
  // to the next.
  JoinResult join(const std::vector<std::string>& files, const std::string& output) {
    JoinResult result;
    for (const std::string& file : files) {
      auto app = registry_.createObject(automation::kApplicationClass);
      std::vector<std::string> failures;
      if (!std::filesystem::exists(output)) {
        failures = createTargetAsTheJoin(*app, file, output);
      } else {
        failures = appendTargetAsTheJoin(*app, file, output);
      }
      app->quit();
      result.failures.insert(result.failures.end(), failures.begin(), failures.end());
    }
    if (std::filesystem::exists(output)) result.titles = slideTitles(output);
    return result;
  }
};

class FirstFileTest : public FirstFileJoin, public ::testing::WithParamInterface<FirstFileDamage> {
 protected:
  std::string damagedDeck() {
    deckbuilder::DeckBuilder deck("Damaged");
    for (int i = 0; i < 3; ++i) deck.addSlide(deckbuilder::SlideSpec());
    auto parts = deckbuilder::readZipBytes(deck.bytes());
    const std::string path = temp_.file("Damaged.pptx");
    std::ofstream(path, std::ios::binary) << GetParam().apply(parts);
    return path;
  }
};

TEST_P(FirstFileTest, SameOutcomeFirstOrSecondAndNoFaultReachesTheOutput) {
  const FirstFileDamage& damage = GetParam();
  const std::string damaged = damagedDeck();
  const std::string north = goodDeck("North");
  const std::string south = goodDeck("South");

  // The damaged deck alone in first place: the output is made only from a
  // deck that can make a sound one.
  {
    auto app = registry_.createObject(automation::kApplicationClass);
    const std::string alone = temp_.file("alone.pptx");
    const std::vector<std::string> failures = createTargetAsTheJoin(*app, damaged, alone);
    app->quit();
    EXPECT_EQ(std::filesystem::exists(alone), !damage.unreadable);
    if (damage.unreadable) {
      ASSERT_FALSE(failures.empty());
      EXPECT_NE(failures.front().find(damaged), std::string::npos) << failures.front();
    }
  }

  const std::string first = temp_.file("first/joined.pptx");
  const std::string second = temp_.file("second/joined.pptx");
  std::filesystem::create_directories(std::filesystem::path(first).parent_path());
  std::filesystem::create_directories(std::filesystem::path(second).parent_path());
  const JoinResult inFirst = join({damaged, north, south}, first);
  const JoinResult inSecond = join({north, damaged, south}, second);

  for (const auto& [place, result, output] :
       {std::tuple{"first", inFirst, first}, std::tuple{"second", inSecond, second}}) {
    SCOPED_TRACE(std::string("damaged deck in ") + place + " place");
    ASSERT_TRUE(std::filesystem::exists(output));
    std::set<std::string> expected{"North slide 1", "North slide 2", "South slide 1", "South slide 2"};
    for (int slide : damage.slidesKept) expected.insert("Damaged slide " + std::to_string(slide));
    EXPECT_EQ(result.titles, expected);
    EXPECT_EQ(slidesNamed(result.failures, damaged), damage.slidesReported);
    for (const std::string& failure : result.failures) {
      // Every failure is the damaged deck's: none blames the output ("<file>:
      // what is wrong").
      EXPECT_EQ(failure.find(output + ":"), std::string::npos) << failure;
    }
    if (damage.unreadable) {
      EXPECT_FALSE(result.failures.empty());
    } else if (damage.slidesReported.empty()) {
      EXPECT_TRUE(result.failures.empty()) << result.failures.front();
    }
    for (const std::string& problem : testsupport::checkPackage(output)) ADD_FAILURE() << problem;
    for (const std::string& error : testsupport::newSchemaErrors(output, {north, south}))
      ADD_FAILURE() << "schema: " << error;
  }
  // The same reason is given for each slide in both places.
  for (int slide : damage.slidesReported) {
    auto reasonOf = [&](const std::vector<std::string>& failures) {
      const std::string named = "slide " + std::to_string(slide) + " of " + damaged;
      for (const std::string& failure : failures) {
        const std::size_t at = failure.find(named);
        if (at == std::string::npos) continue;
        const std::size_t reason = failure.find(damaged + ": ", at + named.size());
        return failure.substr(reason, failure.find('\n', reason) - reason);
      }
      return std::string();
    };
    EXPECT_EQ(reasonOf(inFirst.failures), reasonOf(inSecond.failures));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Damage, FirstFileTest,
    ::testing::Values(
        FirstFileDamage{"MalformedSlideXml", malformedSlide, {1, 3}, {2}, false},
        FirstFileDamage{"OverflowingSlideId", overflowingSlideId, {1, 2, 3}, {}, false},
        FirstFileDamage{"LastSlideLayoutMissing", lastSlideLayoutMissing, {1, 2}, {3}, false},
        FirstFileDamage{"EntryNameLeavingThePackage", entryNameLeavingThePackage, {1, 3}, {2}, false},
        FirstFileDamage{"SlideNestedTooDeeply", slideNestedTooDeeply, {1, 3}, {2}, false},
        FirstFileDamage{"SlideInflatingPastTheLimit", slideInflatingPastTheLimit, {1, 3}, {2}, false},
        FirstFileDamage{"SlideListNamesMissingPart", slideListNamesMissingPart, {}, {}, true},
        FirstFileDamage{"NotAPackage", notAPackage, {}, {}, true},
        FirstFileDamage{"TruncatedPackage", truncatedPackage, {}, {}, true}),
    [](const ::testing::TestParamInfo<FirstFileDamage>& param) { return std::string(param.param.name); });

// Eight valid slides of nearly 16 MB of text runs each: one slide's XML takes
// over half of a package's XML budget once parsed, so two of them cannot be
// held at once, but each is read on its own. The whole deck joins, first or
// second.
TEST_F(FirstFileJoin, DeckOfLargeSlidesJoinsWholeFirstOrSecond) {
  constexpr int kSlides = 8;
  constexpr std::size_t kSlideBytes = (16u << 20) - (64u << 10);
  const std::string large = temp_.file("Large.pptx");
  {
    deckbuilder::DeckBuilder deck("Large");
    for (int i = 0; i < kSlides; ++i) deck.addSlide(deckbuilder::SlideSpec());
    auto parts = deckbuilder::readZipBytes(deck.bytes());
    const std::string run = "<a:r><a:rPr lang=\"en-US\"/><a:t>word </a:t></a:r>";
    for (int i = 1; i <= kSlides; ++i) {
      std::string& slide = partNamed(parts, "ppt/slides/slide" + std::to_string(i) + ".xml").bytes;
      std::string runs;
      runs.reserve(kSlideBytes);
      while (slide.size() + runs.size() + run.size() < kSlideBytes) runs += run;
      const std::size_t end = slide.find("</a:r>");
      ASSERT_NE(end, std::string::npos);
      slide.insert(end + 6, runs);
    }
    std::ofstream(large, std::ios::binary) << deckbuilder::zipParts(parts);
  }
  const std::string north = goodDeck("North");
  const std::string first = temp_.file("first/joined.pptx");
  const std::string second = temp_.file("second/joined.pptx");
  std::filesystem::create_directories(std::filesystem::path(first).parent_path());
  std::filesystem::create_directories(std::filesystem::path(second).parent_path());
  const JoinResult inFirst = join({large, north}, first);
  const JoinResult inSecond = join({north, large}, second);
  std::set<std::string> expected{"North slide 1", "North slide 2"};
  for (int i = 1; i <= kSlides; ++i) expected.insert("Large slide " + std::to_string(i));
  EXPECT_EQ(inFirst.titles, expected);
  EXPECT_EQ(inSecond.titles, expected);
  for (const std::string& failure : inFirst.failures) ADD_FAILURE() << "first: " << failure;
  for (const std::string& failure : inSecond.failures) ADD_FAILURE() << "second: " << failure;
}

}  // namespace
}  // namespace deckweld::engine::testing
