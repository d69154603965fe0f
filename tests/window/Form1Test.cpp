/*
 * Tests the main window, Form1, built from fake dialogs, a fake desktop, a real settings store,
 * the real file system and a process automation registry that holds a fake automation server or
 * nothing. Before each test, init deletes the settings file, resets the dialogs and builds a fresh
 * form through makeForm; cleanup destroys it. Most tests send input events straight to named
 * controls and then check the widgets, the stored settings and the messages the fake dialogs
 * recorded. The close-during-join test runs a separate probe program, because closing the window
 * there ends its process, and then reads that program's log.
 */
#include <QFile>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <memory>
#include <vector>

#include "FakeAutomation.h"
#include "FakeDialogs.h"
#include "HeldKey.h"
#include "TempHome.h"
#include "TestPlatform.h"
#include "app/listview/FileListView.h"
#include "app/window/CaptionFit.h"
#include "app/window/Form1.h"
#include "app/window/LabelledProgressBar.h"
#include "platform/Failure.h"
#include "platform/posix/PosixFileSystem.h"
#include "platform/qt/QtEventPump.h"
#include "platform/qt/QtSettingsStore.h"

using namespace deckweld;

namespace {

// The join's operations: the first writes the output; the first call may
// click Start Joining again through the event queue.
class QueueingSteps : public JoinSteps {
 public:
  // Writes four bytes to the target; the third field reports success only if the file opened and
  // all four bytes were written. The other fields are fixed.
  EntryResult CreateTarget(const std::string& source, const std::string& target) override {
    record("create " + source);
    QFile out(QString::fromStdString(target));
    const bool written = out.open(QIODevice::WriteOnly) && out.write("deck") == 4;
    return EntryResult{1, 1, written, false, {}};
  }
  // Ignores the target and always reports the same fixed success, so only the order of calls is
  // checked.
  EntryResult AppendTarget(const std::string& source, const std::string&) override {
    record("append " + source);
    return EntryResult{1, 1, true, false, {}};
  }
  // Logs the call; std::exchange clears clickAgain as it posts the click, so only the first
  // recorded call queues a click. The queued click runs only when something pumps the event queue
  // during the join.
  void record(const std::string& call) {
    calls << QString::fromStdString(call);
    if (clickAgain)
      QMetaObject::invokeMethod(std::exchange(clickAgain, nullptr), "click", Qt::QueuedConnection);
  }
  // Every create and append, in the order the join made them.
  QStringList calls;
  // Button to click once through the queue; null means no click is queued.
  QPushButton* clickAgain = nullptr;
};

// sendEvent delivers at once, so whatever pointer rule the move sets up can be checked as soon as
// this returns. No button is held, so this is a plain hover.
void moveOver(QWidget* widget, QPoint at) {
  QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(widget, &move);
}

}  // namespace

// settings_ and files_ live for the whole run, while the registry, the server and the form are
// rebuilt by makeForm.
class Form1Test : public QObject {
  Q_OBJECT

 public:
  // The TempHome is held by reference, so it must outlive this object.
  explicit Form1Test(test::TempHome& home) : home_(home) {}

 private slots:
  void init();
  void cleanup();
  void windowSizeAndCaption();
  void controlsStandInRowsInsideTheWindow();
  void buttonCaptionsAndFonts_data();
  void buttonCaptionsAndFonts();
  void listColumnHoverTextAndProgressBar();
  void firstStartShowsAndStoresTheDesktopFolder();
  void startWithoutTheServerShowsOnlyTheNotInstalledMessage();
  void pointerFollowsTheRules();
  void typingStoresEveryChange();
  void browseButtonFillsTheOutputFolder();
  void startJoiningRefusesAnEmptyList();
  void aSecondClickDuringAJoinDoesNothing();
  void aHeldKeyPressesStartJoiningOnce_data();
  void aHeldKeyPressesStartJoiningOnce();
  void progressTextIsShownExactly();
  void closingTheWindowDuringAJoinEndsTheProgram();
  void altArrowsMoveTheSelectedEntries();
  void ctrlZBringsBackTheLastRemovalOrClearList();
  void listKeysDoNothingWhileTheWindowIsBusy();
  void text1ContextMenuHasTheEditActionsAndThePpt97Item();

 private:
  // qFatal aborts the whole run, so no test goes on with a null control when an object name is
  // wrong.
  template <class T = QWidget>
  T* control(const char* name) {
    auto* found = form_->findChild<T*>(QLatin1String(name));
    if (!found) qFatal("no control %s", name);
    return found;
  }
  // "<missing>" comes back only when the key is absent, which lets tests tell an unstored value
  // from a stored empty one.
  std::string setting(const char* key) { return settings_.read("Quenlow", "Deckweld", key, "<missing>"); }
  void makeForm(bool withServer = true);
  // A loaded window whose list holds entries, the given ones selected.
  FileListView& listWith(const QStringList& entries, const std::vector<int>& selected);
  static QStringList texts(const FileListView& list);

  test::TempHome& home_;
  test::FakeDialogs dialogs_;
  QtSettingsStore settings_;
  PosixFileSystem files_;
  test::FakeShell shell_;
  std::unique_ptr<ProcessAutomationRegistry> registry_;
  std::unique_ptr<test::FakeAutomationServer> server_;
  // form_ is built over *registry_ and the services above, so it must go before they do.
  std::unique_ptr<Form1> form_;
  // Set by the end-program callback in place of really ending the test process.
  bool ended_ = false;
};

// Removing the settings file makes each test start as a first start with nothing stored; without
// it, Text1 would carry over from earlier tests.
void Form1Test::init() {
  QFile::remove(home_.configFile());
  dialogs_ = test::FakeDialogs();
  ended_ = false;
  makeForm();
}

// The old form is destroyed first, before the registry and server it was built over are replaced.
void Form1Test::makeForm(bool withServer) {
  form_.reset();
  registry_ = std::make_unique<ProcessAutomationRegistry>();
  server_ = std::make_unique<test::FakeAutomationServer>();
  // Without registration the registry stays empty, and Form_Load reports Ended (see the
  // not-installed test).
  if (withServer) server_->registerIn(*registry_);
  form_ = std::make_unique<Form1>(Form1Services{dialogs_, settings_, files_, shell_, *registry_});
  form_->setEndProgram([this] { ended_ = true; });
}

void Form1Test::cleanup() { form_.reset(); }

void Form1Test::windowSizeAndCaption() {
  QCOMPARE(form_->Form_Load(), StartupOutcome::Ready);
  form_->show();
  QCOMPARE(form_->windowTitle(), QStringLiteral("Deckweld"));
  QCOMPARE(form_->size(), QSize(536, 411));
  QCOMPARE(form_->minimumSize(), form_->maximumSize());
  QVERIFY(dialogs_.messages.empty());
}

// The controls stand in rows, top to bottom: Help, the list, two rows of two
// buttons, the output folder frame (the folder box and its browse button),
// Start Joining and the progress bar. Each lies inside its parent, none
// overlaps another; the full-width ones share one column centred in the
// window, and each pair of buttons splits that column.
void Form1Test::controlsStandInRowsInsideTheWindow() {
  // Rows from top to bottom; within a row, names run from left to right.
  const std::vector<std::vector<const char*>> rows = {{"PushButton3"},
                                                      {"ListView1"},
                                                      {"PushButton1", "PushButton4"},
                                                      {"PushButton6", "PushButton7"},
                                                      {"Frame1"},
                                                      {"PushButton2"},
                                                      {"ProgressBar1"}};
  // The list's geometry defines the shared column. Centring means the left margin equals
  // width-1-right within a pixel: with a width of 536 and a list from 35 to 500, both margins are
  // 35.
  const QRect column = control("ListView1")->geometry();
  QVERIFY(!column.isEmpty());
  QVERIFY(qAbs(column.left() - (form_->width() - 1 - column.right())) <= 1);
  // Starts at -1 so the first row may begin at y = 0.
  int bottomOfRowAbove = -1;
  std::vector<QWidget*> all;
  for (const auto& row : rows) {
    const QWidget* first = control(row.front());
    const QWidget* last = control(row.back());
    // Only the row's first control has to touch the left edge and only its last the right edge.
    QCOMPARE(first->geometry().left(), column.left());
    QCOMPARE(last->geometry().right(), column.right());
    for (const char* name : row) {
      QWidget* widget = control(name);
      all.push_back(widget);
      QVERIFY2(widget->parentWidget() == form_.get(), name);
      QVERIFY2(!widget->geometry().isEmpty(), name);
      QVERIFY2(form_->rect().contains(widget->geometry()), name);
      QVERIFY2(widget->geometry().top() > bottomOfRowAbove, name);
      // Equal top, height and width within a row mean that two buttons split the column equally.
      QCOMPARE(widget->geometry().top(), first->geometry().top());
      QCOMPARE(widget->geometry().height(), first->geometry().height());
      QCOMPARE(widget->geometry().width(), first->geometry().width());
    }
    // Any control of the row would do, since all share its top and height.
    bottomOfRowAbove = first->geometry().bottom();
  }
  // Inside the frame: the folder box, then its browse button, on one line.
  QWidget* frame = control("Frame1");
  QWidget* text1 = control("Text1");
  QWidget* browse = control("PushButton12");
  // The folder box and the browse button must share one line inside the frame.
  for (QWidget* inner : {text1, browse}) {
    QCOMPARE(inner->parentWidget(), frame);
    QVERIFY(frame->rect().contains(inner->geometry()));
    QCOMPARE(inner->geometry().top(), text1->geometry().top());
    QCOMPARE(inner->geometry().height(), text1->geometry().height());
  }
  QVERIFY(text1->geometry().right() < browse->geometry().left());
  QVERIFY(text1->geometry().width() > browse->geometry().width());
  // Checks every pair of the 9 top-level controls, 36 pairs in all, and names both controls of any
  // overlap.
  for (std::size_t a = 0; a < all.size(); ++a) {
    for (std::size_t b = a + 1; b < all.size(); ++b) {
      QVERIFY2(!all[a]->geometry().intersects(all[b]->geometry()),
               qPrintable(all[a]->objectName() + " overlaps " + all[b]->objectName()));
    }
  }
}

// Each row's tag is the button's object name, which the test reads back through currentDataTag.
void Form1Test::buttonCaptionsAndFonts_data() {
  QTest::addColumn<QString>("caption");
  QTest::newRow("PushButton3") << "Help";
  QTest::newRow("PushButton1") << "Add PowerPoint File(s)";
  QTest::newRow("PushButton4") << "Add All PowerPoint File(s) In Folder";
  QTest::newRow("PushButton6") << "Clear List";
  QTest::newRow("PushButton7") << "Load Sample/Example Files";
  QTest::newRow("PushButton12") << "...";
  QTest::newRow("PushButton2") << "Start Joining";
}

void Form1Test::buttonCaptionsAndFonts() {
  QFETCH(QString, caption);
  auto* button = control<QPushButton>(QTest::currentDataTag());
  QCOMPARE(button->text(), caption);
  QCOMPARE(button->font().family(), captionFontFamily());
  QVERIFY(button->font().bold());
  // The drawn-up size, or a smaller one where the caption would not fit:
  // which fonts are installed decides the number, never whether it fits.
  const double points = button->font().pointSizeF();
  // 11.25 points is the upper bound and 6.0 the floor.
  QVERIFY2(points <= 11.25 && points >= 6.0, qPrintable(QString::number(points)));
  // Measures the caption at a trial size against the room the button gives it.
  const auto fitsAt = [&](double size) {
    QFont font = button->font();
    font.setPointSizeF(size);
    return QFontMetrics(font).horizontalAdvance(button->text()) <= captionRoom(*button);
  };
  // Either the caption fits at the chosen size, or the size has reached the 6.0 floor, where it
  // may still be too wide.
  QVERIFY2(fitsAt(points) || points == 6.0, qPrintable(QString::number(points)));
}

void Form1Test::listColumnHoverTextAndProgressBar() {
  form_->Form_Load();
  auto* list = control<FileListView>("ListView1");
  QCOMPARE(list->columnCount(), 1);
  QCOMPARE(list->headerItem()->text(0), QStringLiteral("PowerPoint File(s)"));
  // Either width is accepted, a difference of one pixel.
  QVERIFY2(list->columnWidth(0) == 466 || list->columnWidth(0) == 467,
           qPrintable(QString::number(list->columnWidth(0))));
  QCOMPARE(list->toolTip(),
           QStringLiteral("Drag and drop files here. Double-click item to remove it. Move | line to "
                          "right and out of window to reveal full names."));
  QCOMPARE(list->font().pointSizeF(), 9.0);
  auto* frame = control<QGroupBox>("Frame1");
  QCOMPARE(frame->title(), QStringLiteral("Save Results To This Folder"));
  QCOMPARE(frame->font().pointSizeF(), 9.0);
  auto* bar = control<LabelledProgressBar>("ProgressBar1");
  QCOMPARE(bar->minimum(), 0);
  QCOMPARE(bar->maximum(), 100);
  QCOMPARE(bar->value(), 0);
  QCOMPARE(bar->text(), QStringLiteral("Progress Bar"));
}

// A first start puts the Desktop folder under HOME, with a trailing slash, into Text1, stores it
// and writes the settings file.
void Form1Test::firstStartShowsAndStoresTheDesktopFolder() {
  QCOMPARE(setting("Text1"), std::string("<missing>"));
  form_->Form_Load();
  const QString desktop = home_.path() + QStringLiteral("/Desktop/");
  QCOMPARE(control<QLineEdit>("Text1")->text(), desktop);
  QCOMPARE(QString::fromStdString(setting("Text1")), desktop);
  QVERIFY(QFile::exists(home_.configFile()));

  // The next start shows what was stored, also when it is empty.
  settings_.write("Quenlow", "Deckweld", "Text1", "");
  // No init runs here, so the settings file written above is kept for the new form.
  makeForm();
  form_->Form_Load();
  QCOMPARE(control<QLineEdit>("Text1")->text(), QString());
}

// The ended start shows just the one message and never the window; the folder is not stored, so
// start-up stopped before the default folder was written.
void Form1Test::startWithoutTheServerShowsOnlyTheNotInstalledMessage() {
  makeForm(false);
  QCOMPARE(form_->Form_Load(), StartupOutcome::Ended);
  QCOMPARE(dialogs_.messages.size(), std::size_t{1});
  QCOMPARE(dialogs_.messages[0].text,
           std::string("PowerPoint is not installed on this computer. You need to have it "
                       "installed to use this software without error."));
  QCOMPARE(dialogs_.messages[0].caption, std::string("Deckweld"));
  QVERIFY(!form_->isVisible());
  QCOMPARE(setting("Text1"), std::string("<missing>"));
}

// The pointer value after a move, and the cursor shape it gives, are checked for each kind of
// control.
void Form1Test::pointerFollowsTheRules() {
  // The hand comes from HAND-M.CUR beside the program.
  form_->Form_Load();
  form_->show();
  WindowPointer& pointer = form_->platform().pointer;
  QCOMPARE(form_->cursor().shape(), Qt::ArrowCursor);

  moveOver(control("PushButton2"), {10, 10});
  QCOMPARE(pointer.pointer(), 99);
  QCOMPARE(form_->cursor().shape(), Qt::BitmapCursor);
  QCOMPARE(form_->cursor().hotSpot(), QPoint(10, 1));

  // Over the frame itself the pointer goes back to 0, the arrow.
  moveOver(control("Frame1"), {4, 48});
  QCOMPARE(pointer.pointer(), 0);
  QCOMPARE(form_->cursor().shape(), Qt::ArrowCursor);

  // A button inside the frame: the frame does not take the move over.
  moveOver(control("PushButton12"), {5, 5});
  QCOMPARE(pointer.pointer(), 99);
  moveOver(control("Text1"), {5, 5});
  QCOMPARE(pointer.pointer(), 0);
  // Help first sets the hand, so the move over the form that follows must be what resets it to 0.
  moveOver(control("PushButton3"), {5, 5});
  moveOver(form_.get(), {2, 2});
  QCOMPARE(pointer.pointer(), 0);
  // The progress bar has no rule of its own and passes nothing on.
  moveOver(control("PushButton3"), {5, 5});
  moveOver(control("ProgressBar1"), {5, 5});
  QCOMPARE(pointer.pointer(), 99);

  // While the value is 11 (a wait cursor), no move over any control changes it.
  pointer.setPointer(11);
  QCOMPARE(form_->cursor().shape(), Qt::WaitCursor);
  for (const char* name : {"PushButton1", "PushButton7", "Text1", "PushButton12"})
    moveOver(control(name), {5, 5});
  moveOver(form_.get(), {2, 2});
  QCOMPARE(pointer.pointer(), 11);
  QCOMPARE(form_->cursor().shape(), Qt::WaitCursor);
}

// Each keystroke writes the setting at once. Typing "/tmp" stores "/", "/t", "/tm" and "/tmp" in
// turn, and Backspace then stores "/tm".
void Form1Test::typingStoresEveryChange() {
  auto* text1 = control<QLineEdit>("Text1");
  text1->setFocus();
  QString typed;
  for (const QChar c : QStringLiteral("/tmp")) {
    QTest::keyClick(text1, c.toLatin1());
    typed += c;
    QCOMPARE(QString::fromStdString(setting("Text1")), typed);
  }
  QTest::keyClick(text1, Qt::Key_Backspace);
  QCOMPARE(setting("Text1"), std::string("/tm"));

  // The program setting the same text is no change.
  settings_.write("Quenlow", "Deckweld", "Text1", "elsewhere");
  form_->platform().outputFolder.setText("/tm");
  QCOMPARE(setting("Text1"), std::string("elsewhere"));
}

// The first answer "/" fills and stores the folder; the second, empty answer leaves Text1 as it
// was.
void Form1Test::browseButtonFillsTheOutputFolder() {
  dialogs_.folderAnswers = {"/", ""};
  QTest::mouseClick(control("PushButton12"), Qt::LeftButton);
  QCOMPARE(dialogs_.folderRequests.size(), std::size_t{1});
  QCOMPARE(dialogs_.folderRequests[0].first, std::string("Please select folder:"));
  QCOMPARE(control<QLineEdit>("Text1")->text(), QStringLiteral("/"));
  QCOMPARE(setting("Text1"), std::string("/"));
  QCOMPARE(setting("LastFolderDot"), std::string("/"));

  QTest::mouseClick(control("PushButton12"), Qt::LeftButton);
  // The second request opens at "/", the folder picked last time.
  QCOMPARE(dialogs_.folderRequests[1].second, std::string("/"));
  QCOMPARE(control<QLineEdit>("Text1")->text(), QStringLiteral("/"));
}

// The refusal also puts the pointer back to 0.
void Form1Test::startJoiningRefusesAnEmptyList() {
  QTest::mouseClick(control("PushButton2"), Qt::LeftButton);
  QCOMPARE(dialogs_.messageTexts(), std::vector<std::string>{"No files added."});
  QCOMPARE(form_->platform().pointer.pointer(), 0);
}

void Form1Test::aSecondClickDuringAJoinDoesNothing() {
  QTemporaryDir output;
  QueueingSteps steps;
  // The first join step queues one more click on Start Joining.
  steps.clickAgain = control<QPushButton>("PushButton2");
  form_->setJoinSteps(&steps);
  form_->platform().outputFolder.setText(output.path().toStdString() + "/");
  form_->listView1().addItem("/decks/a.pptx");
  form_->listView1().addItem("/decks/b.pptx");
  int clicks = 0;
  connect(control<QPushButton>("PushButton2"), &QPushButton::clicked, this, [&clicks] { ++clicks; });
  QTest::mouseClick(control("PushButton2"), Qt::LeftButton);
  // The second click came through the join's own event pumping.
  QCOMPARE(clicks, 2);
  QCOMPARE(steps.calls, (QStringList{"create /decks/a.pptx", "append /decks/b.pptx"}));
  QCOMPARE(dialogs_.messageTexts(), std::vector<std::string>{"Done."});
  QVERIFY(!form_->joinDriver().joinRunning());
}

// Return is tried with its repeats both marked and unmarked; Enter and Space only with repeats
// marked.
void Form1Test::aHeldKeyPressesStartJoiningOnce_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<bool>("marked");
  QTest::newRow("Return, repeats marked") << int(Qt::Key_Return) << true;
  QTest::newRow("Return, repeats unmarked") << int(Qt::Key_Return) << false;
  QTest::newRow("Enter, repeats marked") << int(Qt::Key_Enter) << true;
  QTest::newRow("Space, repeats marked") << int(Qt::Key_Space) << true;
}

// The key that answered the last box of a join, still held, reaches Start
// Joining (it keeps the focus after a join) only as repeats.
void Form1Test::aHeldKeyPressesStartJoiningOnce() {
  QFETCH(int, key);
  QFETCH(bool, marked);
  auto* start = control<QPushButton>("PushButton2");
  start->setFocus();
  // Sends the key as held, with timestamps from 90000 to 90200; no message means none of its
  // repeats clicked.
  test::sendHeldKey(start, key, marked, 90000, 90200);
  QVERIFY2(dialogs_.messageTexts().empty(), "a repeat of a held key started a join");
  // A new press and release afterwards does click, and with an empty list the click gives "No
  // files added.".
  test::sendKeyEvent(start, QEvent::KeyPress, key, false, 90450);
  test::sendKeyEvent(start, QEvent::KeyRelease, key, false, 90520);
  QCOMPARE(dialogs_.messageTexts(), std::vector<std::string>{"No files added."});
}

void Form1Test::progressTextIsShownExactly() {
  ProgressDisplay& progress = form_->platform().progress;
  // The text is shown as given; %p and %v are not replaced as in a QProgressBar format.
  progress.setText("Processing: 100%p %v.pptx");
  QCOMPARE(control<LabelledProgressBar>("ProgressBar1")->text(), QStringLiteral("Processing: 100%p %v.pptx"));
  progress.setValue(66);
  QCOMPARE(progress.value(), 66);
  // A value above 100 throws Failure number 380 and leaves the old value of 66.
  try {
    progress.setValue(101);
    QFAIL("a value above 100 was taken");
  } catch (const Failure& failure) {
    QCOMPARE(failure.number(), 380L);
  }
  QCOMPARE(progress.value(), 66);
}

// Runs in a separate process because closing during a join ends the program. HOME and
// XDG_CONFIG_HOME point into the temporary folder so its settings stay there, and the offscreen
// platform needs no display.
void Form1Test::closingTheWindowDuringAJoinEndsTheProgram() {
  QTemporaryDir work;
  const QString log = work.path() + QStringLiteral("/log");
  QDir(work.path()).mkpath(QStringLiteral("out"));
  QDir(work.path()).mkpath(QStringLiteral("home/.config"));
  QProcess probe;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("HOME"), work.path() + QStringLiteral("/home"));
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), work.path() + QStringLiteral("/home/.config"));
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  probe.setProcessEnvironment(environment);
  probe.start(QCoreApplication::applicationDirPath() + QStringLiteral("/spine_probe"),
              {QStringLiteral("close-during-join"), log, work.path() + QStringLiteral("/out")});
  // Waits at most 60 seconds for the probe.
  QVERIFY(probe.waitForFinished(60000));
  QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
  QCOMPARE(probe.exitCode(), 0);

  QFile file(log);
  QVERIFY(file.open(QIODevice::ReadOnly));
  const QString steps = QString::fromUtf8(file.readAll());
  // Both steps ran, and nothing was logged after the append: neither "Done." nor "Join failed".
  QVERIFY2(steps.contains(QStringLiteral("create /decks/a.pptx\nappend /decks/b.pptx\n")), qPrintable(steps));
  QVERIFY2(steps.endsWith(QStringLiteral("append /decks/b.pptx\n")), qPrintable(steps));
  QVERIFY(!steps.contains(QStringLiteral("Done.")));
  QVERIFY(!steps.contains(QStringLiteral("Join failed")));
}

// Loads the form, aborting the run if start-up was not Ready, adds the entries and selects the
// given entries, numbered from 1.
FileListView& Form1Test::listWith(const QStringList& entries, const std::vector<int>& selected) {
  if (form_->Form_Load() != StartupOutcome::Ready) qFatal("the window did not load");
  FileListView& list = form_->listView1();
  for (const QString& entry : entries) list.addItem(entry.toStdString());
  list.selectEntries(selected);
  return list;
}

// Entries are numbered from 1 to count.
QStringList Form1Test::texts(const FileListView& list) {
  QStringList result;
  for (int i = 1; i <= list.count(); ++i) result << QString::fromStdString(list.text(i));
  return result;
}

// "b" and "d" (entries 2 and 4) each move down by one: a c b e d, with selection 3 and 5.
void Form1Test::altArrowsMoveTheSelectedEntries() {
  FileListView& list = listWith({"a", "b", "c", "d", "e"}, {2, 4});
  QCOMPARE(list.selectedEntries(), (std::vector<int>{2, 4}));
  QTest::keyClick(&list, Qt::Key_Down, Qt::AltModifier);
  QCOMPARE(texts(list), (QStringList{"a", "c", "b", "e", "d"}));
  QCOMPARE(list.selectedEntries(), (std::vector<int>{3, 5}));
  // At the bottom nothing moves; the key does not move the current entry either.
  QTest::keyClick(&list, Qt::Key_Down, Qt::AltModifier);
  QCOMPARE(texts(list), (QStringList{"a", "c", "b", "e", "d"}));
  QCOMPARE(list.selectedEntries(), (std::vector<int>{3, 5}));
  // Two moves up: a b c d e with selection 2 and 4, then b a d c e with selection 1 and 3.
  QTest::keyClick(&list, Qt::Key_Up, Qt::AltModifier);
  QTest::keyClick(&list, Qt::Key_Up, Qt::AltModifier);
  QCOMPARE(texts(list), (QStringList{"b", "a", "d", "c", "e"}));
  QCOMPARE(list.selectedEntries(), (std::vector<int>{1, 3}));
  // A plain arrow still only moves the selection.
  QTest::keyClick(&list, Qt::Key_Down);
  QCOMPARE(texts(list), (QStringList{"b", "a", "d", "c", "e"}));
}

// Delete takes out "b"; Ctrl+Z puts it back in its place and selects it again.
void Form1Test::ctrlZBringsBackTheLastRemovalOrClearList() {
  FileListView& list = listWith({"a", "b", "c"}, {2});
  QTest::keyClick(&list, Qt::Key_Delete);
  QCOMPARE(texts(list), (QStringList{"a", "c"}));
  QTest::keyClick(&list, Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(texts(list), (QStringList{"a", "b", "c"}));
  QCOMPARE(list.selectedEntries(), (std::vector<int>{2}));

  // Clear List can be undone the same way, but only the last removal is kept.
  QTest::mouseClick(control("PushButton6"), Qt::LeftButton);
  QCOMPARE(list.count(), 0);
  QTest::keyClick(&list, Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(texts(list), (QStringList{"a", "b", "c"}));
  // One level only.
  QTest::keyClick(&list, Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(texts(list), (QStringList{"a", "b", "c"}));
  QVERIFY(dialogs_.messages.empty());
}

// Delete takes out "c". Under the hourglass, Alt+Up and Ctrl+Z are both ignored; once the pointer
// is back to default, Ctrl+Z restores "c".
void Form1Test::listKeysDoNothingWhileTheWindowIsBusy() {
  FileListView& list = listWith({"a", "b", "c"}, {3});
  QTest::keyClick(&list, Qt::Key_Delete);
  list.selectEntries({2});
  form_->platform().pointer.setPointer(Pointer::Hourglass);
  QTest::keyClick(&list, Qt::Key_Up, Qt::AltModifier);
  QTest::keyClick(&list, Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(texts(list), (QStringList{"a", "b"}));
  form_->platform().pointer.setPointer(Pointer::Default);
  QTest::keyClick(&list, Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(texts(list), (QStringList{"a", "b", "c"}));
}

void Form1Test::text1ContextMenuHasTheEditActionsAndThePpt97Item() {
  // With PPT97 output made available, the menu item is expected in both menus.
  form_->setPpt97Available(true);
  form_->show();
  QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
  auto* text1 = control<QLineEdit>("Text1");
  // The menu Text1 shows on a right click, as the user gets it.
  QContextMenuEvent request(QContextMenuEvent::Mouse, QPoint(5, 5), text1->mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(text1, &request);
  // QTRY waits, because the menu can pop up only through the event loop.
  QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr);
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  // Qt's own edit actions (no translation is loaded: their English texts).
  QStringList names;
  // Removes the & mnemonic markers and the shortcut text after a tab, so the actions can be
  // compared by their plain names.
  for (QAction* action : menu->actions()) names << action->text().remove('&').section('\t', 0, 0);
  QVERIFY2(names.contains(QStringLiteral("Copy")) && names.contains(QStringLiteral("Paste")),
           qPrintable(names.join('|')));
  // The same QAction object belongs to both the Text1 menu and the frame's menu, so both show one
  // checked state.
  QVERIFY(menu->actions().contains(&form_->ppt97Item()));
  // One item for both menus: the frame's menu holds the same action.
  QVERIFY(control("Frame1")->actions().contains(&form_->ppt97Item()));
  QAction& item = form_->ppt97Item();
  QVERIFY(item.isCheckable());
  QVERIFY(item.text().contains(QStringLiteral("some shapes may be lost")));
  QVERIFY(!item.isChecked());
  // Each trigger toggles the item and stores "1" or "0" at once; the second trigger, with the menu
  // closed, shows this works from outside the menu as well.
  item.trigger();
  QVERIFY(item.isChecked());
  QCOMPARE(setting("Ppt97Output"), std::string("1"));
  menu->close();
  item.trigger();
  QVERIFY(!item.isChecked());
  QCOMPARE(setting("Ppt97Output"), std::string("0"));
}

DECKWELD_QTEST_MAIN_IN_TEMP_HOME(Form1Test)
#include "Form1Test.moc"
