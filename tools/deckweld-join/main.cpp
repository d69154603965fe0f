// deckweld-join: the join of the main window for scripts and batch work. It
// runs the same driver over the same list rules; messages and error reports go
// to standard error with their exact text.
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <algorithm>
#include <string_view>
#include <filesystem>
#include <cstdlib>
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

namespace {

// Whether "soffice" is an executable file in a folder of the PATH, as the
// converter looks it up.
bool libreOfficeOnPath() {
  const char* variable = std::getenv("PATH");
  std::string_view folders = variable ? variable : "";
  while (true) {
    const std::size_t end = std::min(folders.find(':'), folders.size());
    const std::string_view folder = folders.substr(0, end);
    const std::filesystem::path candidate =
        std::filesystem::path(folder.empty() ? std::string_view(".") : folder) / "soffice";
    struct stat info {};
    if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(candidate.c_str(), X_OK) == 0) {
      return true;
    }
    if (end == folders.size()) break;
    folders.remove_prefix(end + 1);
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  // The join opens and closes two presentations per input and saves the
  // output each time: memory freed by one input serves the next, rather than
  // going back to the system and being faulted in again.
  mallopt(M_TRIM_THRESHOLD, 128 << 20);
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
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

  // Without LibreOffice the engine has no converter, so a 97-2003 save is
  // refused at once and the join saves the Open XML format; a converter that
  // would find no LibreOffice fails only after the whole package was written
  // and read back for it, at every save.
  std::shared_ptr<engine::LegacyConverter> converter;
  if (libreOfficeOnPath()) converter = std::make_shared<engine::LibreOfficeConverter>();
  const auto server = engine::registerPresentationEngine(registry, converter);

  // The files join as if they had been dropped on the list, in the order given.
  ListView1_OLEDragDrop(platform, DropData{true, command.files});

  PowerPointJoinSteps steps(platform);
  JoinDriver driver(platform, &steps);
  driver.PushButton2_Click();
  progress.finishLine();

  const auto& shown = dialogs.shown();
  return !shown.empty() && shown.back() == kDoneMessage ? 0 : 1;
}
