// ListView1 as the window uses it: a FileListView in a top-level window with
// its handlers, driven by real Qt drag-and-drop, mouse and key events on the
// offscreen platform.
#include <QMimeData>
#include <QScrollBar>
#include <QUrl>
#include <QtTest>
#include <filesystem>
#include <memory>

#include "FakeDialogs.h"
#include "TempTree.h"
#include "TestPlatform.h"
#include "app/listview/FileListView.h"
#include "app/window/ListView1Events.h"

using namespace deckweld;
using namespace deckweld::test;
using Names = std::vector<std::string>;

namespace {

// The parts of the main window the list needs, laid out as the window does,
// with the list's handlers attached as the window attaches them.
struct ListWindow {
  // Builds the window at a fixed size, with the list placed and titled inside it. The column width
  // 7000 / 15 comes to 466 pixels after integer division. The view is a child of window, which
  // deletes it.
  ListWindow() {
    window.setFixedSize(536, 411);
    view = new FileListView(&window);
    view->setGeometry(8, 42, 520, 169);
    view->setHeaderLabels({"PowerPoint File(s)"});
    view->setColumnWidth(0, 7000 / 15);
    // The fake window fills the pointer, progress and event pump slots, and the view itself serves
    // as the list control, so the handlers act on the real widget.
    platform = std::make_unique<Platform>(
        Platform{dialogs, settings, files, shell, registry, pointer, pointer, pointer, text1, *view});
    handlers = std::make_unique<ListView1Events>(*platform);
    // Handlers are attached last, so no event reaches them before the platform they use exists.
    view->setEvents(handlers.get());
  }
  // Moves the window so its top sits at screenTop, which lets a test put the list low on the
  // screen. A failing QVERIFY here returns only from this helper.
  void show(int screenTop) {
    window.move(0, screenTop);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
  }

  FakeDialogs dialogs;
  MemorySettings settings;
  PosixFileSystem files;
  FakeShell shell;
  ProcessAutomationRegistry registry;
  FakeWindow pointer;
  FakeTextBox text1;
  QWidget window;
  FileListView* view = nullptr;
  std::unique_ptr<Platform> platform;
  std::unique_ptr<ListView1Events> handlers;
};

}  // namespace

class FileListViewTest : public QObject {
  Q_OBJECT

 private:
  // Rebuilt in init and dropped in cleanup, so no test sees another test's entries.
  std::unique_ptr<ListWindow> w;
  std::unique_ptr<TempTree> tree;

  // Entry indices are one-based, as FileListView::text takes them; rowCenter converts to Qt's
  // zero-based top-level index.
  Names texts() const {
    Names result;
    for (int i = 1; i <= w->view->count(); ++i) result.push_back(w->view->text(i));
    return result;
  }
  QPoint rowCenter(int index) const {
    return w->view->visualItemRect(w->view->topLevelItem(index - 1)).center();
  }
  // Wraps each path as a local file URL, the form a file drag carries.
  static std::unique_ptr<QMimeData> filesData(const Names& paths) {
    auto data = std::make_unique<QMimeData>();
    QList<QUrl> urls;
    for (const auto& path : paths) urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path)));
    data->setUrls(urls);
    return data;
  }
  // Drags data over the list and releases it there; true when the list took it.
  bool dropOnList(const QMimeData& data) {
    // All three events are sent straight to the viewport and handled before sendEvent returns. The
    // drop is sent even when enter or move was refused, so a refused drag must also leave the list
    // unchanged on drop.
    QWidget* target = w->view->viewport();
    const QPoint at(20, 20);
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    QDragMoveEvent move(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &move);
    const bool accepted = enter.isAccepted() && move.isAccepted();
    QDropEvent drop(QPointF(at), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    return accepted && drop.isAccepted();
  }
  // Mouse events as the platform sends them while a button is held.
  void press(int index) { QTest::mousePress(w->view->viewport(), Qt::LeftButton, {}, rowCenter(index)); }
  // Built by hand so the event reports the left button as held while its own button is NoButton,
  // as a real held move does.
  void moveHeld(const QPoint& at) {
    QWidget* target = w->view->viewport();
    QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(target->mapToGlobal(at)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &move);
  }
  void release(const QPoint& at) { QTest::mouseRelease(w->view->viewport(), Qt::LeftButton, {}, at); }
  void fill(const Names& entries) {
    for (const auto& entry : entries) w->view->addItem(entry);
  }

 private slots:
  // Each test starts with a fresh window shown at the top of the screen and an empty temporary
  // tree.
  void init() {
    w = std::make_unique<ListWindow>();
    w->show(0);
    tree = std::make_unique<TempTree>();
  }
  void cleanup() {
    w.reset();
    tree.reset();
  }

  // Dropped paths are listed as given and in drop order. A non-deck file, a name already listed
  // and a path that does not exist are all added, with no message.
  void droppedFilesAreAddedInDropOrderAsGiven() {
    tree->file("c.txt");
    tree->file("a.ppt");
    const Names dropped{tree->path("c.txt"), tree->path("a.ppt"), tree->path("no-such-file.pptx")};
    fill({tree->path("a.ppt")});
    QVERIFY(dropOnList(*filesData(dropped)));
    QCOMPARE(texts(), (Names{tree->path("a.ppt"), dropped[0], dropped[1], dropped[2]}));
    QVERIFY(w->dialogs.messages.empty());
  }

  // The expected order follows the file system's own listing of deck. Only a.ppt and b.txt are
  // kept, because the lock and hidden files are refused, and the subfolder's file comes after the
  // folder's own files.
  void droppedFolderAddsItsAcceptedFilesFolderByFolder() {
    tree->folder("deck/sub");
    for (const char* name :
         {"deck/a.ppt", "deck/b.txt", "deck/~$a.ppt", "deck/.hidden.ppt", "deck/sub/c.ppt"}) {
      tree->file(name);
    }
    Names expected;
    for (const auto& name : tree->listingOrder("deck")) {
      if (name == "a.ppt" || name == "b.txt") expected.push_back(tree->path("deck/" + name));
    }
    expected.push_back(tree->path("deck/sub/c.ppt"));
    QVERIFY(dropOnList(*filesData({tree->path("deck")})));
    QCOMPARE(texts(), expected);
  }

  // Each dropped item is handled in turn: B's file, then the hidden read-only file, then A's file.
  // Being read-only lets .locked.ppt in despite its hidden name.
  void droppedFileAndFoldersKeepTheDropOrder() {
    tree->folder("A");
    tree->folder("B");
    tree->file("A/a.ppt");
    tree->file("B/b.ppt");
    tree->file(".locked.ppt");
    tree->readOnly(".locked.ppt");
    QVERIFY(dropOnList(*filesData({tree->path("B"), tree->path(".locked.ppt"), tree->path("A")})));
    QCOMPARE(texts(), (Names{tree->path("B/b.ppt"), tree->path(".locked.ppt"), tree->path("A/a.ppt")}));
  }

  // The drop is still accepted even though it adds nothing.
  void droppedEmptyFolderAddsNothing() {
    tree->folder("empty");
    QVERIFY(dropOnList(*filesData({tree->path("empty")})));
    QVERIFY(texts().empty());
  }

  // Covers text holding a path, raw image data, a remote URL, and a mix of local and remote URLs.
  void dataWithoutAFileListCannotBeDropped_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("text") << "text";
    QTest::newRow("image") << "image";
    QTest::newRow("remote address") << "remote";
    QTest::newRow("local and remote") << "mixed";
  }
  // The list refuses the whole drop, so in the mixed case even the local file is not added.
  void dataWithoutAFileListCannotBeDropped() {
    QFETCH(QString, kind);
    tree->file("a.ppt");
    QMimeData data;
    if (kind == "text") data.setText(QString::fromStdString(tree->path("a.ppt")));
    if (kind == "image") data.setData("image/png", QByteArray("\x89PNG", 4));
    if (kind == "remote") data.setUrls({QUrl("https://example.com/deck.ppt")});
    if (kind == "mixed") {
      data.setUrls({QUrl::fromLocalFile(QString::fromStdString(tree->path("a.ppt"))),
                    QUrl("https://example.com/deck.ppt")});
    }
    QVERIFY(!dropOnList(data));
    QVERIFY(texts().empty());
  }

  // Moves 2 pixels above and below each row's centre. Each crossing exchanges the dragged entry
  // with its neighbour, so entry 1 walks to the end with the selection, and release sets the list
  // pointer to 1.
  void slowDragMovesTheEntryStepByStep() {
    fill({"/d/1.ppt", "/d/2.ppt", "/d/3.ppt", "/d/4.ppt"});
    press(1);
    for (int index = 1; index <= 4; ++index) {
      moveHeld(rowCenter(index) + QPoint(0, -2));
      moveHeld(rowCenter(index) + QPoint(0, 2));
    }
    release(rowCenter(4));
    QCOMPARE(texts(), (Names{"/d/2.ppt", "/d/3.ppt", "/d/4.ppt", "/d/1.ppt"}));
    QCOMPARE(w->view->indexOf(w->view->selectedItem()), 4);
    QCOMPARE(w->view->listPointer(), 1);
  }

  // A single move from row 1 to row 4 swaps just those two entries; 2 and 3 keep their places, and
  // the selection follows to 4.
  void jumpExchangesOnlyWithTheEntryLandedOn() {
    fill({"/d/1.ppt", "/d/2.ppt", "/d/3.ppt", "/d/4.ppt"});
    press(1);
    moveHeld(rowCenter(4));
    release(rowCenter(4));
    QCOMPARE(texts(), (Names{"/d/4.ppt", "/d/2.ppt", "/d/3.ppt", "/d/1.ppt"}));
    QCOMPARE(w->view->indexOf(w->view->selectedItem()), 4);
  }

  // Entries with equal text are not exchanged and the selection stays on row 1; this is checked
  // before release.
  void equalTextChangesNothing() {
    fill({"/d/same.ppt", "/d/same.ppt", "/d/other.ppt"});
    press(1);
    moveHeld(rowCenter(2));
    QCOMPARE(texts(), (Names{"/d/same.ppt", "/d/same.ppt", "/d/other.ppt"}));
    QCOMPARE(w->view->indexOf(w->view->selectedItem()), 1);
    release(rowCenter(2));
  }

  // QTest::mouseMove after release carries no held button, so nothing is reordered.
  void movingWithoutAButtonChangesNothing() {
    fill({"/d/1.ppt", "/d/2.ppt"});
    press(1);
    release(rowCenter(1));
    QTest::mouseMove(w->view->viewport(), rowCenter(2));
    QCOMPARE(texts(), (Names{"/d/1.ppt", "/d/2.ppt"}));
  }

  void reorderScrollsNearTheBottomOfTheScreenOnly_data() {
    QTest::addColumn<int>("screenTop");
    QTest::addColumn<bool>("scrolls");
    QTest::newRow("list high on the screen") << 0 << false;
    QTest::newRow("list low on the screen") << 500 << true;
  }
  // Forty entries overflow the viewport. The loop stops at the last entry whose whole row lies
  // inside it: topLevelItem(last) is entry last + 1, so last ends on the final fully shown entry,
  // for example 10 when entry 11 is cut off.
  void reorderScrollsNearTheBottomOfTheScreenOnly() {
    QFETCH(int, screenTop);
    QFETCH(bool, scrolls);
    w->show(screenTop);
    for (int i = 1; i <= 40; ++i) w->view->addItem("/d/" + std::to_string(i) + ".ppt");
    QApplication::processEvents();
    // The last entry shown whole.
    int last = 1;
    while (last < 40 &&
           w->view->viewport()->rect().contains(w->view->visualItemRect(w->view->topLevelItem(last)))) {
      ++last;
    }
    QVERIFY(last > 2 && last < 40);
    // Dragging entry 1 onto that row exchanges the two. Only with the window placed 500 pixels
    // down does the target sit near the bottom of the screen and make the list scroll.
    press(1);
    moveHeld(rowCenter(last));
    release(rowCenter(last));
    QCOMPARE(w->view->text(last), std::string("/d/1.ppt"));
    QCOMPARE(w->view->verticalScrollBar()->value() > 0, scrolls);
  }

  // Press and release on row 2 select it, and focus lets the view receive the keys. Pointer 11
  // blocks Delete, Backspace never removes, and Delete while idle removes entry 2.
  void deleteKeyRemovesTheSelectedEntryUnlessBusy() {
    fill({"/d/1.ppt", "/d/2.ppt", "/d/3.ppt"});
    press(2);
    release(rowCenter(2));
    w->view->setFocus();
    w->pointer.setPointer(11);
    QTest::keyClick(w->view, Qt::Key_Delete);
    QCOMPARE(texts(), (Names{"/d/1.ppt", "/d/2.ppt", "/d/3.ppt"}));
    w->pointer.setPointer(0);
    QTest::keyClick(w->view, Qt::Key_Backspace);
    QCOMPARE(texts(), (Names{"/d/1.ppt", "/d/2.ppt", "/d/3.ppt"}));
    QTest::keyClick(w->view, Qt::Key_Delete);
    QCOMPARE(texts(), (Names{"/d/1.ppt", "/d/3.ppt"}));
  }

  // Pointer 11 blocks a double-click on row 2; with pointer 0 the same double-click removes that
  // row.
  void doubleClickRemovesTheSelectedEntryUnlessBusy() {
    fill({"/d/1.ppt", "/d/2.ppt", "/d/3.ppt"});
    w->pointer.setPointer(11);
    QTest::mouseDClick(w->view->viewport(), Qt::LeftButton, {}, rowCenter(2));
    QCOMPARE(texts(), (Names{"/d/1.ppt", "/d/2.ppt", "/d/3.ppt"}));
    w->pointer.setPointer(0);
    QTest::mouseDClick(w->view->viewport(), Qt::LeftButton, {}, rowCenter(2));
    QCOMPARE(texts(), (Names{"/d/1.ppt", "/d/3.ppt"}));
    // Below the last entry: the entry selected at that moment goes. The
    // double-click comes as a mouse does it: a whole click, then the second
    // press as a double-click, then its release.
    press(1);
    release(rowCenter(1));
    const QPoint below(20, w->view->viewport()->height() - 5);
    QTest::mouseClick(w->view->viewport(), Qt::LeftButton, {}, below);
    // A click below the last entry leaves entry 1 selected, and the double-click there removes it,
    // leaving /d/3.ppt.
    QCOMPARE(w->view->selectedItems().size(), 1);
    QTest::mouseDClick(w->view->viewport(), Qt::LeftButton, {}, below);
    QCOMPARE(texts(), (Names{"/d/3.ppt"}));
  }
};

// QTEST_MAIN builds the application and runs each private slot as a test between init and cleanup;
// the included moc output supplies what Q_OBJECT declares in this .cpp.
QTEST_MAIN(FileListViewTest)
#include "FileListViewTest.moc"
