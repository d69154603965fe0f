// How the window looks and answers the keyboard with the fonts this machine
// has, run once at 100 % and once at 200 % (QT_SCALE_FACTOR=2): captions fit
// their buttons, message boxes show their whole title and open above the
// window, tab order follows reading order, Enter presses the focused button.
#include <QAccessible>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

#include "FakeAutomation.h"
#include "FakeDialogs.h"
#include "ModalDriver.h"
#include "TempHome.h"
#include "TestPlatform.h"
#include "app/listview/FileListView.h"
#include "app/window/CaptionFit.h"
#include "app/window/Form1.h"
#include "filelist/NamedFiles.h"
#include "platform/posix/PosixFileSystem.h"
#include "platform/qt/QtDialogs.h"
#include "platform/qt/QtSettingsStore.h"

using namespace deckweld;

// QtTest object run by DECKWELD_QTEST_MAIN_IN_TEMP_HOME under a temporary HOME. Each private slot
// is one test, bracketed by init and cleanup. Every test reads the window that init builds, except
// boxOfTheCommandLineOpensOverTheWindow, which builds its own.
class WindowLookTest : public QObject {
  Q_OBJECT

 public:
  // The main macro constructs the test as TestClass(home), so the constructor has to accept a
  // TempHome&; nothing here keeps it.
  explicit WindowLookTest(test::TempHome&) {}

 private slots:
  void init();
  void cleanup();
  void everyCaptionFitsItsButton();
  void layoutStaysAsDrawnUp();
  void messageBoxesShowTheirWholeTitleAboveTheWindow_data();
  void messageBoxesShowTheirWholeTitleAboveTheWindow();
  void tabFollowsReadingOrderAndEnterPresses();
  void boxOfTheCommandLineOpensOverTheWindow();
  void everyControlHasAnAccessibleName();

 private:
  QtDialogs dialogs_;
  QtSettingsStore settings_;
  PosixFileSystem files_;
  test::FakeShell shell_;
  std::unique_ptr<ProcessAutomationRegistry> registry_;
  std::unique_ptr<test::FakeAutomationServer> server_;
  std::unique_ptr<Form1> form_;
};

// QtTest calls this before every test function, so each test starts with a fresh registry,
// automation server and window. The server registers in the registry before the Form1 services
// take the registry by reference.
void WindowLookTest::init() {
  registry_ = std::make_unique<ProcessAutomationRegistry>();
  server_ = std::make_unique<test::FakeAutomationServer>();
  server_->registerIn(*registry_);
  form_ = std::make_unique<Form1>(Form1Services{dialogs_, settings_, files_, shell_, *registry_});
  // The form's end-program action is replaced by a no-op, so nothing the window does ends the test
  // process.
  form_->setEndProgram([] {});
  // Message boxes from dialogs_ get the form as owner;
  // messageBoxesShowTheirWholeTitleAboveTheWindow checks exactly this parent.
  dialogs_.setOwner(form_.get());
  QCOMPARE(form_->Form_Load(), StartupOutcome::Ready);
  form_->show();
  // Waiting for exposure means that geometry, font and focus checks run on a window the platform
  // has really shown, at whatever scale factor the run uses.
  QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
}

// Destroys the window after each test; registry and server live on until the next init replaces
// them.
void WindowLookTest::cleanup() { form_.reset(); }

void WindowLookTest::everyCaptionFitsItsButton() {
  const auto buttons = form_->findChildren<QPushButton*>();
  // The window must carry exactly seven push buttons; adding or removing one fails here before any
  // caption is measured.
  QCOMPARE(buttons.size(), 7);
  for (QPushButton* button : buttons) {
    const int textWidth = QFontMetrics(button->font()).horizontalAdvance(button->text());
    // captionRoom is the width the caption may use. The failure message names the button, caption,
    // measured width, room, button width and font, so a failure at 200 % can be read without a
    // debugger.
    QVERIFY2(textWidth <= captionRoom(*button),
             qPrintable(QStringLiteral("%1: \"%2\" takes %3 px of %4 (button %5 px, %6 pt %7)")
                            .arg(button->objectName(), button->text())
                            .arg(textWidth)
                            .arg(captionRoom(*button))
                            .arg(button->width())
                            .arg(button->font().pointSizeF())
                            .arg(button->font().family())));
    // The room for a caption may never be wider than the button itself.
    QVERIFY(captionRoom(*button) <= button->width());
    QVERIFY(button->font().pointSizeF() >= 6.0);
    // The face drawn is the one the window was drawn up for, or the one with
    // its metrics, whenever this machine has either.
    const QFontInfo drawn(button->font());
    QVERIFY(drawn.bold());
    const QStringList planned = {QStringLiteral("Arial"), QStringLiteral("Liberation Sans")};
    const QStringList installed = QFontDatabase::families();
    // The family check applies only when one of the planned faces is installed; on a machine with
    // neither, any fallback face passes.
    if (installed.contains(planned[0]) || installed.contains(planned[1])) {
      QVERIFY2(planned.contains(drawn.family()), qPrintable(drawn.family()));
    }
  }
}

void WindowLookTest::layoutStaysAsDrawnUp() {
  // Sizes are in the window's own pixels, whatever the scale.
  QCOMPARE(form_->size(), QSize(536, 411));
  // The expected geometries are exact, so any change to the drawn-up layout must update these
  // rectangles.
  QCOMPARE(form_->pushButton(4).geometry(), QRect(272, 217, 256, 27));
  QCOMPARE(form_->pushButton(12).geometry(), QRect(464, 20, 40, 23));
}

void WindowLookTest::messageBoxesShowTheirWholeTitleAboveTheWindow_data() {
  QTest::addColumn<QString>("text");
  QTest::addColumn<QString>("title");
  // Each row is one message box, as its text and its title; the error report row has the longest
  // text and a longer title than the short rows.
  QTest::newRow("Done.") << "Done."
                         << "Deckweld";
  QTest::newRow("No files added.") << "No files added."
                                   << "Deckweld";
  QTest::newRow("error report") << "Error 53 File not found in Form1.PushButton2_Click at line 132"
                                << "Application Error";
}

void WindowLookTest::messageBoxesShowTheirWholeTitleAboveTheWindow() {
  QFETCH(QString, text);
  QFETCH(QString, title);
  int boxWidth = 0;
  QWidget* parent = nullptr;
  bool visible = false;
  bool active = false;
  // whenModalOpens runs the lambda once the box is modal, while messageBox below is still blocked
  // in its loop. The values are copied out because a failing check inside the lambda only returns
  // from the lambda.
  test::whenModalOpens([&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    QVERIFY(box);
    boxWidth = box->width();
    parent = box->parentWidget();
    visible = box->isVisible();
    active = QTest::qWaitForWindowActive(box);
    // Return closes the box with Ok, which lets messageBox return so the QCOMPARE below can see
    // MessageResult::Ok.
    QTest::keyClick(box, Qt::Key_Return);
  });
  QCOMPARE(
      dialogs_.messageBox(text.toStdString(), MessageButtons::Ok, MessageIcon::None, title.toStdString()),
      MessageResult::Ok);
  // The title is measured in a bold copy of the application font. kTitleBarAllowance is the extra
  // width the box must have beyond that, so a 90 px title needs a box at least 90 +
  // kTitleBarAllowance px wide.
  QFont titleFont = QApplication::font();
  titleFont.setBold(true);
  const int titleWidth = QFontMetrics(titleFont).horizontalAdvance(title);
  QVERIFY2(boxWidth >= titleWidth + kTitleBarAllowance,
           qPrintable(QStringLiteral("box %1 px, title %2 px").arg(boxWidth).arg(titleWidth)));
  QCOMPARE(parent, form_.get());
  QVERIFY(visible);
  QVERIFY(active);
}

// deckweld FILE... naming a file that is not there says so as the window is
// shown, before any window manager has placed it: the box opens over the
// window, and the window in the middle of the screen, not in its corner.
void WindowLookTest::boxOfTheCommandLineOpensOverTheWindow() {
  // The window from init is replaced by a new one, because this test needs showCentred rather than
  // show, before any window manager has placed it.
  form_ = std::make_unique<Form1>(Form1Services{dialogs_, settings_, files_, shell_, *registry_});
  form_->setEndProgram([] {});
  dialogs_.setOwner(form_.get());
  QCOMPARE(form_->Form_Load(), StartupOutcome::Ready);
  form_->showCentred();
  QRect box;
  QRect window;
  // Both geometries are taken while the box is open; the box is then closed with its Ok button so
  // addNamedFiles can return.
  test::whenModalOpens([&](QWidget* modal) {
    box = modal->frameGeometry();
    window = form_->frameGeometry();
    if (auto* message = qobject_cast<QMessageBox*>(modal)) message->button(QMessageBox::Ok)->click();
  });
  // A named file that does not exist in the program folder makes the window report it in a modal
  // box.
  addNamedFiles(form_->platform(), {files_.programFolder() + "/not-there.pptx"});
  // An empty rectangle means the box never opened.
  QVERIFY(!box.isEmpty());
  const QRect screen = form_->screen()->availableGeometry();
  // Two points count as near when their Manhattan distance is at most 4 px: centres offset by (3,
  // 1) pass, and centres offset by (3, 2) fail.
  const auto near = [](const QPoint& a, const QPoint& b) { return (a - b).manhattanLength() <= 4; };
  QVERIFY2(near(box.center(), window.center()),
           qPrintable(QStringLiteral("box centre %1,%2, window centre %3,%4")
                          .arg(box.center().x())
                          .arg(box.center().y())
                          .arg(window.center().x())
                          .arg(window.center().y())));
  QVERIFY2(near(window.center(), screen.center()),
           qPrintable(QStringLiteral("window at %1,%2").arg(window.x()).arg(window.y())));
}

void WindowLookTest::tabFollowsReadingOrderAndEnterPresses() {
  const QStringList readingOrder = {"PushButton3", "ListView1", "PushButton1",  "PushButton4", "PushButton6",
                                    "PushButton7", "Text1",     "PushButton12", "PushButton2"};
  // The window must be active for focus changes and key clicks to reach its widgets.
  form_->activateWindow();
  form_->findChild<QWidget*>(readingOrder.front())->setFocus(Qt::TabFocusReason);
  QStringList visited;
  // Records the focused widget and then presses Tab, once per control, so the ninth Tab must wrap
  // focus back to the first control.
  for (int i = 0; i < readingOrder.size(); ++i) {
    QWidget* focused = QApplication::focusWidget();
    QVERIFY(focused);
    visited << focused->objectName();
    QTest::keyClick(focused, Qt::Key_Tab);
  }
  QCOMPARE(visited, readingOrder);
  QCOMPARE(QApplication::focusWidget()->objectName(), readingOrder.front());

  // Enter on the focused Clear List empties the list.
  form_->listView1().addItem("/decks/a.pptx");
  QPushButton& clear = form_->pushButton(6);
  clear.setFocus(Qt::TabFocusReason);
  QTest::keyClick(&clear, Qt::Key_Return);
  QCOMPARE(form_->listView1().count(), 0);

  // Delete in the list removes the selected entry.
  form_->listView1().addItem("/decks/a.pptx");
  form_->listView1().addItem("/decks/b.pptx");
  // List positions count from 1 here: selecting 1 picks a.pptx, so after Delete the only entry
  // left, b.pptx, sits at position 1.
  form_->listView1().select(1);
  form_->listView1().setFocus(Qt::TabFocusReason);
  QTest::keyClick(&form_->listView1(), Qt::Key_Delete);
  QCOMPARE(form_->listView1().count(), 1);
  QCOMPARE(form_->listView1().text(1), std::string("/decks/b.pptx"));
}

void WindowLookTest::everyControlHasAnAccessibleName() {
  // Covers the nine tab stops plus Frame1 and ProgressBar1, which take no focus but still need a
  // name to be spoken.
  for (const char* name : {"PushButton3", "ListView1", "PushButton1", "PushButton4", "PushButton6",
                           "PushButton7", "Frame1", "Text1", "PushButton12", "PushButton2", "ProgressBar1"}) {
    QWidget* control = form_->findChild<QWidget*>(QLatin1String(name));
    QVERIFY2(control, name);
    // A widget without an accessible interface yields null, which the next check turns into a
    // failure naming the control.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(control);
    QVERIFY2(accessible, name);
    const QString spoken = accessible->text(QAccessible::Name);
    QVERIFY2(!spoken.isEmpty(), name);
    // "..." says nothing to someone who cannot see the button.
    QVERIFY2(spoken != QStringLiteral("..."), name);
  }
}

// Expands to main, which builds TempHome before QApplication so that HOME and XDG_CONFIG_HOME are
// set before Qt reads them.
DECKWELD_QTEST_MAIN_IN_TEMP_HOME(WindowLookTest)
#include "WindowLookTest.moc"
