/*
 * Exercises QtDialogs against real Qt dialogs and checks what each call returns and what the
 * dialog showed. Each dialog test queues an action with whenModalOpens before making the blocking
 * call; the action runs inside that call's own event loop, reads what the dialog shows, and
 * answers it, and the test compares afterwards. The timing tests send synthetic key and mouse
 * events with chosen timestamps to show which input a message box ignores. initTestCase fills a
 * temporary folder that the file and folder tests pick from, and the text helpers are checked
 * directly, with no dialog.
 */
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyleHints>

#include "HeldKey.h"
#include "ModalDriver.h"
#include "TempHome.h"
#include "platform/Failure.h"
#include "platform/qt/FirstMomentFilter.h"
#include "platform/qt/QtDialogs.h"

using namespace deckweld;

// These declarations let QTest::addColumn and QFETCH carry the enum types as data columns.
Q_DECLARE_METATYPE(deckweld::MessageButtons)
Q_DECLARE_METATYPE(deckweld::MessageIcon)
Q_DECLARE_METATYPE(deckweld::MessageResult)

namespace {

// The explicit size keeps embedded NUL bytes, which a plain const char* constructor would stop at.
std::string bytes(const char* text, std::size_t size) { return std::string(text, size); }

// Types names into an open-files or folder dialog and confirms it.
void chooseIn(QWidget* modal, const QString& directory, const QString& typed) {
  // The caller expects a file dialog here, so any other modal fails the QVERIFY.
  auto* dialog = qobject_cast<QFileDialog*>(modal);
  QVERIFY(dialog);
  dialog->setDirectory(directory);
  // The name field is found by its object name in Qt's widget-based file dialog, so this needs the
  // non-native dialog; with a native one the lookup gives null and the check fails.
  auto* nameEdit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  QVERIFY(nameEdit);
  // Several names are typed as quoted, space-separated entries, as in "\"a.pptx\" \"B.PPT\"".
  nameEdit->setText(typed);
  static_cast<QDialog*>(dialog)->accept();
}

}  // namespace

class QtDialogsTest : public QObject {
  Q_OBJECT

 public:
  // The TempHome is not used by this test.
  explicit QtDialogsTest(test::TempHome&) {}

 private slots:
  void initTestCase();
  void lineBreaks_data();
  void lineBreaks();
  void messageBox_data();
  void messageBox();
  void heldKeyDoesNotAnswerABox_data();
  void heldKeyDoesNotAnswerABox();
  void secondClickOfADoubleClickDoesNotAnswerTheNextBox();
  void keyInTheFirstMomentOfABoxGoesPastIt();
  void filterMatchesAsTheWindowsDialog_data();
  void filterMatchesAsTheWindowsDialog();
  void bufferLength_data();
  void bufferLength();
  void openFilesGivesOnePathOrFolderAndNames();
  void openFilesThatDoNotFitFailWith20476();
  void openFilesCancelGivesEmptyText();
  void pickFolder_data();
  void pickFolder();
  void inputBox();

 private:
  // Removed together with its files when the test object is destroyed.
  QTemporaryDir work_;
};

void QtDialogsTest::initTestCase() {
  QDir folder(work_.path());
  // Two presentation names in different letter cases and one non-presentation file are created
  // empty, because only their names matter.
  for (const char* name : {"a.pptx", "B.PPT", "notes.txt"}) {
    QFile file(folder.filePath(QLatin1String(name)));
    QVERIFY(file.open(QIODevice::WriteOnly));
  }
  // The sub folder is the start folder in the pickFolder rows.
  folder.mkpath(QStringLiteral("sub"));
}

void QtDialogsTest::lineBreaks_data() {
  QTest::addColumn<QByteArray>("text");
  QTest::addColumn<QString>("shown");
  // Each kind of break becomes one LF, so "a\r\rb" gives two breaks and "a\rb\r\n\r\nc" gives
  // "a\nb\n\nc" because CR LF counts as one break.
  QTest::newRow("CR LF") << QByteArray("a\r\nb") << "a\nb";
  QTest::newRow("CR") << QByteArray("a\rb") << "a\nb";
  QTest::newRow("LF") << QByteArray("a\nb") << "a\nb";
  QTest::newRow("CR CR") << QByteArray("a\r\rb") << "a\n\nb";
  QTest::newRow("CR then CR LF CR LF") << QByteArray("a\rb\r\n\r\nc") << "a\nb\n\nc";
}

void QtDialogsTest::lineBreaks() {
  QFETCH(QByteArray, text);
  QFETCH(QString, shown);
  QCOMPARE(displayText(text.toStdString()), shown);
}

void QtDialogsTest::messageBox_data() {
  QTest::addColumn<MessageButtons>("buttons");
  QTest::addColumn<MessageIcon>("icon");
  QTest::addColumn<int>("press");  // a QMessageBox::StandardButton, or 0 for Escape
  QTest::addColumn<MessageResult>("result");
  QTest::newRow("OK") << MessageButtons::Ok << MessageIcon::None << int(QMessageBox::Ok) << MessageResult::Ok;
  QTest::newRow("warning") << MessageButtons::Ok << MessageIcon::Warning << int(QMessageBox::Ok)
                           << MessageResult::Ok;
  QTest::newRow("Yes") << MessageButtons::YesNo << MessageIcon::None << int(QMessageBox::Yes)
                       << MessageResult::Yes;
  QTest::newRow("No") << MessageButtons::YesNo << MessageIcon::None << int(QMessageBox::No)
                      << MessageResult::No;
  QTest::newRow("Escape") << MessageButtons::YesNo << MessageIcon::None << 0 << MessageResult::No;
}

void QtDialogsTest::messageBox() {
  QFETCH(MessageButtons, buttons);
  QFETCH(MessageIcon, icon);
  QFETCH(int, press);
  QFETCH(MessageResult, result);
  QString text;
  QString caption;
  // The starting value is neither expected icon, so the comparison below fails if the action never
  // ran.
  QMessageBox::Icon shownIcon = QMessageBox::Critical;
  QMessageBox::StandardButtons offered;
  // The action is queued before messageBox because that call blocks until the box is answered; the
  // action's timer fires inside the box's event loop.
  test::whenModalOpens([&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    QVERIFY(box);
    text = box->text();
    caption = box->windowTitle();
    shownIcon = box->icon();
    offered = box->standardButtons();
    // A press of 0 stands for Escape, which on a Yes/No box must give No.
    if (press == 0) {
      QTest::keyClick(box, Qt::Key_Escape);
    } else {
      box->button(QMessageBox::StandardButton(press))->click();
    }
  });
  QtDialogs dialogs;
  // The message mixes a lone CR with CR LF pairs to check the same line-break conversion as
  // displayText.
  const std::string message = "PowerPoint may be open.\rUse Ctrl+Alt+Del > Task Manager.\r\n\r\nProceed?";
  QCOMPARE(dialogs.messageBox(message, buttons, icon, "Deckweld"), result);
  QCOMPARE(text, QStringLiteral("PowerPoint may be open.\nUse Ctrl+Alt+Del > Task Manager.\n\nProceed?"));
  QCOMPARE(caption, QStringLiteral("Deckweld"));
  // Only Warning is expected to show an icon; MessageIcon::None expects no icon.
  QCOMPARE(shownIcon, icon == MessageIcon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon);
  QCOMPARE(offered, buttons == MessageButtons::YesNo ? (QMessageBox::Yes | QMessageBox::No)
                                                     : QMessageBox::StandardButtons(QMessageBox::Ok));
}

void QtDialogsTest::heldKeyDoesNotAnswerABox_data() {
  QTest::addColumn<int>("key");
  QTest::addColumn<bool>("marked");
  QTest::newRow("Return, repeats marked") << int(Qt::Key_Return) << true;
  QTest::newRow("Return, repeats unmarked") << int(Qt::Key_Return) << false;
  QTest::newRow("Enter, repeats marked") << int(Qt::Key_Enter) << true;
  QTest::newRow("Escape, repeats unmarked") << int(Qt::Key_Escape) << false;
}

// A key held down since before the box opened sends it only repeats: a
// release and a press at the same moment, most of them marked as repeats by
// the window system. They go past the box; the next real press answers it.
void QtDialogsTest::heldKeyDoesNotAnswerABox() {
  QFETCH(int, key);
  QFETCH(bool, marked);
  bool openAfterRepeats = false;
  test::whenModalOpens([&](QWidget* modal) {
    // Past the box's first moment, in which it takes no key at all.
    QTest::qWait(int(kFirstMomentMilliseconds) + 50);
    QWidget* focused = modal->focusWidget() ? modal->focusWidget() : modal;
    test::sendHeldKey(focused, key, marked, 70000, 70200);
    // The box is checked for being open before the real press at 70450, which must be the press
    // that answers it.
    openAfterRepeats = modal->isVisible();
    test::sendKeyEvent(focused, QEvent::KeyPress, key, false, 70450);
  });
  QtDialogs dialogs;
  QCOMPARE(dialogs.messageBox("Done.", MessageButtons::Ok, MessageIcon::None, "Deckweld"), MessageResult::Ok);
  QVERIFY2(openAfterRepeats, "the repeats of a held key answered the box");
}

// The first click of a double click answers a box, the next box opens under
// the pointer, and the second click finds it there: it goes past. A click
// after the box's first moment answers it.
void QtDialogsTest::secondClickOfADoubleClickDoesNotAnswerTheNextBox() {
  // Each click is a press and a release 60 ms apart, both with explicit timestamps, sent straight
  // to the box's OK button.
  const auto click = [](QWidget* modal, quint64 at) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    QAbstractButton* ok = box ? box->button(QMessageBox::Ok) : nullptr;
    if (!ok) return;
    const QPointF inside = QRectF(ok->rect()).center();
    QMouseEvent press(QEvent::MouseButtonPress, inside, ok->mapToGlobal(inside), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    press.setTimestamp(at);
    QApplication::sendEvent(ok, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, inside, ok->mapToGlobal(inside), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    release.setTimestamp(at + 60);
    QApplication::sendEvent(ok, &release);
  };
  QtDialogs dialogs;
  test::whenModalOpens([&](QWidget* modal) {
    // The first box is clicked only after its first moment, so this click answers it and ends the
    // first release at 50060.
    QTest::qWait(int(kFirstMomentMilliseconds) + 50);
    click(modal, 50000);
  });
  dialogs.messageBox("First report", MessageButtons::Ok, MessageIcon::Warning, "Application Error");
  const quint64 interval = quint64(QGuiApplication::styleHints()->mouseDoubleClickInterval());
  bool openAfterSecondClick = false;
  test::whenModalOpens([&](QWidget* modal) {
    // This click lands half a double-click interval after the first release, so it counts as the
    // second click of a double click; with a 400 ms interval it lands at 50260.
    click(modal, 50000 + 60 + interval / 2);
    openAfterSecondClick = modal->isVisible();
    QTest::qWait(int(kFirstMomentMilliseconds) + 50);
    // Two intervals after the first release is well outside any double click, so this click
    // answers the box; with a 400 ms interval it lands at 50860.
    click(modal, 50000 + 60 + interval * 2);
  });
  dialogs.messageBox("Second report", MessageButtons::Ok, MessageIcon::Warning, "Application Error");
  QVERIFY2(openAfterSecondClick, "the second click of a double click answered the next box");
}

// A key from the window system that reaches a box as it opens was pressed
// before it could be read; one pressed after that moment answers it.
void QtDialogsTest::keyInTheFirstMomentOfABoxGoesPastIt() {
  bool openAfterEarlyKey = false;
  test::whenModalOpens([&](QWidget* modal) {
    QWidget* focused = modal->focusWidget() ? modal->focusWidget() : modal;
    const auto press = [&](quint64 at) {
      QKeyEvent event(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
      event.setTimestamp(at);
      QApplication::sendEvent(focused, &event);
    };
    // Sent at once, inside the box's first moment, so it must not answer the box.
    press(30000);
    openAfterEarlyKey = modal->isVisible();
    QTest::qWait(int(kFirstMomentMilliseconds) + 50);
    // The timestamp lies 60 ms past the first moment, measured from the early key's timestamp.
    press(30000 + kFirstMomentMilliseconds + 60);
  });
  QtDialogs dialogs;
  QCOMPARE(dialogs.messageBox("Done.", MessageButtons::Ok, MessageIcon::None, "Deckweld"), MessageResult::Ok);
  QVERIFY2(openAfterEarlyKey, "a key that came as the box opened answered it");
}

void QtDialogsTest::filterMatchesAsTheWindowsDialog_data() {
  QTest::addColumn<int>("filter");
  QTest::addColumn<QString>("name");
  QTest::addColumn<bool>("shown");
  QTest::newRow("pptx") << 0 << "a.pptx" << true;
  QTest::newRow("upper case") << 0 << "B.PPT" << true;
  QTest::newRow("pps") << 0 << "talk.pps" << true;
  QTest::newRow("odp") << 0 << "talk.odp" << false;
  QTest::newRow("text") << 0 << "notes.txt" << false;
  QTest::newRow("no extension") << 0 << "README" << false;
  QTest::newRow("all: text") << 1 << "notes.txt" << true;
  QTest::newRow("all: no extension") << 1 << "README" << true;
}

void QtDialogsTest::filterMatchesAsTheWindowsDialog() {
  QFETCH(int, filter);
  QFETCH(QString, name);
  QFETCH(bool, shown);
  // The filter string is in description|pattern pairs ending with '|', and each pair must become
  // one Qt name-filter entry.
  const QStringList filters = qtNameFilters("PowerPoint Files (*.p*)|*.p*|All Files (*.*)|*.*|");
  QCOMPARE(filters.size(), 2);
  // Qt takes the patterns from the last parenthesised group.
  const QString entry = filters[filter];
  // This takes the text after the last '(' and drops the closing ')', so "Name (p1 p2)" gives "p1
  // p2".
  const QString patterns = entry.mid(entry.lastIndexOf(QLatin1Char('(')) + 1).chopped(1);
  bool matched = false;
  for (const QString& pattern : patterns.split(QLatin1Char(' '))) {
    // Matching is case sensitive, so "B.PPT" passes only if the converted entry holds a pattern
    // for upper-case extensions itself. "README" passes under the second filter only if a pattern
    // there matches names without a dot.
    matched = matched || QRegularExpression::fromWildcard(pattern, Qt::CaseSensitive).match(name).hasMatch();
  }
  QCOMPARE(matched, shown);
  // The description text from the original pair must stay at the start of each entry.
  QVERIFY(entry.startsWith(filter == 0 ? QStringLiteral("PowerPoint Files (*.p*)")
                                       : QStringLiteral("All Files (*.*)")));
}

void QtDialogsTest::bufferLength_data() {
  QTest::addColumn<QByteArray>("result");
  QTest::addColumn<int>("length");
  // The expected length is the character count plus two: "/d/a.ppt" has 8 characters and gives 10,
  // and the NUL-separated list has 14 and gives 16.
  QTest::newRow("one path") << QByteArray("/d/a.ppt") << 10;
  QTest::newRow("folder and two names") << QByteArray("/d\0a.ppt\0b.ppt", 14) << 16;
  // The string has 8 characters but 10 UTF-8 bytes; the expected 10 shows that characters, not
  // bytes, are counted.
  QTest::newRow("letters beyond ASCII count once") << QByteArray("/å/ö.ppt") << 10;
}

void QtDialogsTest::bufferLength() {
  QFETCH(QByteArray, result);
  QFETCH(int, length);
  QCOMPARE(openFilesBufferLength(std::string(result.constData(), static_cast<std::size_t>(result.size()))),
           long(length));
}

void QtDialogsTest::openFilesGivesOnePathOrFolderAndNames() {
  QtDialogs dialogs;
  OpenFilesRequest request{"Add File(s) - Hold Ctrl to select multiple files",
                           "PowerPoint Files (*.p*)|*.p*|All Files (*.*)|*.*|", 0x280201, 30000};
  QString title;
  test::whenModalOpens([&](QWidget* modal) {
    title = modal->windowTitle();
    chooseIn(modal, work_.path(), QStringLiteral("a.pptx"));
  });
  // A single chosen file comes back as its full path.
  QCOMPARE(dialogs.openFiles(request), (work_.path() + QStringLiteral("/a.pptx")).toStdString());
  QCOMPARE(title, QStringLiteral("Add File(s) - Hold Ctrl to select multiple files"));

  test::whenModalOpens(
      [&](QWidget* modal) { chooseIn(modal, work_.path(), QStringLiteral("\"a.pptx\" \"B.PPT\"")); });
  const std::string several = dialogs.openFiles(request);
  const std::string folder = work_.path().toStdString();
  // Several files come back as the folder, then each name preceded by a NUL, with no NUL at the
  // end.
  QCOMPARE(several, folder + bytes("\0a.pptx\0B.PPT", 13));
}

void QtDialogsTest::openFilesThatDoNotFitFailWith20476() {
  QtDialogs dialogs;
  const std::string expected = work_.path().toStdString() + bytes("\0a.pptx\0B.PPT", 13);
  // A limit equal to the result size plus two must succeed and one less must fail, which matches
  // the plus-two rows of bufferLength.
  const int fits = static_cast<int>(expected.size()) + 2;
  for (const int limit : {fits, fits - 1}) {
    OpenFilesRequest request{"Add", "All Files (*.*)|*.*|", QtDialogs::kAllowMultiSelect, limit};
    test::whenModalOpens(
        [&](QWidget* modal) { chooseIn(modal, work_.path(), QStringLiteral("\"a.pptx\" \"B.PPT\"")); });
    long number = 0;
    std::string result;
    try {
      result = dialogs.openFiles(request);
    } catch (const Failure& failure) {
      number = failure.number();
    }
    if (limit == fits) {
      QCOMPARE(result, expected);
    } else {
      // When the result does not fit, a Failure with this number is expected instead of a
      // truncated result.
      QCOMPARE(number, 20476L);
    }
  }
}

void QtDialogsTest::openFilesCancelGivesEmptyText() {
  QtDialogs dialogs;
  test::whenModalOpens([](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); });
  // A cancelled dialog gives an empty string rather than a failure.
  QCOMPARE(dialogs.openFiles({"Add", "All Files (*.*)|*.*|", QtDialogs::kAllowMultiSelect, 30000}),
           std::string());
}

void QtDialogsTest::pickFolder_data() {
  QTest::addColumn<QString>("start");
  QTest::addColumn<QString>("opensIn");  // empty: the dialog's own choice
  QTest::addColumn<bool>("accept");
  QTest::addColumn<QString>("result");
  const QString sub = work_.path() + QStringLiteral("/sub");
  QTest::newRow("start folder") << sub << sub << true << sub;
  // A trailing separator on the start folder must neither change where the dialog opens nor appear
  // in the result.
  QTest::newRow("start folder with separator") << sub + QLatin1Char('/') << sub << true << sub;
  QTest::newRow("root") << "/"
                        << "/" << true << "/";
  // A start folder that does not exist leaves the open location to the dialog, and the check below
  // only requires that it is not the missing folder.
  QTest::newRow("gone") << work_.path() + QStringLiteral("/gone") << "" << false << "";
  QTest::newRow("cancel") << sub << sub << false << "";
}

void QtDialogsTest::pickFolder() {
  QFETCH(QString, start);
  QFETCH(QString, opensIn);
  QFETCH(bool, accept);
  QFETCH(QString, result);
  QString openedIn;
  QString title;
  bool onlyFolders = false;
  test::whenModalOpens([&](QWidget* modal) {
    auto* dialog = qobject_cast<QFileDialog*>(modal);
    QVERIFY(dialog);
    title = dialog->windowTitle();
    // The open location is read before the dialog is answered, because answering it ends the
    // dialog.
    openedIn = dialog->directory().absolutePath();
    onlyFolders =
        dialog->fileMode() == QFileDialog::Directory && dialog->testOption(QFileDialog::ShowDirsOnly);
    if (accept) {
      static_cast<QDialog*>(dialog)->accept();
    } else {
      dialog->reject();
    }
  });
  QtDialogs dialogs;
  // An accepted dialog returns the folder it was opened in, since the action changes nothing; a
  // cancelled one returns an empty string.
  QCOMPARE(QString::fromStdString(dialogs.pickFolder("Please select folder:", start.toStdString())), result);
  QCOMPARE(title, QStringLiteral("Please select folder:"));
  QVERIFY(onlyFolders);
  if (!opensIn.isEmpty()) {
    QCOMPARE(openedIn, opensIn);
  } else {
    QVERIFY(openedIn != start);
  }
}

void QtDialogsTest::inputBox() {
  QtDialogs dialogs;
  QString label;
  QString caption;
  QString prefilled;
  test::whenModalOpens([&](QWidget* modal) {
    auto* input = qobject_cast<QInputDialog*>(modal);
    QVERIFY(input);
    label = input->labelText();
    caption = input->windowTitle();
    prefilled = input->textValue();
    input->setTextValue(QStringLiteral("odp"));
    input->accept();
  });
  // The lone CR pairs in the prompt must reach the label as LF pairs, and the third argument must
  // prefill the text field.
  QCOMPARE(dialogs.inputBox("Enter file extension to load:\r\r(* for all files)", "Deckweld", "ppt"),
           std::string("odp"));
  QCOMPARE(label, QStringLiteral("Enter file extension to load:\n\n(* for all files)"));
  QCOMPARE(caption, QStringLiteral("Deckweld"));
  QCOMPARE(prefilled, QStringLiteral("ppt"));

  test::whenModalOpens([](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); });
  // A cancelled input box gives an empty string, even though a default text was given.
  QCOMPARE(dialogs.inputBox("Enter file extension to load:", "Deckweld", "ppt"), std::string());
}

DECKWELD_QTEST_MAIN_IN_TEMP_HOME(QtDialogsTest)
#include "QtDialogsTest.moc"
