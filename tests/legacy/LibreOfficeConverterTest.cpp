// The LibreOffice converter against the real LibreOffice: corpus decks in both
// directions, missing and hung LibreOffice, a LibreOffice the user runs with
// their own profile, awkward file names, and the memory of written packages.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <pugixml.hpp>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/legacy/ChildProcess.h"
#include "engine/legacy/LibreOfficeConverter.h"
#include "engine/legacy/ProgramLookup.h"
#include "platform/Failure.h"
#include "tests/support/ProcessWatch.h"
#include "tests/support/StandInOffice.h"
#include "tests/support/TempFolder.h"
#include "tools/deckbuilder/DeckBuilder.h"

namespace deckweld::engine {
namespace {

namespace fs = std::filesystem;
using deckbuilder::DeckBuilder;
using testsupport::eventually;
using testsupport::processesNaming;
using testsupport::processGone;
using Clock = std::chrono::steady_clock;

// Root of the sample decks, fixed at build time by DECKWELD_CORPUS_DIR; each test whose file is
// absent under it skips rather than fails.
const std::string kCorpus = DECKWELD_CORPUS_DIR;

// Reads the whole file in binary mode, so no byte is translated. A path that cannot be opened
// yields an empty string rather than an error, so a comparison against a missing file sees empty
// content.
std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Truncates and writes the bytes exactly as given. An empty string leaves an empty file, which the
// "empty" unreadable case depends on.
void writeAll(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

// True only when the file begins with the eight-byte signature in the literal. rfind from position
// 0 can only match at the start, so a file that is shorter, empty or missing gives false.
bool isOle2(const std::string& path) {
  return readAll(path).rfind(std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8), 0) == 0;
}

using testsupport::TempFolder;

// The slides of an Open XML package in presentation order, each as the texts
// of its runs joined by spaces. Fails the test when the package is not one.
std::vector<std::string> slideTexts(const std::string& packagePath) {
  // Every zip entry keyed by its name. operator[] on a name that is absent later yields an empty
  // string, so an unparsable or missing part becomes an empty document rather than a crash.
  std::map<std::string, std::string> parts;
  for (auto& part : deckbuilder::readZip(packagePath)) parts[part.name] = std::move(part.bytes);
  std::vector<std::string> slides;
  if (!parts.count("ppt/presentation.xml")) {
    ADD_FAILURE() << packagePath << " has no ppt/presentation.xml";
    return slides;
  }
  pugi::xml_document presentation;
  presentation.load_string(parts["ppt/presentation.xml"].c_str());
  pugi::xml_document rels;
  rels.load_string(parts["ppt/_rels/presentation.xml.rels"].c_str());
  // local-name() ignores namespace prefixes, so decks from DeckBuilder and from LibreOffice both
  // match. The sldId elements come in document order, which is presentation order.
  for (const auto& node : presentation.select_nodes("//*[local-name()='sldIdLst']/*[local-name()='sldId']")) {
    std::string id;
    // The relationship id is taken from any attribute whose name ends in ":id", whatever its
    // prefix (e.g. r:id). If several match, the last one wins; if none does, the id stays empty
    // and no relationship is found.
    for (const auto& attribute : node.node().attributes()) {
      const std::string name = attribute.name();
      if (name.size() > 3 && name.substr(name.size() - 3) == ":id") id = attribute.value();
    }
    const auto rel = rels.select_node(("//*[@Id='" + id + "']").c_str());
    // With no matching relationship the target is empty, so the part "ppt/" is looked up, an empty
    // slide is parsed, and the slide still counts, with empty text.
    const std::string target = rel ? rel.node().attribute("Target").value() : "";
    pugi::xml_document slide;
    slide.load_string(parts["ppt/" + target].c_str());
    // Paragraphs apart by a space; the runs of one paragraph (LibreOffice
    // splits runs where the script changes) joined as they are.
    std::string text;
    // Only paragraphs with no paragraph ancestor are taken, so text under a nested paragraph is
    // collected once, through its outer paragraph.
    for (const auto& paragraph :
         slide.select_nodes("//*[local-name()='p' and not(ancestor::*[local-name()='p'])]")) {
      std::string line;
      // .//t gathers every text element below the paragraph in document order, including those in
      // nested elements.
      for (const auto& run : paragraph.node().select_nodes(".//*[local-name()='t']"))
        line += run.node().text().get();
      // Empty paragraphs add no stray spaces: the paragraphs "Alpha harbour", "" and "Quay one"
      // give "Alpha harbour Quay one".
      if (line.empty()) continue;
      if (!text.empty()) text += ' ';
      text += line;
    }
    slides.push_back(text);
  }
  return slides;
}

// The request pipes (named sockets) the given processes listen on.
std::vector<std::string> pipesOf(const std::vector<pid_t>& pids) {
  // Keeps only the socket names containing OSL_PIPE among all those the given processes hold. The
  // end tests later expect each of these paths to be gone.
  std::vector<std::string> pipes;
  for (const std::string& name : testsupport::socketNamesOf(pids)) {
    if (name.find("OSL_PIPE") != std::string::npos) pipes.push_back(name);
  }
  return pipes;
}

// The titles use Latin, Greek and CJK script, so every round trip also shows that non-ASCII text
// comes through.
DeckBuilder threeSlideDeck() {
  DeckBuilder deck("Harbour");
  deck.addSlide(deckbuilder::SlideSpec().withTitle("Alpha harbour").withBody("Quay one"));
  deck.addSlide(deckbuilder::SlideSpec().withLayout(1).withTitle("Βήτα λιμάνι").withBody("Second quay"));
  deck.addSlide(deckbuilder::SlideSpec().withLayout(1).withTitle("Gamma 港").withBody("Third quay"));
  return deck;
}

// ASSERT_EQ returns from this helper on a wrong count, so the indexed reads below never run on
// fewer than three slides. find is used because a slide's text also holds its body text after the
// title.
void expectHarbourSlides(const std::vector<std::string>& slides) {
  ASSERT_EQ(slides.size(), 3u);
  EXPECT_NE(slides[0].find("Alpha harbour"), std::string::npos) << slides[0];
  EXPECT_NE(slides[0].find("Quay one"), std::string::npos) << slides[0];
  EXPECT_NE(slides[1].find("Βήτα λιμάνι"), std::string::npos) << slides[1];
  EXPECT_NE(slides[2].find("Gamma 港"), std::string::npos) << slides[2];
  EXPECT_NE(slides[2].find("Third quay"), std::string::npos) << slides[2];
}

// --- corpus decks into Open XML ---------------------------------------------

struct CorpusCase {
  // Path relative to kCorpus.
  const char* file;
  // Number of slides the converted package must list in presentation.xml.
  std::size_t slides;
};

class CorpusToOpenXml : public ::testing::TestWithParam<CorpusCase> {};

TEST_P(CorpusToOpenXml, GivesAPackageWithEverySlide) {
  const std::string source = kCorpus + "/" + GetParam().file;
  if (!fs::exists(source)) GTEST_SKIP() << "corpus not present: " << source;
  // Bytes of the source before conversion; compared after it to show the converter never writes to
  // its input.
  const std::string before = readAll(source);
  LibreOfficeConverter converter;
  const std::string package = converter.toOpenXml(source);
  // The package must lie exactly two levels below the converter's private folder: for example,
  // <private>/packages/deck.pptx has <private> as its grandparent.
  EXPECT_EQ(fs::path(package).parent_path().parent_path().string(), converter.privateFolder());
  EXPECT_EQ(slideTexts(package).size(), GetParam().slides);
  EXPECT_EQ(readAll(source), before);
  // LibreOffice worked on a private copy: no lock file beside the source.
  for (const auto& entry : fs::directory_iterator(fs::path(source).parent_path())) {
    EXPECT_EQ(entry.path().filename().string().rfind(".~lock", 0), std::string::npos) << entry.path();
  }
}

// Slide counts per deck. The names contain spaces and dots to check paths as well as content.
INSTANTIATE_TEST_SUITE_P(Decks, CorpusToOpenXml,
                         ::testing::Values(CorpusCase{"ppt/slide_master.ppt", 3},
                                           CorpusCase{"ppt/42520.ppt", 19},
                                           CorpusCase{"ppt/ecdl paris.ppt", 16},
                                           CorpusCase{"ppt/br.com.tvcamboriu.www_pps_Pensar_5b1_5d.ppt", 14},
                                           CorpusCase{"odp/LibreOfficeImpress_odp_1.3.odp", 2}));

// --- inputs LibreOffice cannot read ------------------------------------------

struct BadCase {
  const char* name;
  // An empty string means the input is written from bytes into a temporary input.ppt; otherwise
  // the file is read from the corpus.
  const char* corpusFile;  // empty: made in the test
  std::string bytes;
  // Wording the failure description must contain.
  const char* saying;
};

class UnreadableInput : public ::testing::TestWithParam<BadCase> {};

TEST_P(UnreadableInput, FailsWithWhatLibreOfficeSaidAndTheConverterGoesOn) {
  TempFolder folder{"legacy-test"};
  std::string source;
  // A first character other than NUL means a corpus file is named.
  if (*GetParam().corpusFile) {
    source = kCorpus + "/" + GetParam().corpusFile;
    if (!fs::exists(source)) GTEST_SKIP() << "corpus not present: " << source;
  } else {
    source = folder.file("input.ppt");
    writeAll(source, GetParam().bytes);
  }
  LibreOfficeConverter converter;
  try {
    converter.toOpenXml(source);
    FAIL() << "no failure for " << GetParam().name;
  } catch (const Failure& failure) {
    // Every unreadable case gives the same failure number. The description must contain both the
    // case's wording and the full source path.
    EXPECT_EQ(failure.number(), -2147467259);
    EXPECT_NE(failure.description().find(GetParam().saying), std::string::npos) << failure.description();
    EXPECT_NE(failure.description().find(source), std::string::npos) << failure.description();
  }
  // The same converter still converts a good deck afterwards.
  const std::string pptx = folder.file("good.pptx");
  threeSlideDeck().save(pptx);
  converter.toLegacy(pptx, folder.file("good.ppt"));
  EXPECT_TRUE(isOle2(folder.file("good.ppt")));
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, UnreadableInput,
    ::testing::Values(BadCase{"empty", "", "", "the file is empty"},
                      BadCase{"plain text", "", "These are not slides.\n", "could not be loaded"},
                      BadCase{"cut off zip", "", std::string("PK\x03\x04\x14\x00", 6), "could not be loaded"},
                      BadCase{"encrypted", "bad/Password_Protected-hello.ppt", "", "could not be loaded"},
                      BadCase{"truncated", "bad/basic_test_ppt_file-truncated-7680.ppt", "",
                              "could not be loaded"}),
    [](const ::testing::TestParamInfo<BadCase>& param) {
      // GoogleTest test names allow only letters, digits and underscores, so "cut off zip" becomes
      // cut_off_zip.
      std::string name = param.param.name;
      std::replace(name.begin(), name.end(), ' ', '_');
      return name;
    });

// --- Open XML into 97-2003 and back, in both ways of running LibreOffice ----

class RoundTrip : public ::testing::TestWithParam<bool> {};

TEST_P(RoundTrip, LegacyFileKeepsEverySlideAndItsText) {
  TempFolder folder{"legacy-test"};
  const std::string pptx = folder.file("harbour.pptx");
  threeSlideDeck().save(pptx);
  const std::string target = folder.file("joined.ppt");
  // The target already exists with other content, so toLegacy must replace an existing file.
  // isOle2 below would fail if the old text were still there.
  writeAll(target, "the old output");

  // The parameter chooses between one LibreOffice shared across calls and one started per
  // conversion. Both must give the same result.
  LibreOfficeConverter writer({.sharedInstance = GetParam()});
  writer.toLegacy(pptx, target);
  EXPECT_TRUE(isOle2(target));
  // Nothing but the target appeared beside it (no half-written leftovers).
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder.path())) names.insert(entry.path().filename());
  // Only the source and the target may remain. Any temporary file written beside the target and
  // left there would show up as a third name.
  EXPECT_EQ(names, (std::set<std::string>{"harbour.pptx", "joined.ppt"}));
  struct stat st {};
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  // Group read permission must be set, as it is for files created under a usual umask. Temporaries
  // made with mkstemp are owner-only (0600), so a temporary that was renamed into place would fail
  // this check.
  EXPECT_NE(st.st_mode & S_IRGRP, 0u) << "written with the usual permissions, not a private temporary's";

  // A second converter knows nothing of the package: the file itself is read.
  LibreOfficeConverter reader({.sharedInstance = GetParam()});
  // Reading back must give the three slides with their mixed-script titles, in order.
  expectHarbourSlides(slideTexts(reader.toOpenXml(target)));
}

INSTANTIATE_TEST_SUITE_P(Modes, RoundTrip, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& param) {
                           return param.param ? "SharedInstance" : "InstancePerConversion";
                         });

// --- the memory of packages --------------------------------------------------

TEST(PackageMemory, ReopeningTheWrittenFileGivesBackItsPackageEvenAfterShutdown) {
  TempFolder folder{"legacy-test"};
  const std::string pptx = folder.file("harbour.pptx");
  threeSlideDeck().save(pptx);
  const std::string target = folder.file("joined.ppt");
  // A keep time of zero makes shutdown end LibreOffice at once. That lets the test below show that
  // the memory of packages outlives both the instance and the private folder.
  LibreOfficeConverter converter({.keepAfterShutdown = std::chrono::milliseconds(0)});
  converter.toLegacy(pptx, target);
  // LibreOffice starts counted after the write. No reopening of the written file may raise it.
  const int starts = converter.officeStarts();

  const std::string first = converter.toOpenXml(target);
  // Reopening the file this converter wrote returns the very package it was written from, byte for
  // byte, with no LibreOffice run.
  EXPECT_TRUE(readAll(first) == readAll(pptx)) << "the package written from, byte for byte";
  EXPECT_EQ(converter.officeStarts(), starts);

  const std::string privateFolder = converter.privateFolder();
  converter.shutdown();
  // shutdown removes the private folder. The package must still come back identical afterwards,
  // again without a start.
  EXPECT_FALSE(fs::exists(privateFolder));
  const std::string second = converter.toOpenXml(target);
  EXPECT_TRUE(readAll(second) == readAll(pptx));
  EXPECT_EQ(converter.officeStarts(), starts);

  // A file this converter did not write is converted, and that conversion
  // is remembered too.
  const std::string otherPptx = folder.file("other.pptx");
  DeckBuilder otherDeck = threeSlideDeck();
  otherDeck.addSlide(deckbuilder::SlideSpec().withTitle("Delta"));
  otherDeck.save(otherPptx);
  const std::string other = folder.file("other.ppt");
  // other.ppt is written by a separate converter, so `converter` has no memory of it and must run
  // LibreOffice, raising starts by exactly one.
  LibreOfficeConverter({.sharedInstance = false}).toLegacy(otherPptx, other);
  const std::string converted = converter.toOpenXml(other);
  EXPECT_FALSE(readAll(converted) == readAll(pptx)) << "LibreOffice never writes our bytes back";
  EXPECT_EQ(converter.officeStarts(), starts + 1);
  const auto slides = slideTexts(converted);
  ASSERT_EQ(slides.size(), 4u);
  EXPECT_NE(slides[3].find("Delta"), std::string::npos) << slides[3];
  // A second toOpenXml of other.ppt returns the same bytes as the first with no further start, so
  // conversions of files written elsewhere are remembered as well.
  EXPECT_TRUE(readAll(converter.toOpenXml(other)) == readAll(converted));
  EXPECT_EQ(converter.officeStarts(), starts + 1);
}

// --- the private folder and the instance end with the converter -------------

enum class End { Shutdown, Destructor, DestructorWhileKept, JoinEnd, Abandon };

struct EndCase {
  const char* name;
  End end;
};

class ConverterEnd : public ::testing::TestWithParam<EndCase> {};

// Each case ends the converter a different way. After the inner block closes, so that the
// destructor has run, neither the private folder nor any LibreOffice naming it nor its request
// pipe may remain.
TEST_P(ConverterEnd, LeavesNoFolderAndNoLibreOfficeBehind) {
  TempFolder folder{"legacy-test"};
  const std::string pptx = folder.file("harbour.pptx");
  threeSlideDeck().save(pptx);
  std::string privateFolder;
  std::vector<std::string> pipes;
  {
    LibreOfficeOptions options;
    if (GetParam().end == End::Shutdown) options.keepAfterShutdown = std::chrono::milliseconds(0);
    // A ten-minute keep means shutdown alone leaves the instance running. Only the destructor at
    // the closing brace can end it here.
    if (GetParam().end == End::DestructorWhileKept) options.keepAfterShutdown = std::chrono::minutes(10);
    LibreOfficeConverter converter(options);
    // Every case except Shutdown converts inside a join. The Shutdown case relies on a zero keep
    // time instead.
    if (GetParam().end != End::Shutdown) converter.beginJoin();
    converter.toLegacy(pptx, folder.file("out.ppt"));
    privateFolder = converter.privateFolder();
    ASSERT_FALSE(privateFolder.empty());
    // processesNaming finds LibreOffice processes by the private folder in their command lines, so
    // the shared instance can be seen running between calls.
    EXPECT_FALSE(processesNaming(privateFolder).empty()) << "the shared instance runs between calls";
    pipes = pipesOf(processesNaming(privateFolder));
    EXPECT_FALSE(pipes.empty());
    // Shutdown must remove the folder and the processes at once. A later call must then work
    // again, which needs a fresh private folder and instance.
    if (GetParam().end == End::Shutdown) {
      converter.shutdown();
      EXPECT_FALSE(fs::exists(privateFolder));
      EXPECT_TRUE(processesNaming(privateFolder).empty());
      // Usable again afterwards.
      converter.toLegacy(pptx, folder.file("again.ppt"));
      EXPECT_TRUE(isOle2(folder.file("again.ppt")));
      // The new private folder replaces the old one, so the checks after the block apply to the
      // folder that the destructor must clean up.
      privateFolder = converter.privateFolder();
    }
    if (GetParam().end == End::DestructorWhileKept) {
      converter.shutdown();
      // With the ten-minute keep, shutdown leaves LibreOffice alive; the checks after the block
      // show that the destructor ends it anyway.
      EXPECT_FALSE(processesNaming(privateFolder).empty());
    }
    if (GetParam().end == End::JoinEnd) {
      converter.shutdown();
      // Within a join, shutdown followed by endJoin must remove everything before the converter is
      // destroyed.
      converter.endJoin();
      EXPECT_FALSE(fs::exists(privateFolder));
      EXPECT_TRUE(processesNaming(privateFolder).empty());
    }
    if (GetParam().end == End::Abandon) {
      // As the program does when it ends at once: killed, no orderly end.
      converter.abandon();
      EXPECT_FALSE(fs::exists(privateFolder));
      // A killed process disappears from the process list only after some delay, so this check
      // polls instead of testing once.
      EXPECT_TRUE(eventually([&] { return processesNaming(privateFolder).empty(); }));
      pipes.clear();  // a killed LibreOffice's request pipe is not looked for
    }
  }
  // Reached after the converter's destructor has run, for every way of ending.
  EXPECT_FALSE(fs::exists(privateFolder));
  EXPECT_TRUE(processesNaming(privateFolder).empty());
  for (const auto& pipe : pipes) EXPECT_FALSE(fs::exists(pipe)) << "request pipe left behind";
}

INSTANTIATE_TEST_SUITE_P(
    Ways, ConverterEnd,
    ::testing::Values(EndCase{"Shutdown", End::Shutdown}, EndCase{"Destructor", End::Destructor},
                      EndCase{"DestructorWhileKept", End::DestructorWhileKept},
                      EndCase{"JoinEnd", End::JoinEnd}, EndCase{"Abandon", End::Abandon}),
    [](const ::testing::TestParamInfo<EndCase>& param) { return std::string(param.param.name); });

// The join quits the engine after every file: the shared instance serves the
// next file when it follows soon, and ends by itself when none does.
TEST(KeptInstance, ServesTheNextEngineInstanceAndEndsWhenIdle) {
  TempFolder folder{"legacy-test"};
  const std::string pptx = folder.file("harbour.pptx");
  threeSlideDeck().save(pptx);
  // A three-second keep lets the shutdown after one file leave the instance running long enough to
  // serve the next call.
  LibreOfficeConverter converter({.keepAfterShutdown = std::chrono::seconds(3)});
  converter.beginJoin();
  converter.toLegacy(pptx, folder.file("first.ppt"));
  // The path is taken before shutdown because the private folder may change after it.
  const std::string packages = converter.privateFolder() + "/packages";
  converter.toOpenXml(folder.file("first.ppt"));
  converter.shutdown();
  // std::filesystem::is_empty throws if the path no longer exists, so this requires the packages
  // folder to survive shutdown while its contents are removed.
  EXPECT_TRUE(fs::is_empty(packages)) << "packages handed out go at shutdown";
  converter.toLegacy(pptx, folder.file("second.ppt"));
  EXPECT_TRUE(isOle2(folder.file("second.ppt")));
  // The second file was served by the kept instance, so LibreOffice has still been started only
  // once.
  EXPECT_EQ(converter.officeStarts(), 1);

  const std::string privateFolder = converter.privateFolder();
  converter.shutdown();
  // With no further call, the instance must end on its own after the three-second keep. The
  // 30-second limit leaves room for LibreOffice to quit and the folder to be removed.
  EXPECT_TRUE(eventually([&] { return !fs::exists(privateFolder) && processesNaming(privateFolder).empty(); },
                         std::chrono::seconds(30)));
  converter.toLegacy(pptx, folder.file("third.ppt"));
  EXPECT_TRUE(isOle2(folder.file("third.ppt")));
  // The third file finds no instance and starts a second one.
  EXPECT_EQ(converter.officeStarts(), 2);
}

// --- awkward names -------------------------------------------------------------

class AwkwardNames : public ::testing::TestWithParam<const char*> {};

TEST_P(AwkwardNames, ReachLibreOfficeIntact) {
  TempFolder folder{"legacy-test"};
  // The folder name holds spaces, an umlaut and CJK characters, so the whole path, not just the
  // file name, must reach LibreOffice intact.
  const std::string subfolder = folder.file("Vorträge und Folien 東京");
  fs::create_directories(subfolder);
  const std::string pptx = subfolder + "/" + GetParam() + ".pptx";
  threeSlideDeck().save(pptx);
  const std::string target = subfolder + "/" + GetParam() + ".ppt";
  LibreOfficeConverter writer;
  writer.toLegacy(pptx, target);
  ASSERT_TRUE(isOle2(target));
  // The same bytes under a .pps name, read by a converter that has not seen them.
  const std::string slideShow = subfolder + "/" + GetParam() + ".pps";
  // The same bytes under a .pps name. reader is a fresh converter, so it cannot return a
  // remembered package and must convert the file.
  fs::copy_file(target, slideShow);
  LibreOfficeConverter reader;
  expectHarbourSlides(slideTexts(reader.toOpenXml(slideShow)));
}

// Names with spaces, non-Latin script, quotes, $(...), & and a leading dash: a shell would expand
// or split them, and a program could read a leading dash as an option.
INSTANTIATE_TEST_SUITE_P(Names, AwkwardNames,
                         ::testing::Values("deck with spaces", "Präsentation ΑΒΓ 東京",
                                           "it's \"odd\" $(name) & -x", "-leading dash"));

// --- LibreOffice missing -------------------------------------------------------

struct MissingCase {
  const char* name;
  const char* program;  // empty: "soffice" on a PATH without it
};

// SetUp points PATH at an empty temporary folder so no soffice can be found by name. TearDown puts
// the saved PATH back for later tests.
class MissingLibreOffice : public ::testing::TestWithParam<MissingCase> {
 protected:
  void SetUp() override {
    const char* path = std::getenv("PATH");
    savedPath_ = path ? path : "";
    setenv("PATH", folder_.path().c_str(), 1);
  }
  void TearDown() override { setenv("PATH", savedPath_.c_str(), 1); }

  // Constructed with the fixture, before SetUp, so its path exists when PATH is pointed at it.
  TempFolder folder_{"legacy-test"};
  std::string savedPath_;
};

TEST_P(MissingLibreOffice, OpeningSaysLibreOfficeIsNeeded) {
  const std::string source = folder_.file("old deck.ppt");
  // Eight signature bytes followed by 504 zero bytes, 512 bytes in all. The converter has to seek
  // LibreOffice before anything else can fail.
  writeAll(source, std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(504, '\0'));
  LibreOfficeOptions options;
  // Without a program the converter looks up soffice on the emptied PATH. With one, it is given a
  // path that does not exist.
  if (*GetParam().program) options.program = GetParam().program;
  LibreOfficeConverter converter(options);
  try {
    converter.toOpenXml(source);
    FAIL() << "opened without LibreOffice";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.number(), -2147467259);
    // The description quotes the source path, including its space, inside double quotes.
    EXPECT_NE(failure.description().find("LibreOffice is needed to open \"" + source + "\""),
              std::string::npos)
        << failure.description();
    EXPECT_NE(failure.description().find("not installed"), std::string::npos) << failure.description();
  }
}

TEST_P(MissingLibreOffice, SavingFailsWithTheUnspecifiedErrorAndWritesNothing) {
  const std::string pptx = folder_.file("deck.pptx");
  threeSlideDeck().save(pptx);
  const std::string target = folder_.file("joined.ppt");
  LibreOfficeOptions options;
  if (*GetParam().program) options.program = GetParam().program;
  LibreOfficeConverter converter(options);
  try {
    converter.toLegacy(pptx, target);
    FAIL() << "saved without LibreOffice";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.number(), -2147467259);
    EXPECT_NE(failure.description().find("LibreOffice is needed to save"), std::string::npos)
        << failure.description();
    // The description names the program that was tried, or says "on the PATH" when the program was
    // searched for by name.
    EXPECT_NE(failure.description().find(*GetParam().program ? GetParam().program : "on the PATH"),
              std::string::npos)
        << failure.description();
  }
  // A failed save must not leave even an empty target.
  EXPECT_FALSE(fs::exists(target));
}

INSTANTIATE_TEST_SUITE_P(Ways, MissingLibreOffice,
                         ::testing::Values(MissingCase{"NotOnPath", ""},
                                           MissingCase{"BogusPath", "/nonexistent/libreoffice/soffice"}),
                         [](const ::testing::TestParamInfo<MissingCase>& param) {
                           return std::string(param.param.name);
                         });

// --- a LibreOffice that hangs ---------------------------------------------------

class HungLibreOffice : public ::testing::TestWithParam<bool> {};

TEST_P(HungLibreOffice, IsEndedAtTheTimeLimitWithEverythingItStarted) {
  TempFolder folder{"legacy-test"};
  // The empty second argument gives the script no answer deck, so here it can only hang.
  testsupport::StandInOffice office(folder.file("office"), "");
  // The shared instance hangs at its start, a conversion of its own at once.
  office.setBehaviour(testsupport::OfficeBehaviour::Hangs, true);
  const std::string fake = office.program();
  const std::string pptx = folder.file("deck.pptx");
  threeSlideDeck().save(pptx);
  const std::string target = folder.file("joined.ppt");

  LibreOfficeConverter converter(
      {.program = fake, .timeLimit = std::chrono::milliseconds(1500), .sharedInstance = GetParam()});
  const auto started = Clock::now();
  try {
    converter.toLegacy(pptx, target);
    FAIL() << "the hung conversion returned";
  } catch (const Failure& failure) {
    EXPECT_EQ(failure.number(), -2147467259);
    EXPECT_NE(failure.description().find("did not finish"), std::string::npos) << failure.description();
    EXPECT_NE(failure.description().find("1.5 seconds"), std::string::npos) << failure.description();
    // Text the hanging script prints, which the description must carry through from its output.
    EXPECT_NE(failure.description().find("fake office waiting"), std::string::npos) << failure.description();
  }
  // The script's sleeper would run 600 s, so ending within 60 s shows the converter stopped at its
  // time limit.
  EXPECT_LT(Clock::now() - started, std::chrono::seconds(60)) << "the sleeper would have taken 600 s";
  EXPECT_FALSE(fs::exists(target));
  const pid_t sleeper = office.sleeper();
  ASSERT_GT(sleeper, 0);
  // The sleeper is a process started by the script, not the script itself. Its ending shows the
  // converter ends the whole group it started, not just the program it ran.
  EXPECT_TRUE(eventually([&] { return processGone(sleeper); })) << "the sleeper it started still runs";
}

INSTANTIATE_TEST_SUITE_P(Modes, HungLibreOffice, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& param) {
                           return param.param ? "SharedInstance" : "InstancePerConversion";
                         });

// --- the user's own LibreOffice ------------------------------------------------

std::map<std::string, std::uintmax_t> folderSnapshot(const std::string& folder) {
  // Maps each path under the folder to its size, with 0 for anything that is not a regular file.
  // Only sizes are compared, so content changed at the same size goes unseen.
  std::map<std::string, std::uintmax_t> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    files[entry.path().string()] = entry.is_regular_file() ? entry.file_size() : 0;
  }
  return files;
}

TEST(UsersLibreOffice, IsNeitherUsedNorDisturbed) {
  // An empty result means soffice is not on PATH, and then the test skips.
  const std::string soffice = engine::findProgramOnPath(engine::kLibreOfficeProgram);
  if (soffice.empty()) GTEST_SKIP() << "LibreOffice is not installed";
  TempFolder user{"legacy-test"};
  const std::string profile = user.file("profile");
  const std::string document = user.file("my talk.fodp");
  // A minimal flat presentation with one empty page, enough for the user's LibreOffice to open and
  // hold a document.
  writeAll(
      document,
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\""
      " xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\""
      " office:version=\"1.3\" office:mimetype=\"application/vnd.oasis.opendocument.presentation\">"
      "<office:body><office:presentation><draw:page draw:name=\"p1\"/></office:presentation></office:body>"
      "</office:document>\n");
  const std::string log = user.file("user-office.log");
  // The user's LibreOffice runs with its own profile folder, given by -env:UserInstallation, and
  // logs to a file that failure messages print.
  ChildProcess usersOffice = ChildProcess::start(
      soffice, {soffice, "-env:UserInstallation=file://" + profile, "--headless", "--norestore", document},
      log);
  // LibreOffice writes ".~lock.<name>#" beside a document it has opened, so this file appearing
  // shows that the user's instance is up with the document loaded.
  ASSERT_TRUE(
      eventually([&] { return fs::exists(user.file(".~lock.my talk.fodp#")); }, std::chrono::seconds(60)))
      << readAll(log);
  // The user's LibreOffice writes its settings a while after it starts; wait
  // until its profile has settled before taking the picture.
  auto before = folderSnapshot(profile);
  // Each round waits 3 s and takes a new snapshot; two equal snapshots in a row count as settled.
  // before is replaced every round, so it ends as the settled picture, and after 90 s the
  // assertion fails.
  ASSERT_TRUE(eventually(
      [&] {
        std::this_thread::sleep_for(std::chrono::seconds(3));
        auto now = folderSnapshot(profile);
        const bool settled = now == before;
        before = std::move(now);
        return settled;
      },
      std::chrono::seconds(90)));

  TempFolder work{"legacy-test"};
  const std::string pptx = work.file("deck.pptx");
  threeSlideDeck().save(pptx);
  {
    // Both converters live only in this block, so their instances have ended before the profile is
    // compared.
    LibreOfficeConverter converter;
    converter.toLegacy(pptx, work.file("joined.ppt"));
    expectHarbourSlides(slideTexts(LibreOfficeConverter().toOpenXml(work.file("joined.ppt"))));
  }
  EXPECT_TRUE(isOle2(work.file("joined.ppt")));
  EXPECT_TRUE(usersOffice.running()) << readAll(log);
  // The user's log must never mention a conversion, which shows the converters started their own
  // LibreOffice rather than passing work to the running one.
  EXPECT_EQ(readAll(log).find("convert"), std::string::npos) << "the user's LibreOffice did our work";
  const auto after = folderSnapshot(profile);
  // Every file from before must still exist at the same size, and the loop after this one reports
  // any file that was added.
  for (const auto& [file, size] : before) {
    const auto it = after.find(file);
    if (it == after.end()) {
      ADD_FAILURE() << "removed from the user's profile: " << file;
    } else if (it->second != size) {
      ADD_FAILURE() << "changed in the user's profile: " << file << " " << size << " -> " << it->second;
    }
  }
  for (const auto& [file, size] : after) {
    if (!before.count(file)) ADD_FAILURE() << "added to the user's profile: " << file;
  }
  // Ends the user's LibreOffice and everything it started, allowing five seconds.
  usersOffice.endGroup(std::chrono::seconds(5));
}

}  // namespace
}  // namespace deckweld::engine
