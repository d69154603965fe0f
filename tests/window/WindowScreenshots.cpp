// Takes the pictures of the window for the documentation: run it on a real X
// display with a window manager (scripts/screenshots.sh does, under Xvfb), so
// the pictures show title bars as users see them.
// Usage: window_screenshots WINDOW.png [MESSAGEBOX.png]
#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>
#include <QtTest>

#include "FakeAutomation.h"
#include "TempHome.h"
#include "TestPlatform.h"
#include "app/listview/FileListView.h"
#include "app/window/Form1.h"
#include "platform/posix/PosixFileSystem.h"
#include "platform/qt/QtDialogs.h"
#include "platform/qt/QtSettingsStore.h"

using namespace deckweld;

namespace {

bool grabFramed(QWidget& window, const QString& file) {
  QTest::qWait(400);  // the window manager draws its frame
  const QRect frame = window.frameGeometry();
  QScreen* screen = window.screen();
  const QPixmap shot = screen->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
  return shot.save(file);
}

}  // namespace

int main(int argc, char** argv) {
  test::TempHome home;
  QApplication application(argc, argv);
  if (argc < 2) return 2;
  const QString windowFile = QString::fromLocal8Bit(argv[1]);
  const QString boxFile = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();

  QtDialogs dialogs;
  QtSettingsStore settings;
  PosixFileSystem files;
  test::FakeShell shell;
  ProcessAutomationRegistry registry;
  test::FakeAutomationServer server;
  server.registerIn(registry);
  Form1 form({dialogs, settings, files, shell, registry});
  form.setEndProgram([] {});
  dialogs.setOwner(&form);
  if (form.Form_Load() != StartupOutcome::Ready) return 1;
  form.platform().outputFolder.setText("/home/alex/Desktop/");
  for (const char* name :
       {"Harbour Lights", "Meadow Report", "Studio Textures", "Night Sky", "Quarterly Review"}) {
    form.listView1().addItem(std::string("/usr/lib/deckweld/Samples/") + name + ".pptx");
  }
  form.move(40, 40);
  form.show();
  if (!QTest::qWaitForWindowExposed(&form)) return 1;
  if (!grabFramed(form, windowFile)) return 1;
  if (boxFile.isEmpty()) return 0;

  bool saved = false;
  QTimer::singleShot(300, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      saved = grabFramed(*box, boxFile);
      box->accept();
    }
  });
  dialogs.messageBox("Done.", MessageButtons::Ok, MessageIcon::None, "Deckweld");
  return saved ? 0 : 1;
}
