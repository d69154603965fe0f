// Text1 as the logic sees it. Every change of the text runs the change
// handler: typing or pasting, and the program setting a different text. A
// failure of the handler reaches the code that set the text; during typing it
// goes to onUntrapped, since no procedure of the system is there to catch it.
#pragma once

#include <QLineEdit>
#include <exception>
#include <functional>

#include "platform/WindowControls.h"

namespace deckweld {

class OutputFolderBox : public TextBox {
 public:
  explicit OutputFolderBox(QLineEdit& edit);

  void setChangeHandler(std::function<void()> onChange) { onChange_ = std::move(onChange); }
  void setUntrappedHandler(std::function<void()> onUntrapped) { onUntrapped_ = std::move(onUntrapped); }

  std::string text() const override { return edit_.text().toStdString(); }
  void setText(const std::string& text) override;

 private:
  void changed();

  QLineEdit& edit_;
  std::function<void()> onChange_;
  std::function<void()> onUntrapped_;
  bool settingText_ = false;
  std::exception_ptr pending_;
};

}  // namespace deckweld
