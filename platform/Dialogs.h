// Modal dialogs: message boxes, the open-files dialog, the folder picker and the
// input box. The Qt implementation shows Qt's dialogs; tests script the answers.
#pragma once

#include <string>
#include <vector>

namespace deckweld {

enum class MessageButtons { Ok, YesNo };
enum class MessageIcon { None, Warning };
enum class MessageResult { Ok = 1, Yes = 6, No = 7 };

struct OpenFilesRequest {
  std::string title;
  std::string filter;  // "Name (*.p*)|*.p*|All Files (*.*)|*.*|"
  long flags = 0;
  int maxFileSize = 30000;  // characters the result may take, NULs included
};

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // Shows text (CR, CR LF and LF each break a line) and waits for the answer.
  virtual MessageResult messageBox(const std::string& text, MessageButtons buttons, MessageIcon icon,
                                   const std::string& caption) = 0;
  // A message with OK and, beside it, buttons of the caller's (labels in
  // order). Returns 0 for OK (also a box closed otherwise), else the number,
  // from 1, of the caller's button pressed. A dialog that cannot offer more
  // than OK shows the text as an OK box.
  virtual int messageBoxWithActions(const std::string& text, const std::string& caption,
                                    const std::vector<std::string>& actions) {
    (void)actions;
    messageBox(text, MessageButtons::Ok, MessageIcon::None, caption);
    return 0;
  }
  // A text to read that may be long (what happened to each file of a join):
  // shown whole, scrolled within a box that fits the screen, with OK always
  // in reach. A dialog that cannot scroll shows it as an OK box.
  virtual void showText(const std::string& text, const std::string& caption) {
    messageBox(text, MessageButtons::Ok, MessageIcon::None, caption);
  }
  // Empty text when cancelled; one chosen file gives its full path; several give
  // the folder, then each name, separated by NUL characters. A selection that
  // does not fit maxFileSize fails with error 20476.
  virtual std::string openFiles(const OpenFilesRequest& request) = 0;
  // The chosen folder's full path (the root as "/", others without a trailing
  // separator), or empty text when cancelled. Opens at startFolder when it exists.
  virtual std::string pickFolder(const std::string& title, const std::string& startFolder) = 0;
  // The text entered, or empty text when cancelled.
  virtual std::string inputBox(const std::string& prompt, const std::string& caption,
                               const std::string& defaultText) = 0;
};

}  // namespace deckweld
