/*
 * Keeps one atomic state per archive entry: unchecked, checking or passed. The background thread
 * from startAhead and reader-thread callers of claim share these states. Moving an entry from
 * unchecked to checking is a compare-exchange, so only one thread checks it at a time; that thread
 * then calls markPassed or release. Both change the state under mutex_ and notify settled_, which
 * wakes any claim waiting on the entry. The destructor stops and joins the thread, so the thread
 * never outlives states_.
 */
#include "engine/package/EntryChecks.h"

#include <system_error>

namespace deckweld::engine {

EntryChecks::EntryChecks(std::size_t count)
    : count_(count), states_(std::make_unique<std::atomic<std::uint8_t>[]>(count)) {
  for (std::size_t i = 0; i < count_; ++i) states_[i].store(kUnchecked, std::memory_order_relaxed);
}

EntryChecks::~EntryChecks() { stopAhead(); }

void EntryChecks::stopAhead() {
  stopping_.store(true, std::memory_order_relaxed);
  if (ahead_.joinable()) ahead_.join();
}

void EntryChecks::startAhead(std::function<void(std::size_t)> check) {
  // No second thread is started once one exists, when there are no entries, or after stopAhead.
  if (ahead_.joinable() || count_ == 0 || stopping()) return;
  try {
    ahead_ = std::thread([this, check = std::move(check)] { runAhead(check); });
  } catch (const std::system_error&) {
    // No thread to spare: every entry is checked when it is first wanted.
  }
}

void EntryChecks::runAhead(const std::function<void(std::size_t)>& check) {
  for (std::size_t i = 0; i < count_ && !stopping(); ++i) {
    std::uint8_t expected = kUnchecked;
    // An entry the reader has already claimed or passed is skipped.
    if (!states_[i].compare_exchange_strong(expected, kChecking, std::memory_order_acq_rel)) continue;
    try {
      check(i);
      markPassed(i);
    } catch (...) {
      // A failed check returns the entry to unchecked, so the reader's thread checks it again and
      // reports the damage.
      release(i);
    }
  }
}

bool EntryChecks::passed(std::size_t index) const {
  return states_[index].load(std::memory_order_acquire) == kPassed;
}

bool EntryChecks::claim(std::size_t index) {
  std::atomic<std::uint8_t>& state = states_[index];
  for (;;) {
    std::uint8_t now = state.load(std::memory_order_acquire);
    if (now == kPassed) return false;
    if (now == kUnchecked) {
      if (state.compare_exchange_weak(now, kChecking, std::memory_order_acq_rel)) return true;
      continue;
    }
    std::unique_lock lock(mutex_);
    // Waits while another thread checks the entry. After waking, the loop reads the state again:
    // passed gives false, and a released entry is claimed.
    settled_.wait(lock, [&] { return state.load(std::memory_order_acquire) != kChecking; });
  }
}

void EntryChecks::markPassed(std::size_t index) {
  {
    // The state is stored under the mutex so a waiter cannot test its predicate, miss this notify
    // and then sleep.
    const std::lock_guard lock(mutex_);
    states_[index].store(kPassed, std::memory_order_release);
  }
  settled_.notify_all();
}

void EntryChecks::release(std::size_t index) {
  {
    const std::lock_guard lock(mutex_);
    std::uint8_t expected = kChecking;
    states_[index].compare_exchange_strong(expected, kUnchecked, std::memory_order_acq_rel);
  }
  settled_.notify_all();
}

}  // namespace deckweld::engine
