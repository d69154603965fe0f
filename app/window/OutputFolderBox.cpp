/*
 * Runs the change handler on each textChanged signal. While setText is running, settingText_ parks
 * a handler failure in pending_, and setText rethrows it to its caller once Qt's setText returns.
 * Failures at other times go to the untrapped handler.
 */
#include "app/window/OutputFolderBox.h"

#include <utility>

namespace deckweld {

OutputFolderBox::OutputFolderBox(QLineEdit& edit) : edit_(edit) {
  QObject::connect(&edit_, &QLineEdit::textChanged, &edit_, [this] { changed(); });
}

void OutputFolderBox::setText(const std::string& text) {
  const QString next = QString::fromStdString(text);
  // Setting the same text returns here, so the change handler does not run.
  if (next == edit_.text()) return;
  settingText_ = true;
  pending_ = nullptr;
  edit_.setText(next);
  settingText_ = false;
  // The failure is raised here, outside Qt's signal delivery.
  if (pending_) std::rethrow_exception(std::exchange(pending_, nullptr));
}

void OutputFolderBox::changed() {
  if (!onChange_) return;
  try {
    onChange_();
  } catch (...) {
    if (settingText_) {
      pending_ = std::current_exception();
    } else if (onUntrapped_) {
      onUntrapped_();
    }
  }
}

}  // namespace deckweld
