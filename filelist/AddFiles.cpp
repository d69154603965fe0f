/*
 * Runs the Add Files dialog and the Clear List command for the file list. The dialog returns its
 * whole selection as one string, which is split at NUL characters. Each resulting path then goes
 * to the list through AddFileToList. Every step runs inside a Trap bound to the command's
 * location, so a failure is reported under that step's number.
 */
#include "filelist/AddFiles.h"

#include <vector>

#include "core/ApplicationTitle.h"
#include "core/ErrorReport.h"
#include "core/FileList.h"
#include "core/Locations.h"
#include "core/PathHelpers.h"
#include "platform/Dialogs.h"
#include "platform/Failure.h"
#include "platform/ListControl.h"
#include "platform/Platform.h"
#include "platform/WindowControls.h"

namespace deckweld {

namespace {

// Always returns at least one part. "a\0b" gives {"a", "b"}, an empty text gives {""}, and a
// trailing NUL adds an empty last part.
std::vector<std::string> splitAtNul(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const auto nul = text.find('\0', start);
    parts.push_back(text.substr(start, nul == std::string::npos ? std::string::npos : nul - start));
    if (nul == std::string::npos) return parts;
    start = nul + 1;
  }
}

}  // namespace

std::string tooManyFilesMessage() {
  return std::string("You've selected too many files to add.") + "\r\r" +
         "Please try adding via the \"Add All\" button.";
}

void addFilesFromDialog(Platform& platform) {
  Trap trap(platform.dialogs, location::AddFiles);

  std::string fileName;
  OpenFilesRequest request;
  request.flags = kAddFilesFlags;
  request.title = kAddFilesTitle;
  request.filter = kAddFilesFilter;
  request.maxFileSize = kAddFilesMaxFileSize;

  try {  // 112
    fileName = platform.dialogs.openFiles(request);
  } catch (const Failure& failure) {
    // A selection too large for the dialog's buffer adds nothing and points the user to Add All
    // instead.
    if (failure.number() == ErrorNumber::DialogBufferTooSmall) {
      platform.dialogs.messageBox(tooManyFilesMessage(), MessageButtons::Ok, MessageIcon::None,
                                  kApplicationTitle);
      return;
    }
    // fileName is assigned only when openFiles succeeds, so if the report returns, the empty check
    // below ends the command.
    trap.report(112);
  } catch (...) {
    trap.report(112);
  }
  if (fileName.empty()) return;  // cancelled

  std::vector<std::string> parts;
  trap.step(116, [&] { parts = splitAtNul(fileName); });
  // One file: the dialog gives its full path.
  if (parts.size() == 1) {
    std::string path;
    trap.step(120, [&] { path = parts[0]; });
    trap.step(122, [&] { AddFileToList(platform.list, path); });
    return;
  }
  // Several files: the folder first, then each name in the dialog's order.
  for (std::size_t i = 1; i < parts.size(); ++i) {
    std::string path;
    trap.step(136, [&] { path = parts[0] + kSeparator + parts[i]; });
    trap.step(138, [&] { path = CollapseBackslashes(path); });
    trap.step(140, [&] { AddFileToList(platform.list, path); });
  }
}

void clearList(Platform& platform) {
  Trap trap(platform.dialogs, location::ClearList);
  // The test and the clearing share step 100, so either failure is reported under the same number.
  if (!trap.test(100, [&] { return !platform.pointer.busy(); })) return;
  trap.step(100, [&] { platform.list.clear(); });
}

}  // namespace deckweld
