// A join as a user makes it in the real window: Add PowerPoint File(s) with a
// scripted file dialog, the output folder typed into its box, Start Joining
// clicked, the presentation engine doing the work.
#include <QAction>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <filesystem>
#include <fstream>

#include "FakeDialogs.h"
#include "TempHome.h"
#include "TestPlatform.h"
#include "app/window/Form1.h"
#include "app/ConverterHooks.h"
#include "engine/Server.h"
#include "engine/legacy/LibreOfficeConverter.h"
#include "engine/legacy/ProgramLookup.h"
#include "app/listview/FileListView.h"
#include "join/PowerPointJoin.h"
#include "platform/posix/PosixFileSystem.h"
#include "platform/qt/QtSettingsStore.h"
#include "tests/support/LibreOfficeRender.h"
#include "tests/support/PackageCheck.h"
#include "tools/deckbuilder/DeckBuilder.h"

using namespace deckweld;

namespace {

using testsupport::slideCount;

bool startsWith(const std::string& path, const std::string& magic) {
  std::ifstream in(path, std::ios::binary);
  std::string head(magic.size(), '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  return in && head == magic;
}

void saveDeck(const std::string& path, const std::string& name, int slides) {
  deckbuilder::DeckBuilder deck(name);
  for (int i = 0; i < slides; ++i) deck.addSlide(deckbuilder::SlideSpec());
  deck.save(path);
}

// The real converter, its 97-2003 conversions counted.
class CountingConverter : public engine::LegacyConverter {
 public:
  explicit CountingConverter(std::shared_ptr<engine::LibreOfficeConverter> real) : real_(std::move(real)) {}
  std::string toOpenXml(const std::string& source) override { return real_->toOpenXml(source); }
  void toLegacy(const std::string& openXml, const std::string& target) override {
    ++conversions;
    real_->toLegacy(openXml, target);
  }
  void shutdown() override { real_->shutdown(); }
  void beginJoin() override { real_->beginJoin(); }
  void endJoin() override { real_->endJoin(); }
  void abandon() noexcept override { real_->abandon(); }
  int conversions = 0;

 private:
  std::shared_ptr<engine::LibreOfficeConverter> real_;
};

const std::string kOle2Magic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);

}  // namespace

class JoinInWindowTest : public QObject {
  Q_OBJECT

 public:
  explicit JoinInWindowTest(test::TempHome& home) : home_(home) {}

 private slots:
  void startJoiningJoinsTheListedFilesInListOrder();
  void ppt97ItemOfTheOutputFrameMakesOneConversionAtTheEnd();
  void ppt97ItemSaysLibreOfficeIsNeededWithoutIt();
  void closingTheWindowDuringAJoinLeavesNoPrivateFolder();

 private:
  test::TempHome& home_;
};

void JoinInWindowTest::startJoiningJoinsTheListedFilesInListOrder() {
  QTemporaryDir work;
  const std::string decks = (work.path() + QStringLiteral("/decks")).toStdString();
  const std::string output = (work.path() + QStringLiteral("/out")).toStdString();
  QDir().mkpath(QString::fromStdString(decks));
  QDir().mkpath(QString::fromStdString(output));

  deckbuilder::DeckBuilder first("First");
  first.addSlide(deckbuilder::SlideSpec().withBackground(
      deckbuilder::Background::solid(deckbuilder::Colour::rgbValue(0x336699))));
  first.addSlide(deckbuilder::SlideSpec());
  first.save(decks + "/first.pptx");
  deckbuilder::DeckBuilder second("Second");
  deckbuilder::DesignSpec night;
  night.name = "Night";
  night.colors.colors[4] = 0xC00000;
  second.setDefaultDesign(night);
  for (int i = 0; i < 3; ++i) second.addSlide(deckbuilder::SlideSpec().withNotes("Note " + std::to_string(i)));
  second.save(decks + "/second.pptx");

  test::FakeDialogs dialogs;
  QtSettingsStore settings;
  PosixFileSystem files;
  test::FakeShell shell;
  ProcessAutomationRegistry registry;
  const auto server = engine::registerPresentationEngine(registry);
  Form1 form({dialogs, settings, files, shell, registry});
  PowerPointJoinSteps steps(form.platform());
  form.setJoinSteps(&steps);
  QCOMPARE(int(form.Form_Load()), int(StartupOutcome::Ready));
  form.show();

  // Two files chosen at once, second first: the list keeps the dialog's order.
  dialogs.openFilesAnswers.push_back(decks + std::string(1, '\0') + "second.pptx" + std::string(1, '\0') +
                                     "first.pptx");
  QTest::mouseClick(&form.pushButton(1), Qt::LeftButton);
  QCOMPARE(form.listView1().count(), 2);
  QCOMPARE(QString::fromStdString(form.listView1().text(1)), QString::fromStdString(decks + "/second.pptx"));

  auto* text1 = form.findChild<QLineEdit*>(QStringLiteral("Text1"));
  QVERIFY(text1);
  text1->setText(QString::fromStdString(output + "/"));

  QTest::mouseClick(&form.pushButton(2), Qt::LeftButton);
  QVERIFY(!dialogs.messages.empty());
  QCOMPARE(QString::fromStdString(dialogs.messages.back().text), QStringLiteral("Done."));
  QCOMPARE(dialogs.messages.size(), std::size_t{1});

  const std::string joined = output + "/joined.ppt";
  QCOMPARE(slideCount(joined), 5);
  const auto problems = testsupport::checkPackage(joined);
  QVERIFY2(problems.empty(), problems.empty() ? "" : problems.front().c_str());
  QCOMPARE(form.platform().pointer.pointer(), 0);
}

void JoinInWindowTest::ppt97ItemOfTheOutputFrameMakesOneConversionAtTheEnd() {
  if (!engine::libreOfficeOnPath()) QSKIP("LibreOffice is not installed");
  QTemporaryDir work;
  const std::string folder = work.path().toStdString();
  saveDeck(folder + "/a.pptx", "Alpha", 2);
  saveDeck(folder + "/b.pptx", "Beta", 1);
  saveDeck(folder + "/c.pptx", "Gamma", 1);

  test::FakeDialogs dialogs;
  QtSettingsStore settings;
  PosixFileSystem files;
  test::FakeShell shell;
  ProcessAutomationRegistry registry;
  const auto converter = std::make_shared<CountingConverter>(std::make_shared<engine::LibreOfficeConverter>());
  const auto server = engine::registerPresentationEngine(registry, converter);
  Form1 form({dialogs, settings, files, shell, registry});
  PowerPointJoinSteps steps(form.platform(), legacyOfficeOver(converter));
  form.setJoinSteps(&steps);
  form.setPpt97Available(true);
  QCOMPARE(int(form.Form_Load()), int(StartupOutcome::Ready));
  form.show();

  // The item sits in the output frame's context menu and warns of the loss.
  auto* frame1 = form.findChild<QGroupBox*>(QStringLiteral("Frame1"));
  QVERIFY(frame1);
  QCOMPARE(frame1->contextMenuPolicy(), Qt::ActionsContextMenu);
  QVERIFY(frame1->actions().contains(&form.ppt97Item()));
  QVERIFY(form.ppt97Item().text().contains(QStringLiteral("some shapes may be lost")));
  QVERIFY(!form.ppt97Item().isChecked());
  form.ppt97Item().trigger();
  QCOMPARE(QString::fromStdString(settings.read("Quenlow", "Deckweld", "Ppt97Output", "")), QStringLiteral("1"));

  dialogs.openFilesAnswers.push_back(folder + std::string(1, '\0') + "a.pptx" + std::string(1, '\0') + "b.pptx" +
                                     std::string(1, '\0') + "c.pptx");
  QTest::mouseClick(&form.pushButton(1), Qt::LeftButton);
  form.findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(work.path());
  QTest::mouseClick(&form.pushButton(2), Qt::LeftButton);
  QCOMPARE(dialogs.messages.size(), std::size_t{1});
  QCOMPARE(QString::fromStdString(dialogs.messages.back().text), QStringLiteral("Done."));
  QVERIFY(startsWith(folder + "/joined.ppt", kOle2Magic));
  QCOMPARE(converter->conversions, 1);

  // Switched off again, the next join writes Open XML and converts nothing.
  form.ppt97Item().trigger();
  QCOMPARE(QString::fromStdString(settings.read("Quenlow", "Deckweld", "Ppt97Output", "")), QStringLiteral("0"));
  QTest::mouseClick(&form.pushButton(2), Qt::LeftButton);
  QVERIFY(startsWith(folder + "/joined.ppt", "PK"));
  QCOMPARE(slideCount(folder + "/joined.ppt"), 4);
  QCOMPARE(converter->conversions, 1);
}

void JoinInWindowTest::ppt97ItemSaysLibreOfficeIsNeededWithoutIt() {
  test::FakeDialogs dialogs;
  QtSettingsStore settings;
  PosixFileSystem files;
  test::FakeShell shell;
  ProcessAutomationRegistry registry;
  settings.write("Quenlow", "Deckweld", "Ppt97Output", "1");
  Form1 form({dialogs, settings, files, shell, registry});
  form.setPpt97Available(false);
  QVERIFY(!form.ppt97Item().isEnabled());
  QVERIFY(!form.ppt97Item().isChecked());
  QVERIFY(form.ppt97Item().text().contains(QStringLiteral("needs LibreOffice")));
  form.setPpt97Available(true);
  QVERIFY(form.ppt97Item().isEnabled());
  QVERIFY(form.ppt97Item().isChecked());
  settings.write("Quenlow", "Deckweld", "Ppt97Output", "0");
}

// A LibreOffice stand-in that stays running as the shared instance (it takes
// the lock of its placeholder) and answers each conversion with a deck.
std::string fakeOffice(const std::string& folder, const std::string& answer) {
  const std::string script = folder + "/bin/soffice";
  std::filesystem::create_directories(folder + "/bin");
  std::ofstream(script) << "#!/bin/sh\n"
                        << "out=''; previous=''; last=''\n"
                        << "for a in \"$@\"; do [ \"$previous\" = --outdir ] && out=\"$a\"; previous=\"$a\"; last=\"$a\"; done\n"
                        << "if [ -z \"$out\" ]; then touch \"$(dirname \"$last\")/.~lock.$(basename \"$last\")#\"; exec sleep 600; fi\n"
                        << "name=$(basename \"$last\"); cp '" << answer << "' \"$out/${name%.*}.pptx\"\n";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  return script;
}

void JoinInWindowTest::closingTheWindowDuringAJoinLeavesNoPrivateFolder() {
  QTemporaryDir work;
  const std::string folder = work.path().toStdString();
  saveDeck(folder + "/answer.pptx", "Answer", 1);
  saveDeck(folder + "/b.pptx", "Beta", 1);
  std::ofstream(folder + "/a.ppt", std::ios::binary) << kOle2Magic << std::string(504, '\0');

  test::FakeDialogs dialogs;
  QtSettingsStore settings;
  PosixFileSystem files;
  test::FakeShell shell;
  ProcessAutomationRegistry registry;
  const auto converter = std::make_shared<engine::LibreOfficeConverter>(
      engine::LibreOfficeOptions{.program = fakeOffice(folder, folder + "/answer.pptx")});
  const auto server = engine::registerPresentationEngine(registry, converter);
  Form1 form({dialogs, settings, files, shell, registry});
  PowerPointJoinSteps steps(form.platform(), legacyOfficeOver(converter));
  form.setJoinSteps(&steps);
  std::string privateFolder;
  bool joinRunning = false;
  bool folderGone = false;
  form.setEndProgram(endProgramAfter(converter, [&] {
    joinRunning = form.joinDriver().joinRunning();
    folderGone = !std::filesystem::exists(privateFolder);
  }));
  QCOMPARE(int(form.Form_Load()), int(StartupOutcome::Ready));
  form.show();

  dialogs.openFilesAnswers.push_back(folder + std::string(1, '\0') + "a.ppt" + std::string(1, '\0') + "b.pptx");
  QTest::mouseClick(&form.pushButton(1), Qt::LeftButton);
  form.findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(work.path());
  // The window is closed at the first event pumping after LibreOffice was
  // used: between the two files of the join.
  QTimer closer;
  closer.setInterval(0);
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (converter->privateFolder().empty()) return;
    privateFolder = converter->privateFolder();
    closer.stop();
    form.close();
  });
  closer.start();
  QTest::mouseClick(&form.pushButton(2), Qt::LeftButton);
  QVERIFY(!privateFolder.empty());
  QVERIFY(joinRunning);
  QVERIFY(folderGone);
}

DECKWELD_QTEST_MAIN_IN_TEMP_HOME(JoinInWindowTest)
#include "JoinInWindowTest.moc"
