// The main window as the logic sees it: its pointer, its progress bar, the
// output folder box and the event pump.
#pragma once

#include <string>

namespace deckweld {

// Pointer values.
namespace Pointer {
constexpr int Default = 0;
constexpr int Arrow = 1;
constexpr int Hourglass = 11;
constexpr int Custom = 99;
}  // namespace Pointer

class WindowPointer {
 public:
  virtual ~WindowPointer() = default;
  virtual int pointer() const = 0;
  virtual void setPointer(int value) = 0;
  bool busy() const { return pointer() == Pointer::Hourglass; }
};

class ProgressDisplay {
 public:
  virtual ~ProgressDisplay() = default;
  virtual int value() const = 0;
  virtual void setValue(int value) = 0;
  virtual std::string text() const = 0;
  virtual void setText(const std::string& text) = 0;
  // While busy, the bar moves without a value (a step whose length is not
  // known, such as a conversion); the value comes back after. A display
  // that cannot show it keeps its value.
  virtual void setBusy(bool busy) { (void)busy; }
};

class TextBox {
 public:
  virtual ~TextBox() = default;
  virtual std::string text() const = 0;
  // Setting a different text runs the box's change handler.
  virtual void setText(const std::string& text) = 0;
};

class EventPump {
 public:
  virtual ~EventPump() = default;
  // Runs pending window events once.
  virtual void pumpEvents() = 0;
};

}  // namespace deckweld
