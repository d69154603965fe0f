/*
 * Implements the scripted dialogs. Each call first records its arguments, then takes the next
 * queued answer of its kind, or a fallback when that queue is empty. Messages from both kinds of
 * box go into one list and call onMessage before the answer is taken, so a test hook can still
 * queue an answer for that same box. openFiles checks the one-shot failure before its queue, so a
 * failing call uses up no answer.
 */
#include "FakeDialogs.h"

#include "platform/Failure.h"

namespace deckweld::test {

namespace {
// Copies the front element and removes it; an empty queue returns fallback and stays empty.
template <class T>
T takeFront(std::deque<T>& queue, T fallback) {
  if (queue.empty()) return fallback;
  T value = queue.front();
  queue.pop_front();
  return value;
}
}  // namespace

MessageResult FakeDialogs::messageBox(const std::string& text, MessageButtons buttons, MessageIcon icon,
                                      const std::string& caption) {
  messages.push_back({text, buttons, icon, caption});
  if (onMessage) onMessage(text);
  // An unanswered Yes/No box reads as No and any other kind as Ok; for example, an empty
  // messageAnswers with YesNo yields No.
  const MessageResult fallback = buttons == MessageButtons::YesNo ? MessageResult::No : MessageResult::Ok;
  return takeFront(messageAnswers, fallback);
}

int FakeDialogs::messageBoxWithActions(const std::string& text, const std::string& caption,
                                       const std::vector<std::string>& actions) {
  // Recorded as a plain Ok box with no icon so messageTexts includes it, while the caller's own
  // buttons go to actionsOffered.
  messages.push_back({text, MessageButtons::Ok, MessageIcon::None, caption});
  actionsOffered.push_back(actions);
  if (onMessage) onMessage(text);
  return takeFront(actionAnswers, 0);
}

std::string FakeDialogs::openFiles(const OpenFilesRequest& request) {
  openFilesRequests.push_back(request);
  if (openFilesFailure) {
    // The failure is cleared before throwing, so only this call fails and later calls read
    // openFilesAnswers again.
    const long number = *openFilesFailure;
    openFilesFailure.reset();
    throw Failure(number);
  }
  return takeFront(openFilesAnswers, std::string());
}

std::string FakeDialogs::pickFolder(const std::string& title, const std::string& startFolder) {
  folderRequests.emplace_back(title, startFolder);
  return takeFront(folderAnswers, std::string());
}

std::string FakeDialogs::inputBox(const std::string& prompt, const std::string& caption,
                                  const std::string& defaultText) {
  inputRequests.push_back({prompt, caption, defaultText});
  return takeFront(inputAnswers, std::string());
}

std::vector<std::string> FakeDialogs::messageTexts() const {
  std::vector<std::string> texts;
  for (const auto& message : messages) texts.push_back(message.text);
  return texts;
}

}  // namespace deckweld::test
