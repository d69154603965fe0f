#include "join/OutputOnDesktop.h"

#include "core/ApplicationTitle.h"
#include "join/JoinAccount.h"
#include "join/JoinDriver.h"
#include "platform/Dialogs.h"
#include "platform/Shell.h"

namespace deckweld {

namespace {

void sayRefusal(Dialogs& dialogs, const std::string& text) {
  if (!text.empty()) dialogs.messageBox(text, MessageButtons::Ok, MessageIcon::None, kApplicationTitle);
}

std::string folderOf(const std::string& output) {
  const std::size_t slash = output.rfind('/');
  if (slash == std::string::npos) return ".";
  return output.substr(0, slash == 0 ? 1 : slash);
}

}  // namespace

std::string openOutputRefusal(OpenAnswer answer, const std::string& output, const std::string& outputName) {
  switch (answer) {
    case OpenAnswer::Opened:
      return {};
    case OpenAnswer::OnlyDeckweld:
      // Deckweld is offered under Open With, so the desktop may name it for
      // presentations when nothing else is installed; it joins them, and
      // would only put the output into a list of its own.
      return withOutputName(kNoPresentationProgramMessage, outputName) + "\r\n" + output;
    case OpenAnswer::NothingOpensIt:
      break;
  }
  return withOutputName(kNoProgramForOutputMessage, outputName) + "\r\n" + output;
}

std::string showFolderRefusal(OpenAnswer answer, const std::string& output) {
  if (answer == OpenAnswer::Opened) return {};
  return std::string(kNoFileBrowserMessage) + "\r\n" + output;
}

void openOutput(Platform& platform, const std::string& output, const std::string& outputName) {
  Dialogs& dialogs = platform.dialogs;
  platform.shell.openFile(output, [&dialogs, output, outputName](OpenAnswer answer) {
    sayRefusal(dialogs, openOutputRefusal(answer, output, outputName));
  });
}

void showOutputFolder(Platform& platform, const std::string& output) {
  Dialogs& dialogs = platform.dialogs;
  platform.shell.openFolder(folderOf(output), [&dialogs, output](OpenAnswer answer) {
    sayRefusal(dialogs, showFolderRefusal(answer, output));
  });
}

}  // namespace deckweld
