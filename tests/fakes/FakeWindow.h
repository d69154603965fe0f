// The main window without a window: pointer, progress bar, output folder box
// (whose change handler the test may hook) and an event pump that counts and
// can run a queued action in the middle of a long operation.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/WindowControls.h"

namespace deckweld::test {

class FakeWindow : public WindowPointer, public ProgressDisplay, public EventPump {
 public:
  // WindowPointer
  int pointer() const override { return pointer_; }
  void setPointer(int value) override {
    pointer_ = value;
    pointerHistory.push_back(value);
  }
  // ProgressDisplay
  int value() const override { return progressValue_; }
  void setValue(int value) override {
    progressValue_ = value;
    progressHistory.push_back(value);
  }
  std::string text() const override { return progressText_; }
  void setText(const std::string& text) override {
    progressText_ = text;
    progressTextHistory.push_back(text);
  }
  // EventPump
  void pumpEvents() override {
    ++pumps;
    if (onPump) onPump();
  }

  std::vector<int> pointerHistory;
  std::vector<int> progressHistory;
  std::vector<std::string> progressTextHistory;
  int pumps = 0;
  std::function<void()> onPump;

 private:
  int pointer_ = 0;
  int progressValue_ = 0;
  std::string progressText_ = "Progress Bar";
};

// The output folder box; setting a different text runs onChange.
class FakeTextBox : public TextBox {
 public:
  std::string text() const override { return text_; }
  void setText(const std::string& text) override {
    if (text == text_) return;
    text_ = text;
    if (onChange) onChange();
  }
  std::function<void()> onChange;

 private:
  std::string text_;
};

}  // namespace deckweld::test
