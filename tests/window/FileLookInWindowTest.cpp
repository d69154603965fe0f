// Resting the pointer on an entry of the real window's file list: the tooltip
// says "Reading…" at once, then the file's slide count, page size and
// first-slide picture as soon as the engine has read them; a second look is
// at hand at once, and a file changed since is read again.
#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QHelpEvent>
#include <QImage>
#include <QTemporaryDir>
#include <QToolTip>
#include <QtTest>

#include "EngineWindow.h"
#include "FakeDialogs.h"
#include "TempHome.h"
#include "app/listview/FileListView.h"
#include "app/listview/FilePreviews.h"
#include "app/window/Form1.h"
#include "filelist/PreviewText.h"
#include "tools/deckbuilder/DeckBuilder.h"

using namespace deckweld;

namespace {

// Reading and decoding may take long on a busy machine; a look never should.
constexpr int kReadLimitMs = 60000;

std::string jpeg(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(QColor(0xC0, 0x40, 0x20));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "JPEG");
  return bytes.toStdString();
}

void saveDeck(const QString& path, int slides, deckbuilder::SlideSize size, bool thumbnail) {
  deckbuilder::DeckBuilder deck("Look");
  deck.setSlideSize(size);
  for (int i = 0; i < slides; ++i) deck.addSlide(deckbuilder::SlideSpec());
  if (thumbnail) deck.setThumbnail(deckbuilder::PictureSpec::fromBytes(jpeg(320, 240), "jpeg", 320, 240));
  deck.save(path.toStdString());
}

// What the platform sends when the pointer comes to rest at `at` (the list
// viewport's coordinates).
void restPointer(FileListView& list, QPoint at) {
  QHelpEvent event(QEvent::ToolTip, at, list.viewport()->mapToGlobal(at));
  QApplication::sendEvent(list.viewport(), &event);
}

void restPointerOnEntry(FileListView& list, int index) {
  restPointer(list, list.visualItemRect(list.topLevelItem(index - 1)).center());
}

const QString kReading = QString::fromUtf8(kPreviewReadingText);

}  // namespace

class FileLookInWindowTest : public QObject {
  Q_OBJECT

 public:
  explicit FileLookInWindowTest(test::TempHome& home) : home_(home) {}

 private slots:
  void cleanup() { QToolTip::hideText(); }
  void theTooltipTurnsFromReadingToTheDecksLookAndIsReadAgainWhenChanged();
  void anUnreadableFileSaysSoAndTheEmptyAreaKeepsTheHint();

 private:
  test::TempHome& home_;
};

void FileLookInWindowTest::theTooltipTurnsFromReadingToTheDecksLookAndIsReadAgainWhenChanged() {
  QTemporaryDir work;
  const QString path = work.path() + QStringLiteral("/look.pptx");
  saveDeck(path, 3, deckbuilder::SlideSize::standard(), true);

  test::EngineWindow<test::FakeDialogs> window;
  auto& form = window.form;
  QCOMPARE(int(form.Form_Load()), int(StartupOutcome::Ready));
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  FileListView& list = form.listView1();
  list.addItem(path.toStdString());

  // The file is read on another thread: nothing of it can be here yet.
  restPointerOnEntry(list, 1);
  QCOMPARE(QToolTip::text(), kReading);
  // The look replaces "Reading…" while it is still shown.
  QTRY_VERIFY_WITH_TIMEOUT(QToolTip::text().contains(QStringLiteral("Slides: 3")), kReadLimitMs);
  QString look = QToolTip::text();
  QVERIFY2(look.contains(QStringLiteral("Page: 25.4 x 19.05 cm (4:3)")), qPrintable(look));
  // The 320 x 240 picture, fitted to the tooltip's 240 x 180.
  QVERIFY2(look.contains(QStringLiteral("<img src=\"data:image/png;base64,")), qPrintable(look.left(200)));
  QVERIFY2(look.contains(QStringLiteral("width=\"240\" height=\"180\"")), qPrintable(look.right(200)));

  // Again: at once, without a turn of the event loop.
  QToolTip::hideText();
  restPointerOnEntry(list, 1);
  QCOMPARE(QToolTip::text(), look);

  // Changed on the disk: read again.
  QVERIFY(QFile::remove(path));
  saveDeck(path, 5, deckbuilder::SlideSize::widescreen(), false);
  QToolTip::hideText();
  restPointerOnEntry(list, 1);
  QCOMPARE(QToolTip::text(), kReading);
  QTRY_VERIFY_WITH_TIMEOUT(QToolTip::text().contains(QStringLiteral("Slides: 5")), kReadLimitMs);
  look = QToolTip::text();
  QVERIFY2(look.contains(QStringLiteral("Page: 33.87 x 19.05 cm (16:9)")), qPrintable(look));
  QVERIFY2(!look.contains(QStringLiteral("<img")), qPrintable(look));
}

void FileLookInWindowTest::anUnreadableFileSaysSoAndTheEmptyAreaKeepsTheHint() {
  QTemporaryDir work;
  const QString path = work.path() + QStringLiteral("/words.pptx");
  QFile words(path);
  QVERIFY(words.open(QIODevice::WriteOnly));
  words.write("just some words, not a presentation\n");
  words.close();

  test::EngineWindow<test::FakeDialogs> window;
  auto& form = window.form;
  QCOMPARE(int(form.Form_Load()), int(StartupOutcome::Ready));
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  FileListView& list = form.listView1();
  list.addItem(path.toStdString());

  const QString hint = QString::fromLatin1(Form1::kListHoverText);
  const QRect entry = list.visualItemRect(list.topLevelItem(0));
  const QPoint below(entry.center().x(), entry.bottom() + 3 * entry.height());
  QVERIFY(list.viewport()->rect().contains(below));

  restPointerOnEntry(list, 1);
  QCOMPARE(QToolTip::text(), kReading);
  // Moved below the last entry before the file is read: the list's own hint,
  // as before, and the look that comes meanwhile does not take its place.
  restPointer(list, below);
  QCOMPARE(QToolTip::text(), hint);
  QTRY_VERIFY_WITH_TIMEOUT(list.previews()->isRead(path), kReadLimitMs);
  QCOMPARE(QToolTip::text(), hint);

  restPointerOnEntry(list, 1);
  QVERIFY2(QToolTip::text().startsWith(QStringLiteral("<p style=\"white-space:pre\">Cannot be read: ")),
           qPrintable(QToolTip::text()));
}

DECKWELD_QTEST_MAIN_IN_TEMP_HOME(FileLookInWindowTest)
#include "FileLookInWindowTest.moc"
