#include "app/window/ProgressBarDisplay.h"

#include "platform/Failure.h"

namespace deckweld {

namespace {
constexpr long kInvalidPropertyValue = 380;
}

void ProgressBarDisplay::setBusy(bool busy) {
  if (busy == busy_) return;
  busy_ = busy;
  if (busy) {
    valueBeforeBusy_ = bar_.value();
    // A range of nothing makes the style draw its moving busy bar.
    bar_.setRange(0, 0);
  } else {
    bar_.setRange(0, 100);
    bar_.setValue(valueBeforeBusy_);
  }
}

void ProgressBarDisplay::setValue(int value) {
  if (busy_) {
    // Taken once the bar shows values again.
    if (value < 0 || value > 100) throw Failure(kInvalidPropertyValue, "Invalid property value");
    valueBeforeBusy_ = value;
    return;
  }
  if (value < bar_.minimum() || value > bar_.maximum())
    throw Failure(kInvalidPropertyValue, "Invalid property value");
  bar_.setValue(value);
}

}  // namespace deckweld
