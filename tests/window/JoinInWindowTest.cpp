// A join as a user makes it in the real window: Add PowerPoint File(s) with a
// scripted file dialog, the output folder typed into its box, Start Joining
// clicked, the presentation engine doing the work.
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "FakeDialogs.h"
#include "TempHome.h"
#include "TestPlatform.h"
#include "app/window/Form1.h"
#include "engine/Server.h"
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

}  // namespace

class JoinInWindowTest : public QObject {
  Q_OBJECT

 public:
  explicit JoinInWindowTest(test::TempHome& home) : home_(home) {}

 private slots:
  void startJoiningJoinsTheListedFilesInListOrder();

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

DECKWELD_QTEST_MAIN_IN_TEMP_HOME(JoinInWindowTest)
#include "JoinInWindowTest.moc"
