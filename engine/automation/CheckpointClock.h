// The time the checkpoint rule of KeptPresentations reads: whether a save is
// held back depends on how long the last write took and how long ago it
// ended. The steady clock in the program; a clock of their own in tests, so
// that both the held-back and the written case happen whatever the machine's
// speed.
#pragma once

#include <chrono>
#include <memory>

namespace deckweld::engine {

class CheckpointClock {
 public:
  using Clock = std::chrono::steady_clock;
  virtual ~CheckpointClock() = default;
  virtual Clock::time_point now() = 0;
};

// The steady clock.
std::shared_ptr<CheckpointClock> steadyCheckpointClock();

}  // namespace deckweld::engine
