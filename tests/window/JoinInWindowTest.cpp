// A join as a user makes it in the real window: Add PowerPoint File(s) with a
// scripted file dialog, the output folder typed into its box, Start Joining
// clicked, the presentation engine doing the work.
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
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
#include "platform/qt/QtDialogs.h"
#include "platform/qt/QtSettingsStore.h"
#include "tests/support/LibreOfficeRender.h"
#include "tests/support/PackageCheck.h"
#include "tools/deckbuilder/DeckBuilder.h"

using namespace deckweld;

namespace {

using testsupport::slideCount;

// The real message boxes, with a note of every box the program asked for.
class NotingDialogs : public QtDialogs {
 public:
  MessageResult messageBox(const std::string& text, MessageButtons buttons, MessageIcon icon,
                           const std::string& caption) override {
    asked.push_back(displayText(text));
    return QtDialogs::messageBox(text, buttons, icon, caption);
  }
  QStringList asked;
};

// Answers every message box as a user at the keyboard does, for as long as it
// lives, noting what each box showed and whose box it was.
class BoxAnswerer : public QObject {
 public:
  explicit BoxAnswerer(QWidget& window) : window_(window) {
    timer_.setInterval(5);
    connect(&timer_, &QTimer::timeout, this, [this] { answer(); });
    timer_.start();
  }
  QStringList answered;
  QStringList problems;

 private:
  void answer() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    // The window system activates a new window a moment after showing it; a
    // box still not active after a second is under something else.
    if (!box->isVisible() || !box->isActiveWindow()) {
      if (++waited_ < 200) return;
      problems << QStringLiteral("a box not shown on top: ") + box->text();
    }
    waited_ = 0;
    if (box->parentWidget() != &window_) problems << QStringLiteral("a box without the window as parent");
    answered << box->text();
    QTest::keyClick(box, Qt::Key_Return);
  }
  QWidget& window_;
  QTimer timer_;
  int waited_ = 0;
};

}  // namespace

class JoinInWindowTest : public QObject {
  Q_OBJECT

 public:
  explicit JoinInWindowTest(test::TempHome& home) : home_(home) {}

 private slots:
  void startJoiningJoinsTheListedFilesInListOrder();
  void everyBoxOfSeveralJoinsOfBadFilesIsShownAndAnsweredInOrder();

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

void JoinInWindowTest::everyBoxOfSeveralJoinsOfBadFilesIsShownAndAnsweredInOrder() {
  QTemporaryDir work;
  const QString decks = work.path() + QStringLiteral("/decks");
  const QString output = work.path() + QStringLiteral("/out");
  QDir().mkpath(decks);
  QDir().mkpath(output);
  deckbuilder::DeckBuilder good("Good");
  good.addSlide(deckbuilder::SlideSpec());
  good.save((decks + QStringLiteral("/good.pptx")).toStdString());
  const auto write = [&](const char* name, const QByteArray& bytes) {
    QFile file(decks + QLatin1Char('/') + QLatin1String(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) qFatal("cannot write %s", name);
    return (decks + QLatin1Char('/') + QLatin1String(name)).toStdString();
  };
  const std::string text = write("notes.pptx", "just some words, not a presentation\n");
  QFile goodFile(decks + QStringLiteral("/good.pptx"));
  QVERIFY(goodFile.open(QIODevice::ReadOnly));
  const std::string truncated = write("truncated.pptx", goodFile.readAll().left(300));
  const std::string goodPath = (decks + QStringLiteral("/good.pptx")).toStdString();

  NotingDialogs dialogs;
  QtSettingsStore settings;
  PosixFileSystem files;
  test::FakeShell shell;
  ProcessAutomationRegistry registry;
  const auto server = engine::registerPresentationEngine(registry);
  Form1 form({dialogs, settings, files, shell, registry});
  dialogs.setOwner(&form);
  PowerPointJoinSteps steps(form.platform());
  form.setJoinSteps(&steps);
  QCOMPARE(int(form.Form_Load()), int(StartupOutcome::Ready));
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  form.findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(output + QLatin1Char('/'));

  BoxAnswerer answerer(form);
  const std::vector<std::vector<std::string>> joins = {
      {goodPath, text, truncated}, {text}, {truncated, goodPath}, {goodPath, text}, {text, truncated}};
  QStringList finals;
  for (const auto& list : joins) {
    FileListView& view = form.listView1();
    view.clear();
    for (const std::string& path : list) view.addItem(path);
    const qsizetype before = dialogs.asked.size();
    // Keys and clicks that reach the window while the join pumps its events:
    // Enter on Start Joining again, and a click on Help.
    QPushButton& start = form.pushButton(2);
    start.setFocus();
    QCoreApplication::postEvent(&start, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
    QCoreApplication::postEvent(&start, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier));
    QTest::mouseClick(&start, Qt::LeftButton);
    QVERIFY2(dialogs.asked.size() > before + 1, "a bad file is reported before the final message");
    finals << dialogs.asked.back();
    QVERIFY(!form.joinDriver().joinRunning());
  }
  QVERIFY2(answerer.problems.isEmpty(), qPrintable(answerer.problems.join(QLatin1Char('\n'))));
  QCOMPARE(answerer.answered, dialogs.asked);
  const QString failed = QString::fromStdString(joinFailedMessage());
  // A first file that cannot be opened leaves nothing to append to.
  QCOMPARE(finals, (QStringList{"Done.", failed, failed, "Done.", failed}));
  QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

DECKWELD_QTEST_MAIN_IN_TEMP_HOME(JoinInWindowTest)
#include "JoinInWindowTest.moc"
