// Which entries of an open archive have been read through and found as its
// directory says. An archive about to be copied from is checked ahead, on a
// thread of its own, while the reader's own thread parses and pastes: the
// checks inflate every picture of the input, and on a machine with a second
// core they then cost the join next to nothing. Either thread may check an
// entry; the one that finds it unchecked claims it, and the other waits for
// the result instead of inflating it twice.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace deckweld::engine {

class EntryChecks {
 public:
  explicit EntryChecks(std::size_t count);
  // Stops the thread checking ahead (within one chunk of its current entry).
  ~EntryChecks();
  EntryChecks(const EntryChecks&) = delete;
  EntryChecks& operator=(const EntryChecks&) = delete;

  // Starts checking every entry, in directory order, on a thread of its own:
  // `check` reads the entry through and throws on damage; it should call
  // stopping() between chunks. Damage found there is left for the reader's
  // thread to find again and report as its own. A second call does nothing.
  void startAhead(std::function<void(std::size_t)> check);
  // Stops the thread checking ahead and waits for it; it is not started
  // again. Entries it did not reach are checked when they are first wanted.
  void stopAhead();
  bool stopping() const { return stopping_.load(std::memory_order_relaxed); }

  bool passed(std::size_t index) const;
  // True when the caller is to check the entry itself (it was unchecked and
  // is now claimed); false once it has passed, after waiting for the thread
  // checking it when there is one.
  bool claim(std::size_t index);
  void markPassed(std::size_t index);
  // Gives a claimed entry back unchecked (its check failed or stopped).
  void release(std::size_t index);

 private:
  enum : std::uint8_t { kUnchecked = 0, kChecking = 1, kPassed = 2 };
  void runAhead(const std::function<void(std::size_t)>& check);

  std::size_t count_;
  std::unique_ptr<std::atomic<std::uint8_t>[]> states_;
  std::mutex mutex_;
  std::condition_variable settled_;
  std::atomic<bool> stopping_{false};
  std::thread ahead_;
};

}  // namespace deckweld::engine
