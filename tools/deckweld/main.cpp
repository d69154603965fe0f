// deckweld: the main window. The presentation engine is registered as the
// presentation server before the window starts, with LibreOffice behind it for
// the legacy formats.
#include <QApplication>
#include <QIcon>
#include <QIcon>
#include <memory>

#include "app/window/Form1.h"
#include "engine/Server.h"
#include "engine/legacy/LibreOfficeConverter.h"
#include "join/PowerPointJoin.h"
#include "platform/AutomationRegistry.h"
#include "platform/posix/PosixFileSystem.h"
#include "platform/qt/QtDialogs.h"
#include "platform/qt/QtSettingsStore.h"
#include "platform/qt/QtShell.h"

int main(int argc, char** argv) {
  using namespace deckweld;
  QApplication application(argc, argv);
  QApplication::setWindowIcon(
      QIcon::fromTheme(QStringLiteral("deckweld"),
                       QIcon(QCoreApplication::applicationDirPath() + QStringLiteral("/deckweld.png"))));
  // The icon installed with the desktop entry, when there is one.
  QApplication::setDesktopFileName(QStringLiteral("deckweld"));
  QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("deckweld")));

  QtDialogs dialogs;
  QtSettingsStore settings;
  PosixFileSystem files;
  QtShell shell;
  ProcessAutomationRegistry registry;
  const auto server =
      engine::registerPresentationEngine(registry, std::make_shared<engine::LibreOfficeConverter>());

  Form1 form({dialogs, settings, files, shell, registry});
  dialogs.setOwner(&form);
  PowerPointJoinSteps steps(form.platform());
  form.setJoinSteps(&steps);

  if (form.Form_Load() == StartupOutcome::Ended) return 0;
  form.show();
  return QApplication::exec();
}
