#include "app/window/ProgressBarDisplay.h"

#include "platform/Failure.h"

namespace deckweld {

namespace {
constexpr long kInvalidPropertyValue = 380;
}

void ProgressBarDisplay::setValue(int value) {
  if (value < bar_.minimum() || value > bar_.maximum())
    throw Failure(kInvalidPropertyValue, "Invalid property value");
  bar_.setValue(value);
}

}  // namespace deckweld
