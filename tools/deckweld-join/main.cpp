// deckweld-join: the join of the main window for scripts and batch work. It
// runs the same driver over the same list rules; messages and error reports go
// to standard error with their exact text.
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "console/ConsolePlatform.h"
#include "console/CommandLine.h"
#include "engine/Server.h"
#include "engine/legacy/LibreOfficeConverter.h"
#include "engine/legacy/ProgramLookup.h"
#include "filelist/DropHandler.h"
#include "join/JoinDriver.h"
#include "join/PowerPointJoin.h"
#include "platform/MemoryListControl.h"
#include "platform/Platform.h"
#include "platform/posix/PosixFileSystem.h"

using namespace deckweld;

int main(int argc, char** argv) {
  // The join opens and closes two presentations per input and saves the
  // output each time: memory freed by one input serves the next, rather than
  // going back to the system and being faulted in again.
  mallopt(M_TRIM_THRESHOLD, 128 << 20);
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  const CommandLine command = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (command.version) {
    std::fputs("deckweld-join " DECKWELD_VERSION "\n", stdout);
    return 0;
  }
  if (command.help) {
    std::fputs(kJoinUsage, stdout);
    return 0;
  }
  if (!command.error.empty()) {
    std::fprintf(stderr, "deckweld-join: %s\n\n%s", command.error.c_str(), kJoinUsage);
    return 2;
  }

  ConsoleProgress progress(stderr, ::isatty(STDERR_FILENO) != 0);
  ConsoleDialogs dialogs(stderr, command.yes, &progress);
  RunSettings settings;
  PosixFileSystem files;
  NoShell shell;
  ProcessAutomationRegistry registry;
  ConsoleEventPump events;
  ConsolePointer pointer;
  ConsoleTextBox outputFolder(command.outputFolder);
  MemoryListControl list;
  Platform platform{dialogs, settings, files, shell, registry, events, pointer, progress, outputFolder, list};

  // Without LibreOffice the engine has no converter, so a 97-2003 save is
  // refused at once and the join saves the Open XML format; a converter that
  // would find no LibreOffice fails only after the whole package was written
  // and read back for it, at every save.
  std::shared_ptr<engine::LegacyConverter> converter;
  if (engine::libreOfficeOnPath()) converter = std::make_shared<engine::LibreOfficeConverter>();
  const auto server = engine::registerPresentationEngine(registry, converter);

  // The files join as if they had been dropped on the list, in the order given.
  addDroppedFiles(platform, DropData{true, command.files});

  PowerPointJoinSteps steps(platform);
  JoinDriver driver(platform, &steps);
  const JoinOutcome outcome = driver.startJoining();
  progress.finishLine();
  return outcome == JoinOutcome::Done ? 0 : 1;
}
