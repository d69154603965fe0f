// deckweld: the main window. The presentation engine is registered as the
// presentation server before the window starts, with LibreOffice behind it for
// the legacy formats.
#include <QApplication>
#include <QIcon>
#include <QIcon>
#include <memory>

#include "app/ConverterHooks.h"
#include "app/window/Form1.h"
#include "engine/Server.h"
#include "engine/legacy/LibreOfficeConverter.h"
#include "engine/legacy/ProgramLookup.h"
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
  const auto converter = std::make_shared<engine::LibreOfficeConverter>();
  const auto server = engine::registerPresentationEngine(registry, converter);

  Form1 form({dialogs, settings, files, shell, registry});
  dialogs.setOwner(&form);
  PowerPointJoinSteps steps(form.platform(), legacyOfficeOver(converter));
  form.setJoinSteps(&steps);
  form.setPpt97Available(engine::libreOfficeOnPath());
  // Closed during a join, the program ends at once; LibreOffice and its
  // private folders (copies of the user's slides) go first.
  form.setEndProgram(endProgramAfter(converter));

  if (form.Form_Load() == StartupOutcome::Ended) return 0;
  form.show();
  return QApplication::exec();
}
