// deckweld-join --report run as a script runs it: the report is read back
// with a JSON parser of its own (Qt's) and checked against what the join did,
// for a clean join, damaged files, a fitted deck, a file read through the real
// LibreOffice and a join stopped midway.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "tests/join/JoinCommand.h"
#include "tests/support/LibreOfficeRender.h"
#include "tests/support/ProcessWatch.h"
#include "tools/deckbuilder/DeckBuilder.h"

namespace deckweld {
namespace {

namespace fs = std::filesystem;

constexpr std::chrono::seconds kPatience{300};
const std::string kOle2Magic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
const std::string kWithLibreOffice = "/usr/local/bin:/usr/bin:/bin";

using testsupport::readAll;

class JoinReport : public testsupport::JoinCommandTest {
 protected:
  std::string deck(const std::string& fileName, int slides,
                   deckbuilder::SlideSize size = deckbuilder::SlideSize::widescreen(),
                   deckbuilder::DeckKind kind = deckbuilder::DeckKind::Presentation) {
    deckbuilder::DeckBuilder builder(fs::path(fileName).stem().string());
    builder.setSlideSize(size);
    builder.setKind(kind);
    for (int i = 0; i < slides; ++i) builder.addSlide({});
    const std::string path = (folder / fileName).string();
    builder.save(path);
    return path;
  }
  std::string reportPath() const { return reportAt.empty() ? (folder / "report.json").string() : reportAt; }

  // Starts deckweld-join with --report and --out given, with only `path` to
  // find programs on.
  pid_t start(const std::vector<std::string>& files, const std::string& path,
              std::vector<std::string> extraEnvironment = {}) {
    std::vector<std::string> arguments = {"--report", reportPath(), "--out", (folder / "out").string()};
    arguments.insert(arguments.end(), files.begin(), files.end());
    extraEnvironment.push_back("HOME=" + folder.string());
    started_ = testsupport::startJoin(arguments, path, {}, extraEnvironment);
    finished_.reset();
    return started_.pid;
  }
  // What the join printed, so far or in all.
  std::string errors() const { return finished_ ? finished_->errors : testsupport::errorsSoFar(started_); }
  int finish(pid_t pid) {
    if (pid != started_.pid) return -1;
    finished_ = testsupport::finishJoin(started_);
    return finished_->status;
  }
  int join(const std::vector<std::string>& files, const std::string& path) {
    return finish(start(files, path));
  }

  // The report, parsed: a failure of the test when it is not valid JSON, or
  // when its temporary file was left beside it.
  QJsonObject report() const {
    const std::string text = readAll(reportPath());
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << "\n" << text;
    EXPECT_TRUE(document.isObject()) << text;
    for (const auto& entry : fs::directory_iterator(folder)) {
      EXPECT_EQ(entry.path().filename().string().find("report.json."), std::string::npos)
          << "left beside the report: " << entry.path();
    }
    return document.object();
  }
  static QJsonObject input(const QJsonObject& report, int index) {
    return report["inputs"].toArray().at(index).toObject();
  }
  static std::string text(const QJsonValue& value) { return value.toString().toStdString(); }

  // What every report says of every input reached: a known slide size, a
  // time taken, and slide counts that add up.
  static void expectConsistent(const QJsonObject& report) {
    int slides = 0;
    for (const auto& value : report["inputs"].toArray()) {
      const QJsonObject entry = value.toObject();
      if (!entry["reached"].toBool()) continue;
      EXPECT_GE(entry["seconds"].toDouble(-1), 0.0);
      slides += entry["slidesJoined"].toInt(-1);
      if (entry["sourceSlides"].isDouble()) {
        EXPECT_EQ(entry["slidesJoined"].toInt() + entry["slidesLeftOut"].toInt() +
                      entry["slidesNotSelected"].toInt(),
                  entry["sourceSlides"].toInt());
      }
      EXPECT_EQ(entry["joinedWhole"].toBool(), entry["reason"].isNull());
    }
    if (report["output"]["written"].toBool()) {
      EXPECT_EQ(report["output"]["slides"].toInt(), slides);
    }
  }

  std::string reportAt;  // where the report goes when not report.json
  testsupport::StartedJoin started_;
  std::optional<testsupport::JoinRun> finished_;
};

// Names a script may hold: quotes, a backslash, a control character and a
// byte that is not UTF-8 all come out as valid JSON, the rest as given.
TEST_F(JoinReport, ACleanJoinSaysEveryFileIsWholeAndEveryNameSurvives) {
  const std::string plain = deck("Alpha.pptx", 2);
  const std::string odd = deck("say \"hi\" \\ back\ttab \xE9t\xE9.pptx", 3);
  const int status = join({plain, odd}, noOffice());
  ASSERT_EQ(status, 0) << errors();
  const QJsonObject r = report();
  expectConsistent(r);
  EXPECT_EQ(r["exitStatus"].toInt(-1), 0);
  EXPECT_FALSE(r["stopped"].toBool(true));
  EXPECT_EQ(r["files"].toInt(), 2);
  EXPECT_EQ(r["filesJoinedWhole"].toInt(), 2);
  EXPECT_EQ(text(r["output"]["path"]), (folder / "out" / "joined.ppt").string());
  EXPECT_EQ(text(r["output"]["format"]), "Open XML presentation");
  EXPECT_TRUE(r["output"]["written"].toBool());
  EXPECT_EQ(r["output"]["slides"].toInt(), 5);
  ASSERT_EQ(r["inputs"].toArray().size(), 2);
  EXPECT_EQ(text(input(r, 0)["path"]), plain);
  // The bytes that are not UTF-8 (the two 0xE9) read as the characters of
  // the same number; everything else is exactly the name given.
  EXPECT_EQ(input(r, 1)["path"].toString(),
            QString::fromLatin1(odd.data(), static_cast<qsizetype>(odd.size())));
  for (int i = 0; i < 2; ++i) {
    const QJsonObject entry = input(r, i);
    EXPECT_TRUE(entry["joinedWhole"].toBool());
    EXPECT_EQ(entry["slidesLeftOut"].toInt(-1), 0);
    EXPECT_TRUE(entry["scale"].isNull());
    EXPECT_FALSE(entry["throughLibreOffice"].toBool(true));
    EXPECT_TRUE(entry["notCarriedOver"].toArray().isEmpty());
    EXPECT_EQ(entry["slideSize"]["widthEmu"].toInteger(), 12192000);
  }
  EXPECT_EQ(input(r, 1)["slidesJoined"].toInt(), 3);
}

// Slides a selection did not choose are no shortfall: the file is whole, its
// own slide count is sourceSlides and the rest are counted as not selected,
// first in the list and later.
TEST_F(JoinReport, SlidesNotSelectedAreNamedAsSuchAndNotAsLeftOut) {
  const std::string eight = deck("Eight.pptx", 8);
  const int status = join({eight + "@1-3,8", deck("Alpha.pptx", 2), eight + "@-2"}, noOffice());
  ASSERT_EQ(status, 0) << errors();
  const QJsonObject r = report();
  expectConsistent(r);
  EXPECT_EQ(r["filesJoinedWhole"].toInt(), 3);
  EXPECT_EQ(r["output"]["slides"].toInt(), 8);
  struct Expected {
    int index;
    int joined;
  };
  for (const Expected& e : {Expected{0, 4}, Expected{2, 2}}) {
    const QJsonObject entry = input(r, e.index);
    EXPECT_TRUE(entry["joinedWhole"].toBool()) << e.index;
    EXPECT_EQ(entry["sourceSlides"].toInt(), 8) << e.index;
    EXPECT_EQ(entry["slidesJoined"].toInt(), e.joined) << e.index;
    EXPECT_EQ(entry["slidesLeftOut"].toInt(-1), 0) << e.index;
    EXPECT_EQ(entry["slidesNotSelected"].toInt(-1), 8 - e.joined) << e.index;
    EXPECT_TRUE(entry["reason"].isNull()) << e.index;
  }
  EXPECT_EQ(input(r, 1)["slidesNotSelected"].toInt(-1), 0);
}

// A file that is no presentation is left out whole, a deck with one broken
// slide loses that slide alone; each says why, and the status is 3.
TEST_F(JoinReport, DamagedFilesAreLeftOutWithTheirReasons) {
  const std::string damaged = damagedDeck("Damaged", 3, 2, "damaged.pptx");
  const std::string garbage = (folder / "garbage.pptx").string();
  std::ofstream(garbage) << "not a presentation";

  const int status = join({deck("Alpha.pptx", 2), damaged, garbage}, noOffice());
  ASSERT_EQ(status, 3) << errors();
  const QJsonObject r = report();
  expectConsistent(r);
  EXPECT_EQ(r["exitStatus"].toInt(), 3);
  EXPECT_EQ(r["filesJoinedWhole"].toInt(), 1);
  EXPECT_EQ(r["output"]["slides"].toInt(), 4);

  const QJsonObject slideLost = input(r, 1);
  EXPECT_FALSE(slideLost["joinedWhole"].toBool(true));
  EXPECT_EQ(slideLost["sourceSlides"].toInt(), 3);
  EXPECT_EQ(slideLost["slidesJoined"].toInt(), 2);
  EXPECT_EQ(slideLost["slidesLeftOut"].toInt(), 1);
  ASSERT_FALSE(slideLost["reports"].toArray().isEmpty());
  EXPECT_NE(text(slideLost["reports"].toArray().at(0)).find("slide"), std::string::npos);
  EXPECT_NE(text(slideLost["reason"]).find("only 2 of its 3 slides"), std::string::npos);

  const QJsonObject fileLost = input(r, 2);
  EXPECT_EQ(text(fileLost["path"]), garbage);
  EXPECT_FALSE(fileLost["joinedWhole"].toBool(true));
  EXPECT_EQ(fileLost["slidesJoined"].toInt(-1), 0);
  EXPECT_NE(text(fileLost["reason"]).find("not a presentation"), std::string::npos)
      << text(fileLost["reason"]);
}

// A widescreen deck joined into a 4:3 output is fitted by 3/4 (the narrower
// ratio); a macro-enabled deck loses its macro project, and a deck that
// embeds fonts names those it uses without embedding them.
TEST_F(JoinReport, AFittedDeckGivesBothSizesAndItsFactorAndWhatIsNotCarriedOverIsNamed) {
  const std::string standard = deck("Standard.pptx", 1, deckbuilder::SlideSize::standard());
  const std::string wide = deck("Wide.pptx", 2, deckbuilder::SlideSize::widescreen());
  const std::string macros =
      deck("Macros.pptm", 1, deckbuilder::SlideSize::standard(), deckbuilder::DeckKind::MacroPresentation);
  // A deck that embeds one font, its theme naming two others (Calibri and
  // Calibri Light): those two are drawn in whatever the reader has.
  deckbuilder::DeckBuilder embedding("Embedding");
  embedding.setSlideSize(deckbuilder::SlideSize::standard());
  embedding.addSlide({});
  embedding.embedFont({"Deckweld Sans", {{"regular", "not a real face"}}});
  const std::string fonts = (folder / "Embedding.pptx").string();
  embedding.save(fonts);
  const int status = join({standard, wide, macros, fonts}, noOffice());
  ASSERT_EQ(status, 0) << errors();
  const QJsonObject r = report();
  expectConsistent(r);
  EXPECT_TRUE(input(r, 0)["scale"].isNull()) << "the first file gives the output its size";
  const QJsonObject scale = input(r, 1)["scale"].toObject();
  EXPECT_DOUBLE_EQ(scale["factor"].toDouble(), 0.75);
  EXPECT_EQ(scale["from"]["widthEmu"].toInteger(), 12192000);
  EXPECT_EQ(scale["from"]["heightEmu"].toInteger(), 6858000);
  EXPECT_EQ(scale["to"]["widthEmu"].toInteger(), 9144000);
  EXPECT_EQ(scale["to"]["heightEmu"].toInteger(), 6858000);
  EXPECT_TRUE(input(r, 1)["joinedWhole"].toBool());
  EXPECT_TRUE(input(r, 2)["scale"].isNull());
  const QJsonArray lost = input(r, 2)["notCarriedOver"].toArray();
  ASSERT_EQ(lost.size(), 1);
  EXPECT_EQ(text(lost.at(0)).rfind("macros", 0), 0u) << text(lost.at(0));
  EXPECT_TRUE(input(r, 1)["notCarriedOver"].toArray().isEmpty());
  EXPECT_EQ(input(r, 3)["notCarriedOver"].toArray(),
            (QJsonArray{"font Calibri (not embedded)", "font Calibri Light (not embedded)"}));
}

// An OpenDocument deck made from one of ours by the real LibreOffice is read
// through it, and only that file says so; with --ppt97 the output is named a
// 97-2003 file.
TEST_F(JoinReport, AnOpenDocumentFileSaysItWentThroughLibreOfficeAndTheOutputIs97) {
  if (!testsupport::haveLibreOffice()) GTEST_SKIP() << "LibreOffice is not installed";
  const std::string source = deck("Legacy.pptx", 2);
  ASSERT_TRUE(testsupport::convertWithLibreOffice({source}, "odp", folder / "converted"));
  const std::string odp = (folder / "converted" / "Legacy.odp").string();
  ASSERT_TRUE(fs::exists(odp));
  const int status = join({"--ppt97", deck("Alpha.pptx", 1), odp}, kWithLibreOffice);
  ASSERT_EQ(status, 0) << errors();
  const QJsonObject r = report();
  expectConsistent(r);
  EXPECT_EQ(text(r["output"]["format"]), "PowerPoint 97-2003");
  EXPECT_EQ(readAll(folder / "out" / "joined.ppt").substr(0, kOle2Magic.size()), kOle2Magic);
  EXPECT_FALSE(input(r, 0)["throughLibreOffice"].toBool(true));
  EXPECT_TRUE(input(r, 1)["throughLibreOffice"].toBool());
  EXPECT_TRUE(input(r, 1)["joinedWhole"].toBool());
  EXPECT_EQ(input(r, 1)["slidesJoined"].toInt(), 2);
}

// SIGINT while the third file is being converted (by a stand-in of
// LibreOffice that waits for the test): the report is written at the stop,
// says so, and lists the files never reached.
TEST_F(JoinReport, AStoppedJoinIsReportedWithTheFilesNeverReached) {
  const fs::path go = folder / "go";
  const std::string answer = deck("Answer.pptx", 1);
  const std::string office = testsupport::waitingOffice(folder, go, answer);
  const fs::path middle = folder / "middle.ppt";
  std::ofstream(middle, std::ios::binary) << testsupport::legacyFileHead();
  const std::vector<std::string> later = {deck("Later1.pptx", 1), deck("Later2.pptx", 1)};
  const pid_t pid =
      start({deck("First.pptx", 1), deck("Second.pptx", 2), middle.string(), later[0], later[1]}, office,
            {"TMPDIR=" + folder.string()});
  ASSERT_GT(pid, 0);
  const bool underWay = testsupport::eventually(
      [&] { return errors().find("Processing: middle.ppt\n") != std::string::npos; }, kPatience);
  ::kill(pid, SIGINT);
  const bool stopping = testsupport::eventually(
      [&] { return errors().find("Stopping after") != std::string::npos; }, kPatience);
  std::ofstream(go).flush();
  const int status = finish(pid);
  ASSERT_TRUE(underWay && stopping) << errors();
  ASSERT_EQ(status, 4) << errors();
  const QJsonObject r = report();
  expectConsistent(r);
  EXPECT_TRUE(r["stopped"].toBool());
  EXPECT_EQ(r["exitStatus"].toInt(), 4);
  EXPECT_EQ(r["files"].toInt(), 5);
  EXPECT_EQ(r["output"]["slides"].toInt(), 4);
  ASSERT_EQ(r["inputs"].toArray().size(), 5);
  EXPECT_TRUE(input(r, 2)["reached"].toBool());
  EXPECT_TRUE(input(r, 2)["throughLibreOffice"].toBool());
  for (int i = 3; i < 5; ++i) {
    EXPECT_EQ(text(input(r, i)["path"]), later[static_cast<std::size_t>(i - 3)]);
    EXPECT_FALSE(input(r, i)["reached"].toBool(true));
    EXPECT_FALSE(input(r, i)["joinedWhole"].toBool(true));
    EXPECT_FALSE(input(r, i)["reason"].toString().isEmpty());
  }
}

// A join that writes nothing still writes its report, and the report keeps
// the folder as it was otherwise.
TEST_F(JoinReport, AFailedJoinStillWritesItsReport) {
  const int status = join({(folder / "missing.pptx").string()}, noOffice());
  ASSERT_EQ(status, 1) << errors();
  const QJsonObject r = report();
  EXPECT_EQ(r["exitStatus"].toInt(), 1);
  EXPECT_FALSE(r["output"]["written"].toBool(true));
  EXPECT_EQ(r["output"]["slides"].toInt(-1), 0);
  EXPECT_FALSE(input(r, 0)["reason"].toString().isEmpty());
}

// A report that cannot be put in place (its folder takes no new file, even
// from root) is said on standard error; the join's own status stands and no
// temporary file is left.
TEST_F(JoinReport, AReportThatCannotBeWrittenIsSaidAndLeavesNothingBehind) {
  reportAt = "/proc/self/taken.json";
  const int status = join({deck("Alpha.pptx", 1)}, noOffice());
  EXPECT_EQ(status, 0) << errors();
  EXPECT_NE(errors().find("deckweld-join: --report: cannot write " + reportAt), std::string::npos)
      << errors();
  EXPECT_FALSE(fs::exists(reportAt));
  for (const auto& entry : fs::directory_iterator(folder)) {
    EXPECT_EQ(entry.path().filename().string().rfind(".taken", 0), std::string::npos) << entry.path();
  }
}

}  // namespace
}  // namespace deckweld
