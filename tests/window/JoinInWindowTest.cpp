// A join as a user makes it in the real window: Add PowerPoint File(s) with a
// scripted file dialog, the output folder typed into its box, Start Joining
// clicked, the presentation engine doing the work.
#include <QAction>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <filesystem>
#include <fstream>

#include "EngineWindow.h"
#include "FakeDialogs.h"
#include "ModalDriver.h"
#include "TempHome.h"
#include "TestPlatform.h"
#include "app/ConversionProgress.h"
#include "app/ConverterHooks.h"
#include "app/listview/FileListView.h"
#include "app/window/Form1.h"
#include "engine/Server.h"
#include "engine/legacy/LibreOfficeConverter.h"
#include "engine/legacy/ProgramLookup.h"
#include "join/PowerPointJoin.h"
#include "platform/posix/PosixFileSystem.h"
#include "platform/qt/QtDialogs.h"
#include "platform/qt/QtSettingsStore.h"
#include "tests/support/LibreOfficeRender.h"
#include "tests/support/PackageCheck.h"
#include "tests/support/StandInOffice.h"
#include "tools/deckbuilder/DeckBuilder.h"

using namespace deckweld;

namespace {

using testsupport::slideCount;

// Reads only as many bytes as the magic holds; a missing file or one shorter than the magic fails
// the read, so the stream tests false and the result is false. For "PK", two bytes are read.
bool startsWith(const std::string& path, const std::string& magic) {
  std::ifstream in(path, std::ios::binary);
  std::string head(magic.size(), '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  return in && head == magic;
}

// Saves a deck of `slides` blank slides under `name`; slideDecks later tells the decks apart by
// that name in the slide titles.
void saveDeck(const std::string& path, const std::string& name, int slides) {
  deckbuilder::DeckBuilder deck(name);
  for (int i = 0; i < slides; ++i) deck.addSlide(deckbuilder::SlideSpec());
  deck.save(path);
}

// The real converter, its 97-2003 conversions counted.
class CountingConverter : public engine::LegacyConverter {
 public:
  // Holds the real converter shared, so the window and the test's pointer reach the same object.
  explicit CountingConverter(std::shared_ptr<engine::LibreOfficeConverter> real) : real_(std::move(real)) {}
  // Reading a legacy file into Open XML is passed through uncounted; only conversions to 97-2003
  // are counted.
  std::string toOpenXml(const std::string& source) override { return real_->toOpenXml(source); }
  // The count rises before the real conversion runs, so a conversion that throws still counts.
  void toLegacy(const std::string& openXml, const std::string& target) override {
    ++conversions;
    real_->toLegacy(openXml, target);
  }
  // The remaining overrides only forward, so the counter changes nothing of the join's behaviour.
  void shutdown() override { real_->shutdown(); }
  void beginJoin() override { real_->beginJoin(); }
  void endJoin() override { real_->endJoin(); }
  void abandon() noexcept override { real_->abandon(); }
  // After a three-file join with the 97-2003 output on, the test expects 1: one conversion per
  // join, not one per file.
  int conversions = 0;

 private:
  std::shared_ptr<engine::LibreOfficeConverter> real_;
};

// The length 8 is given explicitly. These bytes are compared with the head of joined.ppt to tell
// 97-2003 output from Open XML, which starts with "PK". They also open the 512-byte .ppt files the
// tests write: these bytes, then 504 zero bytes.
const std::string kOle2Magic("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);

// The real message boxes, with a note of every box the program asked for.
class NotingDialogs : public QtDialogs {
 public:
  // The text is noted through displayText before the box is shown. The test compares these notes
  // with box->text() as the answerer read it, so they must match the box's own wording.
  MessageResult messageBox(const std::string& text, MessageButtons buttons, MessageIcon icon,
                           const std::string& caption) override {
    asked.push_back(displayText(text));
    return QtDialogs::messageBox(text, buttons, icon, caption);
  }
  // Boxes with extra action buttons are noted the same way, so `asked` keeps every request in call
  // order.
  int messageBoxWithActions(const std::string& text, const std::string& caption,
                            const std::vector<std::string>& actions) override {
    asked.push_back(displayText(text));
    return QtDialogs::messageBoxWithActions(text, caption, actions);
  }
  QStringList asked;
};

// Answers every message box as a user at the keyboard does, for as long as it
// lives, noting what each box showed and whose box it was.
class BoxAnswerer : public QObject {
 public:
  // Polls every 5 ms. The timer fires inside the event loop each modal box runs, so it reaches
  // boxes opened deep inside a join.
  explicit BoxAnswerer(QWidget& window) : window_(window) {
    timer_.setInterval(5);
    connect(&timer_, &QTimer::timeout, this, [this] { answer(); });
    timer_.start();
  }
  // The text of each box answered, in order; a test compares this with NotingDialogs::asked.
  QStringList answered;
  // Anything found wrong with a box. The box is still answered, so a join never hangs on it.
  QStringList problems;

 private:
  // Only QMessageBox modals are handled; any other modal widget is left alone.
  void answer() {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr) return;
    // The window system activates a new window a moment after showing it; a
    // box still not active after a second is under something else.
    if (!box->isVisible() || !box->isActiveWindow()) {
      // 200 polls of 5 ms is about one second. Until then the answerer waits; after that the
      // problem is noted and the box is answered anyway.
      if (++waited_ < 200) return;
      problems << QStringLiteral("a box not shown on top: ") + box->text();
    }
    // Reset so that each box gets its own second.
    waited_ = 0;
    // Boxes must be owned by the main window. The tests call dialogs.setOwner(&form) to make that
    // so.
    if (box->parentWidget() != &window_) problems << QStringLiteral("a box without the window as parent");
    answered << box->text();
    // Return presses the box's default button; in the Escape test, that is Yes to the stop
    // question.
    QTest::keyClick(box, Qt::Key_Return);
  }
  // A reference: the window must outlive the answerer, as it does in each test that makes one.
  QWidget& window_;
  QTimer timer_;
  int waited_ = 0;
};

}  // namespace

// QtTest runs the private slots as tests and pairs each `_data` slot with the test of the same
// name. Order in the list does not decide the pairing, so 177 feeds 180.
class JoinInWindowTest : public QObject {
  Q_OBJECT

 public:
  // The TempHome comes from the main macro at the end of the file.
  explicit JoinInWindowTest(test::TempHome& home) : home_(home) {}

 private slots:
  void startJoiningJoinsTheListedFilesInListOrder();
  void ppt97ItemOfTheOutputFrameMakesOneConversionAtTheEnd();
  void ppt97ItemSaysLibreOfficeIsNeededWithoutIt();
  void closingTheWindowDuringAJoinLeavesNoPrivateFolder();
  void everyBoxOfSeveralJoinsOfBadFilesIsShownAndAnsweredInOrder();
  void doneBoxOffersTheOutputToTheDesktop_data();
  void doneBoxOffersTheOutputToTheDesktop();
  void doneBoxDetailsShowWhatHappenedThenTheBoxComesBack();
  void escapeDuringAJoinStopsAfterTheCurrentFile();
  void closingTheWindowDuringAJoinLeavesTheLastCompleteSave_data();
  void theBarSaysConvertingAndMovesWhileLibreOfficeConverts_data();
  void theBarSaysConvertingAndMovesWhileLibreOfficeConverts();
  void closingTheWindowDuringAJoinLeavesTheLastCompleteSave();

 private:
  test::TempHome& home_;
};

// Two decks of 2 and 3 slides are joined from the real window, so joined.ppt must hold 5 slides,
// pass the package check, and come with exactly one message, Done., and no warnings.
void JoinInWindowTest::startJoiningJoinsTheListedFilesInListOrder() {
  QTemporaryDir work;
  const std::string decks = (work.path() + QStringLiteral("/decks")).toStdString();
  const std::string output = (work.path() + QStringLiteral("/out")).toStdString();
  QDir().mkpath(QString::fromStdString(decks));
  QDir().mkpath(QString::fromStdString(output));

  // The first deck has a solid background on its first slide and a plain second slide.
  deckbuilder::DeckBuilder first("First");
  first.addSlide(deckbuilder::SlideSpec().withBackground(
      deckbuilder::Background::solid(deckbuilder::Colour::rgbValue(0x336699))));
  first.addSlide(deckbuilder::SlideSpec());
  first.save(decks + "/first.pptx");
  deckbuilder::DeckBuilder second("Second");
  // The second deck carries its own default design, with one theme colour changed, and three
  // slides with notes. The join has to carry both styles over.
  deckbuilder::DesignSpec night;
  night.name = "Night";
  night.colors.colors[4] = 0xC00000;
  second.setDefaultDesign(night);
  for (int i = 0; i < 3; ++i)
    second.addSlide(deckbuilder::SlideSpec().withNotes("Note " + std::to_string(i)));
  second.save(decks + "/second.pptx");

  test::EngineWindow<test::FakeDialogs> window;
  auto& dialogs = window.dialogs;
  auto& form = window.form;
  // Form_Load must report Ready before the window is shown and used.
  QCOMPARE(int(form.Form_Load()), int(StartupOutcome::Ready));
  form.show();

  // Two files chosen at once, second first: the list keeps the dialog's order.
  dialogs.openFilesAnswers.push_back(decks + std::string(1, '\0') + "second.pptx" + std::string(1, '\0') +
                                     "first.pptx");
  // pushButton(1) is Add PowerPoint File(s). The fake dialog's answer is the folder, then each
  // file name, split by NUL characters.
  QTest::mouseClick(&form.pushButton(1), Qt::LeftButton);
  // Both names of the single answer land in the list.
  QCOMPARE(form.listView1().count(), 2);
  // The row read by text(1) must be second.pptx, the first name in the dialog's answer.
  QCOMPARE(QString::fromStdString(form.listView1().text(1)), QString::fromStdString(decks + "/second.pptx"));

  auto* text1 = form.findChild<QLineEdit*>(QStringLiteral("Text1"));
  QVERIFY(text1);
  // A trailing slash is given here; the output is still expected at output + "/joined.ppt".
  text1->setText(QString::fromStdString(output + "/"));

  // pushButton(2) is Start Joining. The click returns only after the join and its final message.
  QTest::mouseClick(&form.pushButton(2), Qt::LeftButton);
  QVERIFY(!dialogs.messages.empty());
  QCOMPARE(QString::fromStdString(dialogs.messages.back().text), QStringLiteral("Done."));
  QCOMPARE(dialogs.messages.size(), std::size_t{1});

  // The output is named joined.ppt even though the 97-2003 output is not chosen here.
  const std::string joined = output + "/joined.ppt";
  QCOMPARE(slideCount(joined), 5);
  const auto problems = testsupport::checkPackage(joined);
  QVERIFY2(problems.empty(), problems.empty() ? "" : problems.front().c_str());
  // Once the join is over, the platform pointer must be back at 0.
  QCOMPARE(form.platform().pointer.pointer(), 0);
}

// Needs a real LibreOffice, since the 97-2003 output is really converted; the test is skipped
// otherwise.
void JoinInWindowTest::ppt97ItemOfTheOutputFrameMakesOneConversionAtTheEnd() {
  if (!engine::libreOfficeOnPath()) QSKIP("LibreOffice is not installed");
  QTemporaryDir work;
  const std::string folder = work.path().toStdString();
  // Decks of 2, 1 and 1 slides, so the second join must give 4 slides.
  saveDeck(folder + "/a.pptx", "Alpha", 2);
  saveDeck(folder + "/b.pptx", "Beta", 1);
  saveDeck(folder + "/c.pptx", "Gamma", 1);

  // The real LibreOffice converter wrapped in the counter, so the test can see how many
  // conversions to 97-2003 a join makes.
  const auto converter =
      std::make_shared<CountingConverter>(std::make_shared<engine::LibreOfficeConverter>());
  test::EngineWindow<test::FakeDialogs> window(converter);
  auto& dialogs = window.dialogs;
  auto& settings = window.settings;
  auto& form = window.form;
  // Availability is set before Form_Load, so the menu item starts enabled.
  form.setPpt97Available(true);
  QCOMPARE(int(form.Form_Load()), int(StartupOutcome::Ready));
  form.show();

  // The item sits in the output frame's context menu and warns of the loss.
  auto* frame1 = form.findChild<QGroupBox*>(QStringLiteral("Frame1"));
  QVERIFY(frame1);
  // With ActionsContextMenu, the frame's actions are its right-click menu. That is how the user
  // reaches the item.
  QCOMPARE(frame1->contextMenuPolicy(), Qt::ActionsContextMenu);
  QVERIFY(frame1->actions().contains(&form.ppt97Item()));
  QVERIFY(form.ppt97Item().text().contains(QStringLiteral("some shapes may be lost")));
  QVERIFY(!form.ppt97Item().isChecked());
  // Triggering flips the check. The setting is written at once, as "1".
  form.ppt97Item().trigger();
  QCOMPARE(QString::fromStdString(settings.read("Quenlow", "Deckweld", "Ppt97Output", "")),
           QStringLiteral("1"));

  dialogs.openFilesAnswers.push_back(folder + std::string(1, '\0') + "a.pptx" + std::string(1, '\0') +
                                     "b.pptx" + std::string(1, '\0') + "c.pptx");
  QTest::mouseClick(&form.pushButton(1), Qt::LeftButton);
  // The output folder is the same folder as the decks, so joined.ppt lands beside them.
  form.findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(work.path());
  QTest::mouseClick(&form.pushButton(2), Qt::LeftButton);
  QCOMPARE(dialogs.messages.size(), std::size_t{1});
  QCOMPARE(QString::fromStdString(dialogs.messages.back().text), QStringLiteral("Done."));
  QVERIFY(startsWith(folder + "/joined.ppt", kOle2Magic));
  // Three files joined and only one conversion: the join is built in Open XML and converted once
  // at the end.
  QCOMPARE(converter->conversions, 1);

  // Switched off again, the next join writes Open XML and converts nothing.
  form.ppt97Item().trigger();
  QCOMPARE(QString::fromStdString(settings.read("Quenlow", "Deckweld", "Ppt97Output", "")),
           QStringLiteral("0"));
  // The list is kept from the first join, so the same three files are joined again.
  QTest::mouseClick(&form.pushButton(2), Qt::LeftButton);
  // "PK" opens the zip package of Open XML, so this output was not converted.
  QVERIFY(startsWith(folder + "/joined.ppt", "PK"));
  QCOMPARE(slideCount(folder + "/joined.ppt"), 4);
  QCOMPARE(converter->conversions, 1);
}

// The form is built directly from its parts, without EngineWindow, since no join runs here.
void JoinInWindowTest::ppt97ItemSaysLibreOfficeIsNeededWithoutIt() {
  test::FakeDialogs dialogs;
  QtSettingsStore settings;
  PosixFileSystem files;
  test::FakeShell shell;
  ProcessAutomationRegistry registry;
  // Written before the form is made, so the form can find it stored.
  settings.write("Quenlow", "Deckweld", "Ppt97Output", "1");
  Form1 form({dialogs, settings, files, shell, registry});
  // Without LibreOffice the item is disabled and unchecked, even though the setting says 1.
  form.setPpt97Available(false);
  QVERIFY(!form.ppt97Item().isEnabled());
  QVERIFY(!form.ppt97Item().isChecked());
  QVERIFY(form.ppt97Item().text().contains(QStringLiteral("needs LibreOffice")));
  // Once available, the item takes its check from the stored setting.
  form.setPpt97Available(true);
  QVERIFY(form.ppt97Item().isEnabled());
  QVERIFY(form.ppt97Item().isChecked());
  // Set back to 0 so later tests that read this setting start with the 97-2003 output off.
  settings.write("Quenlow", "Deckweld", "Ppt97Output", "0");
}

// a.ppt needs LibreOffice to be read, so the converter makes its private folder during the first
// file.
void JoinInWindowTest::closingTheWindowDuringAJoinLeavesNoPrivateFolder() {
  QTemporaryDir work;
  const std::string folder = work.path().toStdString();
  saveDeck(folder + "/answer.pptx", "Answer", 1);
  saveDeck(folder + "/b.pptx", "Beta", 1);
  // The 512-byte a.ppt: the magic bytes, then 504 zero bytes.
  std::ofstream(folder + "/a.ppt", std::ios::binary) << kOle2Magic << std::string(504, '\0');

  // The converter runs the program that testsupport::StandInOffice sets up in folder/bin, which is
  // given answer.pptx.
  const auto converter = std::make_shared<engine::LibreOfficeConverter>(engine::LibreOfficeOptions{
      .program = testsupport::StandInOffice(folder + "/bin", folder + "/answer.pptx").program()});
  test::EngineWindow<test::FakeDialogs> window(converter);
  auto& dialogs = window.dialogs;
  auto& form = window.form;
  std::string privateFolder;
  bool joinRunning = false;
  bool folderGone = false;
  // The callback runs when the program ends. It records whether the join was still running and
  // whether the private folder was already removed at that moment.
  form.setEndProgram(endProgramAfter(converter, [&] {
    joinRunning = form.joinDriver().joinRunning();
    folderGone = !std::filesystem::exists(privateFolder);
  }));
  QCOMPARE(int(form.Form_Load()), int(StartupOutcome::Ready));
  form.show();

  dialogs.openFilesAnswers.push_back(folder + std::string(1, '\0') + "a.ppt" + std::string(1, '\0') +
                                     "b.pptx");
  QTest::mouseClick(&form.pushButton(1), Qt::LeftButton);
  form.findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(work.path());
  // The window is closed at the first event pumping after LibreOffice was
  // used: between the two files of the join.
  QTimer closer;
  closer.setInterval(0);
  // Checks on each pass of the event loop. The first time the converter reports a private folder,
  // it keeps the path, stops itself so the window is closed only once, and closes the form.
  QObject::connect(&closer, &QTimer::timeout, [&] {
    if (converter->privateFolder().empty()) return;
    privateFolder = converter->privateFolder();
    closer.stop();
    form.close();
  });
  closer.start();
  // The click returns once the closed window has ended the program's run.
  QTest::mouseClick(&form.pushButton(2), Qt::LeftButton);
  // An empty path would mean LibreOffice was never used and the close never happened.
  QVERIFY(!privateFolder.empty());
  // True shows the end came in the middle of the join, not after it.
  QVERIFY(joinRunning);
  QVERIFY(folderGone);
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
  // Writes a file into the decks folder and returns its path. A short write aborts the whole test
  // run, so later checks never run on a half-written file.
  const auto write = [&](const char* name, const QByteArray& bytes) {
    QFile file(decks + QLatin1Char('/') + QLatin1String(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
      qFatal("cannot write %s", name);
    return (decks + QLatin1Char('/') + QLatin1String(name)).toStdString();
  };
  const std::string text = write("notes.pptx", "just some words, not a presentation\n");
  QFile goodFile(decks + QStringLiteral("/good.pptx"));
  QVERIFY(goodFile.open(QIODevice::ReadOnly));
  // The first 300 bytes of good.pptx: a package that starts right but is cut short.
  const std::string truncated = write("truncated.pptx", goodFile.readAll().left(300));
  const std::string goodPath = (decks + QStringLiteral("/good.pptx")).toStdString();

  test::EngineWindow<NotingDialogs> window;
  auto& dialogs = window.dialogs;
  auto& form = window.form;
  // With the form as owner, each box's parent is the window, which BoxAnswerer checks.
  dialogs.setOwner(&form);
  QCOMPARE(int(form.Form_Load()), int(StartupOutcome::Ready));
  form.show();
  // Waits until the window is shown on screen, so the boxes over it can become active within the
  // answerer's second.
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  form.findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(output + QLatin1Char('/'));

  BoxAnswerer answerer(form);
  // Five joins in a row. Their final messages are checked all together after the loop.
  const std::vector<std::vector<std::string>> joins = {
      {goodPath, text, truncated}, {text}, {truncated, goodPath}, {goodPath, text}, {text, truncated}};
  QStringList finals;
  for (const auto& list : joins) {
    FileListView& view = form.listView1();
    // Each join starts from an empty list, so no file is carried over from the join before.
    view.clear();
    for (const std::string& path : list) view.addItem(path);
    // Taken before the join, so this join's boxes are counted apart from the earlier ones.
    const qsizetype before = dialogs.asked.size();
    // Keys and clicks that reach the window while the join pumps its events:
    // Enter on Start Joining again, and a click on Help.
    QPushButton& start = form.pushButton(2);
    start.setFocus();
    // Posted, not sent: the Return events wait in the queue until the join, started by the click
    // below, pumps events.
    QCoreApplication::postEvent(&start, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
    QCoreApplication::postEvent(&start, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier));
    QTest::mouseClick(&start, Qt::LeftButton);
    // At least one report of a bad file, plus the final message, so more than one new box.
    QVERIFY2(dialogs.asked.size() > before + 1, "a bad file is reported before the final message");
    // The last box asked for is the join's final message.
    finals << dialogs.asked.back();
    // The queued Return and click must not leave a second join running when this one returns.
    QVERIFY(!form.joinDriver().joinRunning());
  }
  QVERIFY2(answerer.problems.isEmpty(), qPrintable(answerer.problems.join(QLatin1Char('\n'))));
  // Equal lists show that every box asked for was shown, reached the answerer, and kept its order.
  QCOMPARE(answerer.answered, dialogs.asked);
  const QString failed = QString::fromStdString(joinFailedMessage());
  // A first file that cannot be opened leaves the output to the next good one;
  // with none, nothing is made. A bad file is never called joined.
  // As the box shows it: its line breaks as line feeds.
  auto inPart = [](int joined, int listed) {
    return QString::fromStdString(joinedInPartMessage(joined, listed))
        .replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  };
  // Traced: {good, text, truncated} joins 1 of 3; {text} fails; {truncated, good} joins 1 of 2;
  // {good, text} joins 1 of 2; {text, truncated} fails.
  QCOMPARE(finals, (QStringList{inPart(1, 3), failed, inPart(1, 2), inPart(1, 2), failed}));
  // No box may be left open after the last join.
  QCOMPARE(QApplication::activeModalWidget(), nullptr);
}

// The deck each slide of a joined file came from, by the titles the deck
// builder gives ("<deck> slide <n>"); "?" for a slide of none of them.
QStringList slideDecks(const std::string& path, const QStringList& decks) {
  // One entry per slide, in the order the package lists its slides.
  QStringList result;
  const testsupport::PackageView view(path);
  for (const auto& slide : view.slides()) {
    QString found = QStringLiteral("?");
    // When a slide's content matches more than one deck, the last deck listed wins.
    for (const QString& deck : decks) {
      // The trailing " slide " keeps a deck name found elsewhere in a slide from counting as a
      // match.
      if (view.content(slide).find(deck.toStdString() + " slide ") != std::string::npos) found = deck;
    }
    result << found;
  }
  return result;
}

void JoinInWindowTest::doneBoxOffersTheOutputToTheDesktop_data() {
  QTest::addColumn<QString>("button");
  QTest::addColumn<bool>("opensFile");    // joined.ppt with its default program
  QTest::addColumn<bool>("showsFolder");  // the output folder in the file browser
  // Each row names a button of the Done. box and what the shell must then have been asked to do.
  QTest::newRow("Open joined.ppt") << QString::fromLatin1(kOpenOutputButton) << true << false;
  QTest::newRow("Show in Folder") << QString::fromLatin1(kShowInFolderButton) << false << true;
  // Pressing OK must hand nothing to the shell.
  QTest::newRow("OK") << QStringLiteral("OK") << false << false;
}

void JoinInWindowTest::doneBoxOffersTheOutputToTheDesktop() {
  QFETCH(QString, button);
  QFETCH(bool, opensFile);
  QFETCH(bool, showsFolder);
  QTemporaryDir work;
  const std::string output = (work.path() + QStringLiteral("/out")).toStdString();
  QDir().mkpath(QString::fromStdString(output));
  saveDeck(work.path().toStdString() + "/a.pptx", "Alpha", 1);

  // Real Qt dialogs, so the Done. box with its extra buttons is really built.
  test::EngineWindow<QtDialogs> window;
  auto& dialogs = window.dialogs;
  auto& shell = window.shell;
  auto& form = window.form;
  dialogs.setOwner(&form);
  QCOMPARE(int(form.Form_Load()), int(StartupOutcome::Ready));
  form.show();
  form.listView1().addItem(work.path().toStdString() + "/a.pptx");
  form.findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(QString::fromStdString(output));

  QString shown;
  QStringList offered;
  // The callback picks the button whose text matches the row. If none matches, it falls back to
  // OK, so the box always closes and the join's click returns.
  test::whenModalOpens([&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    if (box == nullptr) return;
    shown = box->text();
    QAbstractButton* chosen = nullptr;
    for (QAbstractButton* candidate : box->buttons()) {
      // Button texts carry '&' mnemonic marks, which are removed before comparing with the names.
      const QString text = candidate->text().remove(QLatin1Char('&'));
      offered << text;
      if (text == button) chosen = candidate;
    }
    if (chosen == nullptr) chosen = box->button(QMessageBox::Ok);
    chosen->click();
  });
  QTest::mouseClick(&form.pushButton(2), Qt::LeftButton);
  QCOMPARE(shown, QStringLiteral("Done."));
  QVERIFY2(offered.contains(QStringLiteral("OK")), qPrintable(offered.join(QLatin1Char(','))));
  QVERIFY(offered.contains(QString::fromLatin1(kOpenOutputButton)));
  QVERIFY(offered.contains(QString::fromLatin1(kShowInFolderButton)));
  // With Open, the shell must have been asked to open joined.ppt, and nothing else.
  QCOMPARE(shell.openedFiles,
           opensFile ? std::vector<std::string>{output + "/joined.ppt"} : std::vector<std::string>{});
  QCOMPARE(shell.opened, showsFolder ? std::vector<std::string>{output} : std::vector<std::string>{});
  // The output is made in full whichever button is pressed.
  QCOMPARE(slideCount(output + "/joined.ppt"), 1);
}

// A 4:3 deck after a widescreen one is fitted: the Done. box offers Details,
// which shows what happened to each file in a box of its own; the Done. box
// then comes back with its offers.
void JoinInWindowTest::doneBoxDetailsShowWhatHappenedThenTheBoxComesBack() {
  QTemporaryDir work;
  const std::string output = (work.path() + QStringLiteral("/out")).toStdString();
  QDir().mkpath(QString::fromStdString(output));
  saveDeck(work.path().toStdString() + "/wide.pptx", "Wide", 1);
  deckbuilder::DeckBuilder standard("Standard");
  // Standard slide size is 4:3, against the 16:9 of the first deck. The join fits it to the first
  // deck's size.
  standard.setSlideSize(deckbuilder::SlideSize::standard());
  standard.addSlide(deckbuilder::SlideSpec());
  standard.save(work.path().toStdString() + "/standard.pptx");

  test::EngineWindow<QtDialogs> window;
  auto& form = window.form;
  window.dialogs.setOwner(&form);
  QCOMPARE(int(form.Form_Load()), int(StartupOutcome::Ready));
  form.show();
  form.listView1().addItem(work.path().toStdString() + "/wide.pptx");
  form.listView1().addItem(work.path().toStdString() + "/standard.pptx");
  form.findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(QString::fromStdString(output));

  // Each box as it opens: its text and buttons, then the button named
  // (Details on the first, OK on the others).
  QStringList texts;
  QList<QStringList> buttons;
  // A std::function, so the callback can register itself again before each click. Traced: Done.
  // (Details clicked), the Details dialog (OK clicked), then Done. again, where texts.size() is 3,
  // so no further registration is made.
  std::function<void(QWidget*)> answer = [&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    // The Details dialog is not a QMessageBox. It is recognised by its scroll area named
    // DeckweldTextArea and its button box.
    if (box == nullptr) {
      // The Details: a text that scrolls, and OK.
      auto* area = modal->findChild<QScrollArea*>(QStringLiteral("DeckweldTextArea"));
      auto* ok = modal->findChild<QDialogButtonBox*>();
      if (area == nullptr || ok == nullptr) return;
      // The details text is the label inside the scroll area.
      texts << area->findChild<QLabel*>()->text();
      buttons << QStringList{QStringLiteral("OK")};
      // Registered before the OK click, since clicking OK brings the Done. box back at once.
      test::whenModalOpens(answer);
      ok->button(QDialogButtonBox::Ok)->click();
      return;
    }
    texts << box->text();
    QStringList names;
    QAbstractButton* chosen = box->button(QMessageBox::Ok);
    for (QAbstractButton* candidate : box->buttons()) {
      names << candidate->text().remove(QLatin1Char('&'));
      // Details is chosen only on the first box; on the others, chosen stays at OK.
      if (texts.size() == 1 && names.back() == QString::fromLatin1(kDetailsButton)) chosen = candidate;
    }
    buttons << names;
    if (texts.size() < 3) test::whenModalOpens(answer);
    chosen->click();
  };
  test::whenModalOpens(answer);
  QTest::mouseClick(&form.pushButton(2), Qt::LeftButton);
  QCOMPARE(texts.size(), 3);
  QCOMPARE(texts[0], QStringLiteral("Done."));
  QVERIFY2(buttons[0].contains(QString::fromLatin1(kDetailsButton)),
           qPrintable(buttons[0].join(QLatin1Char(','))));
  QVERIFY2(texts[1].contains(QStringLiteral("standard.pptx: 1 slide joined")), qPrintable(texts[1]));
  // Heights are equal: the width grows from 25.4 to 33.87 cm, a 4:3 slide taking the 16:9 size.
  QVERIFY2(texts[1].contains(QStringLiteral("fitted from 25.4 x 19.05 cm (4:3) to 33.87 x 19.05 cm (16:9)")),
           qPrintable(texts[1]));
  QCOMPARE(texts[2], QStringLiteral("Done."));
  // The returning Done. box offers the same buttons as the first one, Details included.
  QCOMPARE(buttons[2], buttons[0]);
  QCOMPARE(slideCount(output + "/joined.ppt"), 2);
}

// Four decks of 2 slides each are queued, with an old 1-slide joined.ppt already in the output
// folder.
void JoinInWindowTest::escapeDuringAJoinStopsAfterTheCurrentFile() {
  QTemporaryDir work;
  const std::string folder = work.path().toStdString();
  const QStringList names = {QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma"),
                             QStringLiteral("Delta")};
  for (const QString& name : names)
    saveDeck(folder + "/" + name.toStdString() + ".pptx", name.toStdString(), 2);
  // An old output that the stopped join replaces.
  saveDeck(folder + "/joined.ppt", "Old", 1);

  test::EngineWindow<NotingDialogs> window;
  auto& dialogs = window.dialogs;
  auto& form = window.form;
  dialogs.setOwner(&form);
  QCOMPARE(int(form.Form_Load()), int(StartupOutcome::Ready));
  form.show();
  // Waits until the window is active, so the key events go to it.
  QVERIFY(QTest::qWaitForWindowActive(&form));
  for (const QString& name : names) form.listView1().addItem(folder + "/" + name.toStdString() + ".pptx");
  form.findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(work.path());

  // Escape while the second file is the current one (the join pumps events
  // after showing it, before joining it); every box is answered with Enter,
  // which says Yes to the question.
  BoxAnswerer answerer(form);
  // Watches the progress text on every pass of the event loop and presses Escape when Beta.pptx is
  // current. It then stops itself, so only one Escape is pressed.
  QTimer escape;
  escape.setInterval(0);
  int pressed = 0;
  QObject::connect(&escape, &QTimer::timeout, [&] {
    if (form.platform().progress.text() != std::string(kProcessingPrefix) + "Beta.pptx") return;
    escape.stop();
    ++pressed;
    QTest::keyClick(&form.pushButton(2), Qt::Key_Escape);
  });
  escape.start();
  QTest::mouseClick(&form.pushButton(2), Qt::LeftButton);
  QCOMPARE(pressed, 1);
  QVERIFY2(answerer.problems.isEmpty(), qPrintable(answerer.problems.join(QLatin1Char('\n'))));
  // Just two boxes: the stop question, then the stopped message for 2 files of 4.
  QCOMPARE(dialogs.asked, (QStringList{QString::fromLatin1(kStopQuestion),
                                       QString::fromStdString(joinStoppedMessage(2, 4))}));
  QVERIFY(form.joinDriver().lastJoin().stopped);
  const std::string joined = folder + "/joined.ppt";
  const auto problems = testsupport::checkPackage(joined);
  QVERIFY2(problems.empty(), problems.empty() ? "" : problems.front().c_str());
  // Alpha's and Beta's slides only. The file current at Escape is finished, and the old output is
  // replaced, not extended.
  QCOMPARE(slideDecks(joined, names + QStringList{QStringLiteral("Old")}),
           (QStringList{QStringLiteral("Alpha"), QStringLiteral("Alpha"), QStringLiteral("Beta"),
                        QStringLiteral("Beta")}));
  // Nothing of the join is left beside the output, the old one included.
  QStringList left = QDir(work.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
  // Sorted, so the comparison does not depend on the order the folder is listed in.
  left.sort();
  // No temporary or backup file of the join is left in the folder.
  QCOMPARE(left, (QStringList{QStringLiteral("Alpha.pptx"), QStringLiteral("Beta.pptx"),
                              QStringLiteral("Delta.pptx"), QStringLiteral("Gamma.pptx"),
                              QStringLiteral("joined.ppt")}));

  // Escape with no join running asks nothing.
  form.activateWindow();
  // Escape now reaches the window with no join running.
  QTest::keyClick(&form, Qt::Key_Escape);
  // The count is still 2, so no new question was asked.
  QCOMPARE(dialogs.asked.size(), qsizetype{2});
}

void JoinInWindowTest::closingTheWindowDuringAJoinLeavesTheLastCompleteSave_data() {
  QTest::addColumn<QString>("closedAt");  // the file being joined when the window closes
  // The decks of joined.ppt's slides afterwards, comma-separated; where more
  // than one is given (between bars), any of them: saves between files may be
  // held back to a later checkpoint, so joined.ppt holds the files up to the
  // last checkpoint written, never part of a file.
  QTest::addColumn<QString>("decks");
  // Closed while Alpha is joined: nothing has been saved yet, so the old output stays.
  QTest::newRow("before any save") << QStringLiteral("Alpha.pptx") << QStringLiteral("Old");
  // Beta has 2 slides, so "Alpha,Beta,Beta" is Alpha and Beta both saved; "Alpha" alone is an
  // earlier checkpoint.
  QTest::newRow("after two files") << QStringLiteral("Gamma.pptx") << QStringLiteral("Alpha|Alpha,Beta,Beta");
}

// The program runs in a process of its own, as closing the window ends it.
void JoinInWindowTest::closingTheWindowDuringAJoinLeavesTheLastCompleteSave() {
  QFETCH(QString, closedAt);
  QFETCH(QString, decks);
  QTemporaryDir work;
  const std::string folder = work.path().toStdString();
  saveDeck(folder + "/Alpha.pptx", "Alpha", 1);
  saveDeck(folder + "/Beta.pptx", "Beta", 2);
  saveDeck(folder + "/Gamma.pptx", "Gamma", 1);
  QDir().mkpath(work.path() + QStringLiteral("/out"));
  saveDeck(folder + "/out/joined.ppt", "Old", 1);

  // Runs the spine_probe program from the test's own folder, so the window's close ends that
  // process and not the test.
  QProcess probe;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // HOME and XDG_CONFIG_HOME point into the work folder, so the probe's settings stay there.
  environment.insert(QStringLiteral("HOME"), work.path());
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), work.path() + QStringLiteral("/.config"));
  // The offscreen platform lets the probe make its window without a display.
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  probe.setProcessEnvironment(environment);
  probe.start(QCoreApplication::applicationDirPath() + QStringLiteral("/spine_probe"),
              {QStringLiteral("close-during-real-join"), work.path() + QStringLiteral("/out"), closedAt,
               work.path() + QStringLiteral("/Alpha.pptx"), work.path() + QStringLiteral("/Beta.pptx"),
               work.path() + QStringLiteral("/Gamma.pptx")});
  // Allows up to 300000 ms, that is five minutes, for the real join and the close.
  QVERIFY(probe.waitForFinished(300000));
  QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
  QCOMPARE(probe.exitCode(), 0);

  const std::string joined = folder + "/out/joined.ppt";
  const auto problems = testsupport::checkPackage(joined);
  QVERIFY2(problems.empty(), problems.empty() ? "" : problems.front().c_str());
  const QString found = slideDecks(joined, {QStringLiteral("Alpha"), QStringLiteral("Beta"),
                                            QStringLiteral("Gamma"), QStringLiteral("Old")})
                            .join(QLatin1Char(','));
  // The slides found must equal one of the alternatives listed between bars.
  QVERIFY2(decks.split(QLatin1Char('|')).contains(found), qPrintable(found));
  // Only joined.ppt may remain in the output folder, with no half-written files beside it.
  QCOMPARE(QDir(work.path() + QStringLiteral("/out"))
               .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
           QStringList{QStringLiteral("joined.ppt")});
}

void JoinInWindowTest::theBarSaysConvertingAndMovesWhileLibreOfficeConverts_data() {
  QTest::addColumn<QString>("converted");  // the file named on the bar
  QTest::addColumn<bool>("ppt97");         // the 97-2003 output chosen
  // With 97-2003 off, old.ppt is read through LibreOffice; with it on, only a.pptx is joined and
  // joined.ppt is converted at the end.
  QTest::newRow("a legacy file read") << QStringLiteral("old.ppt") << false;
  QTest::newRow("the 97-2003 output") << QStringLiteral("joined.ppt") << true;
}

void JoinInWindowTest::theBarSaysConvertingAndMovesWhileLibreOfficeConverts() {
  QFETCH(QString, converted);
  QFETCH(bool, ppt97);
  QTemporaryDir work;
  const std::string folder = work.path().toStdString();
  saveDeck(folder + "/answer.pptx", "Answer", 2);
  saveDeck(folder + "/a.pptx", "Alpha", 1);
  // The 512-byte old.ppt, the same as in the closing test.
  std::ofstream(folder + "/old.ppt", std::ios::binary) << kOle2Magic << std::string(504, '\0');
  const std::string go = folder + "/go";

  test::FakeDialogs dialogs;
  QtSettingsStore settings;
  PosixFileSystem files;
  test::FakeShell shell;
  ProcessAutomationRegistry registry;
  // Written before the form is made, so the form reads this row's choice.
  settings.write("Quenlow", "Deckweld", "Ppt97Output", ppt97 ? "1" : "0");
  Form1 form({dialogs, settings, files, shell, registry});
  // ConversionProgress wraps the converter with the form's progress and events. The program runs
  // until the watcher creates the file at `go`.
  const auto converter = std::make_shared<ConversionProgress>(
      std::make_shared<engine::LibreOfficeConverter>(engine::LibreOfficeOptions{
          .program = testsupport::StandInOffice(folder + "/bin", folder + "/answer.pptx", go).program()}),
      form.platform().progress, form.platform().events);
  // The returned server is kept for the whole test, so the engine stays registered while the join
  // runs.
  const auto server = engine::registerPresentationEngine(registry, converter);
  // The form keeps a pointer to these steps, which live on the stack until the test ends.
  PowerPointJoinSteps steps(form.platform(), legacyOfficeOver(converter));
  form.setJoinSteps(&steps);
  QCOMPARE(int(form.Form_Load()), int(StartupOutcome::Ready));
  form.show();
  form.listView1().addItem(folder + "/a.pptx");
  if (!ppt97) form.listView1().addItem(folder + "/old.ppt");
  form.findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(work.path());
  auto* bar = form.findChild<QProgressBar*>(QStringLiteral("ProgressBar1"));
  QVERIFY(bar);

  // While the conversion waits, the window's events keep coming: the timer
  // sees the moving bar several times, then lets the conversion finish.
  QStringList seen;
  int busyTicks = 0;
  QTimer watcher;
  watcher.setInterval(0);
  // Notes each new bar text. It counts the ticks where the bar shows the conversion with minimum
  // and maximum both 0, Qt's busy state.
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    const QString text = bar->text();
    if (seen.isEmpty() || seen.back() != text) seen << text;
    if (text != QStringLiteral("Converting: ") + converted) return;
    if (bar->minimum() == 0 && bar->maximum() == 0) ++busyTicks;
    // Only at exactly the fifth busy tick is the go file created, once; later ticks do not create
    // it again.
    if (busyTicks == 5) std::ofstream(go).flush();
  });
  watcher.start();
  QTest::mouseClick(&form.pushButton(2), Qt::LeftButton);
  watcher.stop();
  // Put back to 0 for the tests that follow.
  settings.write("Quenlow", "Deckweld", "Ppt97Output", "0");
  QCOMPARE(dialogs.messageTexts(), std::vector<std::string>{"Done."});
  // Fewer than 5 busy ticks means the events stopped while LibreOffice converted. The notes are
  // shown on failure.
  QVERIFY2(busyTicks >= 5, qPrintable(seen.join(QLatin1Char('|'))));
  // The file's own step is named as before the conversion.
  QVERIFY2(seen.indexOf(QStringLiteral("Processing: ") + (ppt97 ? QStringLiteral("a.pptx") : converted)) >= 0,
           qPrintable(seen.join(QLatin1Char('|'))));
  // After the join the bar is back to its resting text and a 0 to 100 range.
  QCOMPARE(bar->text(), QStringLiteral("Progress Bar"));
  QCOMPARE(bar->maximum(), 100);
  if (ppt97) {
    QVERIFY(startsWith(folder + "/joined.ppt", kOle2Magic));
  } else {
    // 3 slides: a.pptx's one, plus the two of answer.pptx, which the converter's program was given
    // for old.ppt.
    QCOMPARE(slideCount(folder + "/joined.ppt"), 3);
  }
}

// Runs the tests inside a temporary home and passes it to the constructor.
DECKWELD_QTEST_MAIN_IN_TEMP_HOME(JoinInWindowTest)
#include "JoinInWindowTest.moc"
