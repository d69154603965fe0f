// Pumping the window's pending events in the middle of a long operation.
#pragma once

#include "platform/WindowControls.h"

namespace deckweld {

class QtEventPump : public EventPump {
 public:
  void pumpEvents() override;
};

}  // namespace deckweld
