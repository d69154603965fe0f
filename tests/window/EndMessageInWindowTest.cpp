// The end message of a join in the real window, with the real dialogs: the
// Details of a long join fit the screen with OK in reach, and Open joined.ppt
// and Show in Folder go to a recorded desktop (xdg-mime and xdg-open standing
// in the test's own folder, first on PATH) that opens, fails at once, fails
// late or names Deckweld as the program for presentations. ctest runs it on a
// 1,024 x 768 screen at 100 % and at 200 %.
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

#include "EngineWindow.h"
#include "ModalDriver.h"
#include "TempHome.h"
#include "app/window/Form1.h"
#include "join/JoinDriver.h"
#include "platform/qt/QtDialogs.h"
#include "platform/qt/QtShell.h"
#include "tools/deckbuilder/DeckBuilder.h"

using namespace deckweld;

namespace {

void saveDeck(const std::string& path, bool standard) {
  deckbuilder::DeckBuilder deck("Deck");
  if (standard) deck.setSlideSize(deckbuilder::SlideSize::standard());
  deck.addSlide(deckbuilder::SlideSpec());
  deck.save(path);
}

QString buttonText(const QAbstractButton* button) { return button->text().remove(QLatin1Char('&')); }

// Where a widget lies on the screen, in the screen's own coordinates.
QRect onScreen(const QWidget* widget) { return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()); }

// Stands in for the desktop's tools: a script per tool, noting each call in
// a log, answering as the test says.
class RecordedDesktop {
 public:
  RecordedDesktop() {
    QDir().mkpath(bin());
    originalPath_ = qgetenv("PATH");
    qputenv("PATH", (bin() + QStringLiteral(":/usr/bin:/bin")).toUtf8());
  }
  ~RecordedDesktop() { qputenv("PATH", originalPath_); }

  // xdg-mime names `program` as the default for every type.
  void defaultProgram(const QString& program) {
    write(QStringLiteral("xdg-mime"),
          QStringLiteral("echo \"xdg-mime $*\" >>'%1'\necho '%2'\n").arg(log(), program));
  }
  // xdg-open ends with `status` after `seconds`.
  void opener(int status, int seconds) {
    write(QStringLiteral("xdg-open"),
          QStringLiteral("echo \"xdg-open $*\" >>'%1'\nsleep %2\necho ended >>'%1'\nexit %3\n")
              .arg(log())
              .arg(seconds)
              .arg(status));
  }
  QStringList calls() const {
    QFile file(log());
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }

 private:
  QString bin() const { return dir_.path() + QStringLiteral("/bin"); }
  QString log() const { return dir_.path() + QStringLiteral("/calls.log"); }
  void write(const QString& name, const QString& body) {
    QFile script(bin() + QLatin1Char('/') + name);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write(("#!/bin/sh\n" + body).toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  QTemporaryDir dir_;
  QByteArray originalPath_;
};

}  // namespace

class EndMessageInWindowTest : public QObject {
  Q_OBJECT

 public:
  explicit EndMessageInWindowTest(test::TempHome& home) : home_(home) {}

 private slots:
  void detailsOfFortyFilesFitTheScreenWithOkInReach();
  void offersToARecordedDesktopSayOnceWhenNothingOpens_data();
  void offersToARecordedDesktopSayOnceWhenNothingOpens();

 private:
  test::TempHome& home_;
};

void EndMessageInWindowTest::detailsOfFortyFilesFitTheScreenWithOkInReach() {
  QTemporaryDir work;
  const std::string output = (work.path() + QStringLiteral("/out")).toStdString();
  QDir().mkpath(QString::fromStdString(output));
  test::EngineWindow<QtDialogs> window;
  auto& form = window.form;
  window.dialogs.setOwner(&form);
  QCOMPARE(int(form.Form_Load()), int(StartupOutcome::Ready));
  form.show();
  // A widescreen deck, then 39 of 4:3: each of those is fitted and has its
  // paragraph in the Details.
  for (int i = 1; i <= 40; ++i) {
    const std::string deck = work.path().toStdString() + "/deck" + std::to_string(i) + ".pptx";
    saveDeck(deck, i > 1);
    form.listView1().addItem(deck);
  }
  form.findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(QString::fromStdString(output));

  const QRect screen = form.screen()->availableGeometry();
  QStringList seen;
  QString problem;
  std::function<void(QWidget*)> answer = [&](QWidget* modal) {
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      seen << QStringLiteral("box");
      QAbstractButton* chosen = box->button(QMessageBox::Ok);
      for (QAbstractButton* candidate : box->buttons()) {
        if (seen.size() == 1 && buttonText(candidate) == QString::fromLatin1(kDetailsButton))
          chosen = candidate;
      }
      if (seen.size() == 1) test::whenModalOpens(answer);
      chosen->click();
      return;
    }
    seen << QStringLiteral("details");
    auto* area = modal->findChild<QScrollArea*>(QStringLiteral("DeckweldTextArea"));
    auto* buttons = modal->findChild<QDialogButtonBox*>();
    if (area == nullptr || buttons == nullptr) {
      problem = QStringLiteral("the Details are not a text box");
      modal->close();
      return;
    }
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    const QString text = area->findChild<QLabel*>()->text();
    if (!screen.contains(onScreen(modal))) {
      problem = QStringLiteral("the Details (%1,%2 %3x%4) pass the screen's edge (%5x%6)")
                    .arg(onScreen(modal).x())
                    .arg(onScreen(modal).y())
                    .arg(modal->width())
                    .arg(modal->height())
                    .arg(screen.width())
                    .arg(screen.height());
    } else if (ok == nullptr || !ok->isVisible() || !screen.contains(onScreen(ok)) ||
               !QRect(QPoint(0, 0), modal->size())
                    .contains(QRect(ok->mapTo(modal, QPoint(0, 0)), ok->size()))) {
      problem = QStringLiteral("OK is out of reach");
    } else if (!area->verticalScrollBar()->isVisible()) {
      problem = QStringLiteral("forty files' Details fit without scrolling: the test shows nothing");
    } else if (!text.contains(QStringLiteral("deck40.pptx: 1 slide joined"))) {
      problem = QStringLiteral("the last file is not in the Details");
    }
    test::whenModalOpens(answer);
    QTest::keyClick(ok, Qt::Key_Space);
    if (modal->isVisible()) ok->click();
  };
  test::whenModalOpens(answer);
  QTest::mouseClick(&form.pushButton(2), Qt::LeftButton);
  QVERIFY2(problem.isEmpty(), qPrintable(problem));
  QCOMPARE(seen, (QStringList{QStringLiteral("box"), QStringLiteral("details"), QStringLiteral("box")}));
}

void EndMessageInWindowTest::offersToARecordedDesktopSayOnceWhenNothingOpens_data() {
  QTest::addColumn<QString>("button");
  QTest::addColumn<QString>("defaultProgram");  // what xdg-mime names
  QTest::addColumn<int>("openerStatus");
  QTest::addColumn<int>("openerSeconds");
  QTest::addColumn<QString>("refusal");  // said once, with the output's path; empty: nothing said
  QTest::addColumn<bool>("openerAsked");

  const QString open = QString::fromLatin1(kOpenOutputButton);
  const QString show = QString::fromLatin1(kShowInFolderButton);
  const QString impress = QStringLiteral("libreoffice-impress.desktop");
  const QString ours = kOwnDesktopIds.front();
  QTest::newRow("open, the program takes it") << open << impress << 0 << 0 << QString() << true;
  QTest::newRow("open, fails at once")
      << open << impress << 3 << 0 << QString::fromLatin1(kNoProgramForOutputMessage) << true;
  // Past the time generic xdg-open takes to give up when nothing handles the type.
  QTest::newRow("open, fails late") << open << impress << 4 << 4
                                    << QString::fromLatin1(kNoProgramForOutputMessage) << true;
  QTest::newRow("open, Deckweld is the default")
      << open << ours << 0 << 0 << QString::fromLatin1(kNoPresentationProgramMessage) << false;
  QTest::newRow("open, Deckweld's earlier entry is the default")
      << open << QStringLiteral("deckweld.desktop") << 0 << 0
      << QString::fromLatin1(kNoPresentationProgramMessage) << false;
  QTest::newRow("show, the browser takes it") << show << impress << 0 << 0 << QString() << true;
  QTest::newRow("show, fails at once")
      << show << impress << 3 << 0 << QString::fromLatin1(kNoFileBrowserMessage) << true;
  QTest::newRow("show, fails late") << show << impress << 3 << 4 << QString::fromLatin1(kNoFileBrowserMessage)
                                    << true;
}

void EndMessageInWindowTest::offersToARecordedDesktopSayOnceWhenNothingOpens() {
  QFETCH(QString, button);
  QFETCH(QString, defaultProgram);
  QFETCH(int, openerStatus);
  QFETCH(int, openerSeconds);
  QFETCH(QString, refusal);
  QFETCH(bool, openerAsked);
  QTemporaryDir work;
  const std::string output = (work.path() + QStringLiteral("/out")).toStdString();
  QDir().mkpath(QString::fromStdString(output));
  saveDeck(work.path().toStdString() + "/a.pptx", false);
  RecordedDesktop desktop;
  desktop.defaultProgram(defaultProgram);
  desktop.opener(openerStatus, openerSeconds);

  test::EngineWindow<QtDialogs, QtShell> window;
  auto& form = window.form;
  window.dialogs.setOwner(&form);
  QCOMPARE(int(form.Form_Load()), int(StartupOutcome::Ready));
  form.show();
  form.listView1().addItem(work.path().toStdString() + "/a.pptx");
  form.findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(QString::fromStdString(output));

  // Every box is noted and answered: the end message with the offer, any
  // later one with OK.
  QStringList texts;
  QTimer answerer;
  answerer.setInterval(10);
  QObject::connect(&answerer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) return;
    texts << box->text();
    QAbstractButton* chosen = box->button(QMessageBox::Ok);
    for (QAbstractButton* candidate : box->buttons()) {
      if (texts.size() == 1 && buttonText(candidate) == button) chosen = candidate;
    }
    chosen->click();
  });
  answerer.start();
  QTest::mouseClick(&form.pushButton(2), Qt::LeftButton);
  QVERIFY(!texts.isEmpty());
  QCOMPARE(texts.front(), QStringLiteral("Done."));
  QVERIFY(!form.joinDriver().joinRunning());

  const QString opener = QStringLiteral("xdg-open ");
  // The opener's end is waited for as it comes, however long it takes.
  if (openerAsked) QTRY_VERIFY_WITH_TIMEOUT(desktop.calls().contains(QStringLiteral("ended")), 60000);
  if (!refusal.isEmpty()) QTRY_COMPARE_WITH_TIMEOUT(texts.size(), 2, 60000);
  // Anything said twice would come now.
  QTest::qWait(300);
  answerer.stop();
  const QString path = QString::fromStdString(output + "/joined.ppt");
  if (refusal.isEmpty()) {
    QCOMPARE(texts, QStringList{QStringLiteral("Done.")});
  } else {
    QCOMPARE(texts, (QStringList{QStringLiteral("Done."), refusal + QLatin1Char('\n') + path}));
  }
  const QStringList calls = desktop.calls();
  const auto opens = calls.filter(QRegularExpression(QStringLiteral("^xdg-open ")));
  QCOMPARE(opens.size(), openerAsked ? 1 : 0);
  if (openerAsked) {
    const QString target =
        button == QString::fromLatin1(kShowInFolderButton) ? QString::fromStdString(output) : path;
    QCOMPARE(opens.front(), opener + QUrl::fromLocalFile(target).toString());
  }
}

DECKWELD_QTEST_MAIN_IN_TEMP_HOME(EndMessageInWindowTest)
#include "EndMessageInWindowTest.moc"
