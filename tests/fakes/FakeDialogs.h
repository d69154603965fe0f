// Dialogs with scripted answers: each call takes the next answer queued for its
// kind (or a default: OK / No / cancel) and is recorded for the test to read.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/Dialogs.h"

namespace deckweld::test {

struct ShownMessage {
  std::string text;
  MessageButtons buttons;
  MessageIcon icon;
  std::string caption;
};

class FakeDialogs : public Dialogs {
 public:
  // Answers, taken in order.
  std::deque<MessageResult> messageAnswers;
  std::deque<std::string> openFilesAnswers;  // "" = cancel
  std::optional<long> openFilesFailure;      // next openFiles fails with this number
  std::deque<std::string> folderAnswers;     // "" = cancel
  std::deque<std::string> inputAnswers;      // "" = cancel
  std::deque<int> actionAnswers;             // boxes with buttons of the caller's; 0 = OK
  // Called with its text as each message is shown, before it is answered.
  std::function<void(const std::string&)> onMessage;

  // What was shown.
  std::vector<ShownMessage> messages;
  std::vector<OpenFilesRequest> openFilesRequests;
  std::vector<std::pair<std::string, std::string>> folderRequests;  // title, start folder
  struct InputRequest {
    std::string prompt, caption, defaultText;
  };
  std::vector<InputRequest> inputRequests;
  // The caller's buttons of each box that had some (the box is among `messages` too).
  std::vector<std::vector<std::string>> actionsOffered;

  MessageResult messageBox(const std::string& text, MessageButtons buttons, MessageIcon icon,
                           const std::string& caption) override;
  int messageBoxWithActions(const std::string& text, const std::string& caption,
                            const std::vector<std::string>& actions) override;
  std::string openFiles(const OpenFilesRequest& request) override;
  std::string pickFolder(const std::string& title, const std::string& startFolder) override;
  std::string inputBox(const std::string& prompt, const std::string& caption,
                       const std::string& defaultText) override;

  std::vector<std::string> messageTexts() const;
};

}  // namespace deckweld::test
