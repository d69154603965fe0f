// The main window's pointer: the value (0 default, 1 arrow, 11 hourglass, 99
// custom) is what commands read; the window's cursor follows it, the custom
// value showing the hand image loaded at start-up.
#pragma once

#include <QCursor>
#include <QWidget>

#include "platform/WindowControls.h"

namespace deckweld {

class FormPointer : public WindowPointer {
 public:
  explicit FormPointer(QWidget& window) : window_(window) {}

  int pointer() const override { return value_; }
  void setPointer(int value) override;

  // Loads the custom pointer image (a cursor or any picture Qt reads); a
  // cursor file's hot spot is kept. Fails with 481 when the file holds no picture.
  void loadImage(const std::string& file);
  bool hasImage() const { return hasImage_; }

 private:
  void apply();

  QWidget& window_;
  int value_ = Pointer::Default;
  QCursor image_;
  bool hasImage_ = false;
};

}  // namespace deckweld
