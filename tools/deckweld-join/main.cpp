// deckweld-join: the join of the main window for scripts and batch work. It
// runs the same driver over the same list rules; messages and error reports go
// to standard error with their exact text.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ConsolePlatform.h"
#include "CommandLine.h"
#include "engine/Server.h"
#include "engine/legacy/LibreOfficeConverter.h"
#include "filelist/DropHandler.h"
#include "join/JoinDriver.h"
#include "join/PowerPointJoin.h"
#include "platform/MemoryListControl.h"
#include "platform/Platform.h"
#include "platform/posix/PosixFileSystem.h"

using namespace deckweld;

int main(int argc, char** argv) {
  const CommandLine command = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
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

  const auto server =
      engine::registerPresentationEngine(registry, std::make_shared<engine::LibreOfficeConverter>());

  // The files join as if they had been dropped on the list, in the order given.
  ListView1_OLEDragDrop(platform, DropData{true, command.files});

  PowerPointJoinSteps steps(platform);
  JoinDriver driver(platform, &steps);
  driver.PushButton2_Click();
  progress.finishLine();

  const auto& shown = dialogs.shown();
  return !shown.empty() && shown.back() == kDoneMessage ? 0 : 1;
}
