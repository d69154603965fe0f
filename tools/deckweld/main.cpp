// deckweld: the main window. The presentation engine is registered as the
// presentation server before the window starts, with LibreOffice behind it for
// the legacy formats, and the engine's package reader gives the file list's
// tooltips their look at each file. Files named on the command line (a file manager's "Open
// With") join the list after the checks of the Add dialog; a folder adds its
// tree as a drop of it does.
#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/ConversionProgress.h"
#include "app/ConverterHooks.h"
#include "app/window/Form1.h"
#include "engine/Server.h"
#include "engine/legacy/LibreOfficeConverter.h"
#include "engine/legacy/ProgramLookup.h"
#include "engine/preview/PresentationFactsReader.h"
#include "filelist/NamedFiles.h"
#include "join/PowerPointJoin.h"
#include "platform/AutomationRegistry.h"
#include "platform/posix/OpenFileLimit.h"
#include "platform/posix/PosixFileSystem.h"
#include "platform/qt/QtDialogs.h"
#include "platform/qt/QtSettingsStore.h"
#include "platform/qt/QtShell.h"

namespace {

constexpr const char* kUsage =
    "Usage: deckweld [FILE...]\n"
    "\n"
    "Opens the Deckweld window with FILE... in its list. A file is added when it\n"
    "exists and is a presentation (its name matches *.p* or *.odp); the others are\n"
    "named in one message. A folder adds every file of its tree.\n"
    "\n"
    "      --version  show the version\n"
    "  -h, --help     show this text\n";

}  // namespace

int main(int argc, char** argv) {
  using namespace deckweld;
  // Answered before Qt starts, so they work without a display.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--") == 0) break;
    if (std::strcmp(argv[i], "--version") == 0) {
      std::fputs("deckweld " DECKWELD_VERSION "\n", stdout);
      return 0;
    }
    if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
      std::fputs(kUsage, stdout);
      return 0;
    }
  }

  raiseOpenFileLimit();
  QApplication application(argc, argv);
  QApplication::setApplicationVersion(QStringLiteral(DECKWELD_VERSION));
  // The icon installed with the desktop entry, when there is one; else the one beside the program.
  QApplication::setDesktopFileName(QStringLiteral("example.deckweld.Deckweld"));
  QApplication::setWindowIcon(
      QIcon::fromTheme(QStringLiteral("deckweld"),
                       QIcon(QCoreApplication::applicationDirPath() + QStringLiteral("/deckweld.png"))));

  // Qt has taken its own options (-platform, ...) out of the arguments by now.
  std::vector<std::string> named;
  bool optionsEnded = false;
  for (const QString& argument : QCoreApplication::arguments().mid(1)) {
    if (!optionsEnded && argument == QStringLiteral("--")) {
      optionsEnded = true;
      continue;
    }
    // The list holds full paths, as a drop hands them over.
    named.push_back(QFileInfo(argument).absoluteFilePath().toStdString());
  }

  QtDialogs dialogs;
  QtSettingsStore settings;
  PosixFileSystem files;
  QtShell shell;
  ProcessAutomationRegistry registry;
  // The list's tooltips look into its files with the engine's package
  // reader; it outlives the window, whose reads under way use it.
  const engine::PresentationFactsReader previews;
  Form1 form({dialogs, settings, files, shell, registry});
  // LibreOffice's conversions show on the progress bar, and the window
  // answers while they run.
  const auto converter = std::make_shared<ConversionProgress>(
      std::make_shared<engine::LibreOfficeConverter>(), form.platform().progress, form.platform().events);
  const auto server = engine::registerPresentationEngine(registry, converter);
  form.setPresentationPreview(&previews);
  dialogs.setOwner(&form);
  PowerPointJoinSteps steps(form.platform(), legacyOfficeOver(converter));
  form.setJoinSteps(&steps);
  form.setPpt97Available(engine::libreOfficeOnPath());
  // Closed during a join, the program ends at once; LibreOffice and its
  // private folders (copies of the user's slides) go first.
  form.setEndProgram(endProgramAfter(converter));

  if (form.Form_Load() == StartupOutcome::Ended) return 0;
  form.showCentred();
  if (!named.empty()) {
    try {
      addNamedFiles(form.platform(), named);
    } catch (...) {
      form.reportUntrapped();
    }
  }
  return QApplication::exec();
}
