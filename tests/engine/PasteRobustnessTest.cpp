// Pasting from hostile or damaged decks as the join does (copy, paste, design,
// colour scheme, save): no crash, no hang, and a slide that cannot be copied
// whole leaves nothing behind in the target and is named in the failure.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "platform/Failure.h"
#include "tests/engine/AppendAsTheJoin.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/engine/TimeLimit.h"
#include "tests/support/PackageCheck.h"
#include "tests/support/ProcessWatch.h"
#include "tools/deckbuilder/DeckBuilder.h"

namespace deckweld::engine::testing {
namespace {

using deckbuilder::PackagePart;

constexpr const char* kRelationshipsNs =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
constexpr const char* kTagsType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/tags";

PackagePart* findPart(std::vector<PackagePart>& parts, const std::string& name) {
  for (auto& part : parts) {
    if (part.name == name) return &part;
  }
  return nullptr;
}

std::string relationship(const std::string& id, const std::string& type, const std::string& target) {
  return "<Relationship Id=\"" + id + "\" Type=\"" + type + "\" Target=\"" + target + "\"/>";
}

// Adds a relationship to a part's relationships part.
void addRelationship(std::vector<PackagePart>& parts, const std::string& relsName, const std::string& rel) {
  PackagePart* rels = findPart(parts, relsName);
  ASSERT_NE(rels, nullptr) << relsName;
  rels->bytes.insert(rels->bytes.rfind("</Relationships>"), rel);
}

// Puts a reference to the relationship `id` into a slide or layout (custom
// data tags, at the end of its common slide data).
void referTo(std::vector<PackagePart>& parts, const std::string& name, const std::string& id) {
  PackagePart* part = findPart(parts, name);
  ASSERT_NE(part, nullptr) << name;
  part->bytes.insert(part->bytes.find("</p:cSld>"),
                     "<p:custDataLst><p:tags r:id=\"" + id + "\"/></p:custDataLst>");
}

// A deck of one slide whose slide and layout both lead into a chain of
// `length` parts, each pointing at the next by a relationship named in its XML.
std::vector<PackagePart> chainDeck(int length) {
  deckbuilder::DeckBuilder deck("Chain");
  deck.addSlide(deckbuilder::SlideSpec());
  auto parts = deckbuilder::readZipBytes(deck.bytes());
  for (int i = 1; i <= length; ++i) {
    const std::string name = "ppt/tags/link" + std::to_string(i) + ".xml";
    std::string xml = std::string("<c xmlns:r=\"") + kRelationshipsNs + "\"";
    if (i < length) {
      xml += " r:id=\"rId1\"";
      parts.push_back({"ppt/tags/_rels/link" + std::to_string(i) + ".xml.rels",
                       std::string("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                                   "relationships\">") +
                           relationship("rId1", kTagsType, "link" + std::to_string(i + 1) + ".xml") +
                           "</Relationships>"});
    }
    parts.push_back({name, xml + "/>"});
  }
  addRelationship(parts, "ppt/slides/_rels/slide1.xml.rels",
                  relationship("rIdChain", kTagsType, "../tags/link1.xml"));
  referTo(parts, "ppt/slides/slide1.xml", "rIdChain");
  addRelationship(parts, "ppt/slideLayouts/_rels/slideLayout1.xml.rels",
                  relationship("rIdChain", kTagsType, "../tags/link1.xml"));
  referTo(parts, "ppt/slideLayouts/slideLayout1.xml", "rIdChain");
  return parts;
}

void writeParts(const std::string& path, const std::vector<PackagePart>& parts) {
  std::ofstream(path, std::ios::binary) << deckbuilder::zipParts(parts);
}

class PasteRobustnessTest : public EngineTest {
 protected:
  std::string targetDeck() {
    const std::string path = temp_.file("target.pptx");
    deckbuilder::DeckBuilder deck("Target");
    deck.addSlide(deckbuilder::SlideSpec());
    deck.save(path);
    return path;
  }
};

// A chain of 20,000 parts, under every package limit, hanging from the slide
// and from its layout: the copier and the design fingerprint walk it without
// running out of stack, and the chain arrives whole.
TEST_F(PasteRobustnessTest, LongChainOfPartsIsAppendedWithoutCrashing) {
  constexpr int kLength = 20000;
  const std::string source = temp_.file("chain.pptx");
  writeParts(source, chainDeck(kLength));
  const std::string target = targetDeck();
  const std::string output = temp_.file("joined.pptx");
  constexpr int kSeconds = 300;
  const ChildOutcome outcome = runWithinTimeLimit(kSeconds, [&]() -> std::string {
    auto from = open(source);
    auto to = open(target);
    appendWithSourceFormatting(*from, *to);
    to->saveAs(output, automation::ppSaveAsOpenXMLPresentation);
    return "";
  });
  ASSERT_TRUE(outcome.held()) << outcome.describe(kSeconds);

  const testsupport::PackageView joined(output);
  ASSERT_EQ(joined.slides().size(), 2u);
  // Follow the chain from the pasted slide to its end.
  std::string link = joined.related(joined.slides()[1], "tags");
  int length = 0;
  std::set<std::string> seen;
  while (!link.empty() && seen.insert(link).second) {
    ++length;
    link = joined.related(link, "tags");
  }
  EXPECT_EQ(length, kLength);
}

// Eight slides of 16 MB of empty elements each (a deck of a few hundred KB;
// each slide just under the size from which the zip bomb rule looks at the
// ratio): reading any of them would take the package past its XML budget, so
// each is refused at once with a clear automation error, and memory stays
// small.
TEST_F(PasteRobustnessTest, SlidesOfManyEmptyElementsAreRefusedQuickly) {
  constexpr int kSlides = 8;
  constexpr std::size_t kSlideBytes = (16u << 20) - (64u << 10);
  const std::string source = temp_.file("empty-elements.pptx");
  {
    deckbuilder::DeckBuilder deck("Empty elements");
    for (int i = 0; i < kSlides; ++i) deck.addSlide(deckbuilder::SlideSpec());
    auto parts = deckbuilder::readZipBytes(deck.bytes());
    std::string filler = "<junk>";
    filler.reserve(kSlideBytes + 16);
    while (filler.size() < kSlideBytes) filler += "<a/>";
    filler += "</junk>";
    for (int i = 1; i <= kSlides; ++i) {
      PackagePart* slide = findPart(parts, "ppt/slides/slide" + std::to_string(i) + ".xml");
      ASSERT_NE(slide, nullptr);
      slide->bytes.insert(slide->bytes.find("</p:cSld>"), filler);
    }
    writeParts(source, parts);
  }
  ASSERT_LT(std::filesystem::file_size(source), 2u << 20);
  const std::string target = targetDeck();
  constexpr int kSeconds = 60;
  const ChildOutcome outcome = runWithinTimeLimit(kSeconds, [&]() -> std::string {
    // The child starts with the test process's peak and resident memory; it
    // counts what it adds from here.
    deckweld::testsupport::resetPeakMemory();
    const long start = deckweld::testsupport::memoryKilobytes("VmRSS");
    auto from = open(source);
    auto to = open(target);
    std::string problems;
    for (int i = 1; i <= kSlides; ++i) {
      auto slide = from->slides()->item(i);
      try {
        slide->followMasterBackground();
        problems += "slide " + std::to_string(i) + " was read; ";
      } catch (const Failure& failure) {
        if (failure.number() != ErrorNumber::AutomationUnspecified ||
            failure.description().find("empty-elements.pptx") == std::string::npos ||
            failure.description().find("more XML than") == std::string::npos) {
          problems += "slide " + std::to_string(i) + ": " + failure.description() + "; ";
        }
      }
    }
    const long added = deckweld::testsupport::memoryKilobytes("VmHWM") - start;
    if (added > 512 * 1024) problems += "peak memory grew by " + std::to_string(added / 1024) + " MB; ";
    return problems;
  });
  EXPECT_TRUE(outcome.held()) << outcome.describe(kSeconds);
}

// --- A slide pasted whole or not at all ----------------------------------------

// What is wrong with slide 2 of a three-slide deck.
struct SlideDamage {
  const char* name;
  void (*apply)(std::vector<PackagePart>& parts, std::string& zip);
};

void removeLayoutRelationship(std::vector<PackagePart>& parts, std::string&) {
  PackagePart* rels = findPart(parts, "ppt/slides/_rels/slide2.xml.rels");
  const std::size_t type = rels->bytes.find("/slideLayout\"");
  const std::size_t start = rels->bytes.rfind("<Relationship ", type);
  rels->bytes.erase(start, rels->bytes.find("/>", type) + 2 - start);
}

void pointLayoutAtMissingPart(std::vector<PackagePart>& parts, std::string&) {
  PackagePart* rels = findPart(parts, "ppt/slides/_rels/slide2.xml.rels");
  const std::size_t target = rels->bytes.find("../slideLayouts/slideLayout");
  rels->bytes.insert(target + std::string("../slideLayouts/slideLayout").size(), "99");
}

void truncateSlideRelationships(std::vector<PackagePart>& parts, std::string&) {
  PackagePart* rels = findPart(parts, "ppt/slides/_rels/slide2.xml.rels");
  rels->bytes.resize(rels->bytes.size() / 2);
}

// Fails late: the picture, chart and notes slide may be copied by then.
void truncateNotesRelationships(std::vector<PackagePart>& parts, std::string&) {
  PackagePart* rels = findPart(parts, "ppt/notesSlides/_rels/notesSlide2.xml.rels");
  rels->bytes.resize(rels->bytes.size() / 2);
}

// Damage to an entry's directory record in the zip bytes: its CRC-32, or its
// inflated size, no longer match its data.
void damageDirectoryRecord(std::string& zip, const std::string& name, std::size_t field) {
  const std::string signature("PK\x01\x02", 4);
  for (std::size_t at = zip.find(signature); at != std::string::npos; at = zip.find(signature, at + 4)) {
    const std::size_t length =
        static_cast<unsigned char>(zip[at + 28]) | static_cast<unsigned char>(zip[at + 29]) << 8;
    if (zip.compare(at + 46, length, name) == 0) {
      zip[at + field] = static_cast<char>(zip[at + field] ^ 0x21);
      return;
    }
  }
  ADD_FAILURE() << name << " is not in the archive";
}

// The picture of slide 2, as its relationships name it.
std::string pictureOfSlide2(std::vector<PackagePart>& parts) {
  const std::string& rels = findPart(parts, "ppt/slides/_rels/slide2.xml.rels")->bytes;
  const std::size_t at = rels.find("../media/");
  return "ppt/media/" + rels.substr(at + 9, rels.find('"', at) - at - 9);
}

void damageWorkbookChecksum(std::vector<PackagePart>& parts, std::string& zip) {
  zip = deckbuilder::zipParts(parts);
  damageDirectoryRecord(zip, "ppt/embeddings/Microsoft_Excel_Worksheet2.xlsx", 16);
}

void misstatePictureSize(std::vector<PackagePart>& parts, std::string& zip) {
  zip = deckbuilder::zipParts(parts);
  damageDirectoryRecord(zip, pictureOfSlide2(parts), 24);
}

class WholeSlideTest : public PasteRobustnessTest, public ::testing::WithParamInterface<SlideDamage> {
 protected:
  static deckbuilder::DeckBuilder deckOf(const std::vector<int>& slides) {
    deckbuilder::DeckBuilder deck("Whole");
    for (int slide : slides) {
      deckbuilder::SlideSpec spec;
      spec.title = "Slide " + std::to_string(slide);
      if (slide == 2) {
        spec.withPicture(deckbuilder::PictureSpec::drawn(40, 30, deckbuilder::PictureSpec::Style::Rings))
            .withChart()
            .withNotes("The notes of slide 2.");
      }
      deck.addSlide(spec);
    }
    return deck;
  }

  // Pastes every slide as the join does; returns the numbers of the slides
  // whose paste failed, checking what the failure says.
  std::vector<int> append(const std::string& source, const std::string& target, const std::string& output) {
    auto from = open(source);
    auto to = open(target);
    std::vector<int> failed;
    for (int i = 1; i <= from->slides()->count(); ++i) {
      auto slide = from->slides()->item(i);
      slide->copy();
      try {
        auto pasted = to->slides()->paste(automation::kPasteAtEnd);
        pasted->setDesign(slide->design());
        pasted->setColorScheme(slide->colorScheme());
      } catch (const Failure& failure) {
        failed.push_back(i);
        EXPECT_EQ(failure.number(), ErrorNumber::AutomationUnspecified);
        const std::string named = "slide " + std::to_string(i) + " of " + source;
        EXPECT_NE(failure.description().find(named), std::string::npos) << failure.description();
      }
    }
    to->saveAs(output, automation::ppSaveAsOpenXMLPresentation);
    from->close();
    to->close();
    return failed;
  }
};

// The damaged slide is named and leaves nothing behind: the output holds the
// same parts as the output of a deck that never had it, and no problem.
TEST_P(WholeSlideTest, SlideThatCannotBeCopiedLeavesNothingBehind) {
  auto parts = deckbuilder::readZipBytes(deckOf({1, 2, 3}).bytes());
  std::string zip;
  GetParam().apply(parts, zip);
  if (zip.empty()) zip = deckbuilder::zipParts(parts);
  const std::string damaged = temp_.file("damaged.pptx");
  std::ofstream(damaged, std::ios::binary) << zip;
  const std::string without = temp_.file("without.pptx");
  deckOf({1, 3}).save(without);

  const std::string target = targetDeck();
  const std::string secondTarget = temp_.file("second-target.pptx");
  std::filesystem::copy_file(target, secondTarget);
  const std::string output = temp_.file("joined.pptx");
  const std::string reference = temp_.file("reference.pptx");
  EXPECT_EQ(append(damaged, target, output), std::vector<int>{2});
  EXPECT_TRUE(append(without, secondTarget, reference).empty());

  const testsupport::PackageView joined(output);
  const testsupport::PackageView expected(reference);
  EXPECT_EQ(joined.slides().size(), 3u);
  EXPECT_EQ(joined.partNames(), expected.partNames());
  for (const std::string& problem : testsupport::checkPackage(output)) ADD_FAILURE() << problem;
}

INSTANTIATE_TEST_SUITE_P(
    Damage, WholeSlideTest,
    ::testing::Values(SlideDamage{"NoLayout", removeLayoutRelationship},
                      SlideDamage{"MissingLayout", pointLayoutAtMissingPart},
                      SlideDamage{"UnreadableRelationships", truncateSlideRelationships},
                      SlideDamage{"UnreadableNotesRelationships", truncateNotesRelationships},
                      SlideDamage{"DamagedWorkbookChecksum", damageWorkbookChecksum},
                      SlideDamage{"MisstatedPictureSize", misstatePictureSize}),
    [](const ::testing::TestParamInfo<SlideDamage>& param) { return std::string(param.param.name); });

// A damaged entry that no paste reads is still not passed on when the deck is
// saved whole (as the first file of a join is): the save names the input.
TEST_F(PasteRobustnessTest, DamagedEntryIsNotPassedOnWhenTheDeckIsSaved) {
  deckbuilder::DeckBuilder deck("Damaged");
  deck.addSlide(deckbuilder::SlideSpec());
  std::string zip = deck.bytes();
  damageDirectoryRecord(zip, "docProps/core.xml", 16);
  const std::string source = temp_.file("damaged.pptx");
  std::ofstream(source, std::ios::binary) << zip;
  auto presentation = open(source);
  const std::string output = temp_.file("joined.pptx");
  try {
    presentation->saveAs(output, automation::ppSaveAsOpenXMLPresentation);
    ADD_FAILURE() << "saved";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.number(), ErrorNumber::AutomationUnspecified);
    EXPECT_NE(failure.description().find("the input " + source + " is damaged"), std::string::npos)
        << failure.description();
  }
  EXPECT_FALSE(std::filesystem::exists(output));
}

}  // namespace
}  // namespace deckweld::engine::testing
