// What a program that ends at once (a second stop signal, the window closed
// during a join) must not leave behind: temporary files being written, an old
// output set aside. Whoever makes such a thing registers how to undo it while
// it exists; endAtOnce() runs every undo and ends the process.
//
// Registration and the steps that must happen whole (the rename of a finished
// save over the output, with the change of what is registered) hold one lock.
// The end takes that lock and never gives it back, so it sees the files as
// one of those steps left them, and none is begun after it.
#pragma once

#include <functional>
#include <mutex>

namespace deckweld {

class EndAtOnce {
 public:
  using Undo = std::function<void()>;

  // Held around a step that must not be cut in two by the end. The same
  // thread may register and unregister meanwhile.
  static std::unique_lock<std::recursive_mutex> hold();

  // Registers undo (it must not throw); returns its number for unregister.
  static unsigned long add(Undo undo);
  static void remove(unsigned long number);

  // Runs every registered undo, the latest first, and keeps the lock: the
  // caller ends the process next. Safe from any thread but one that holds
  // the lock in another step.
  static void undoAll() noexcept;

  // undoAll(), then the process ends with status, running nothing else.
  [[noreturn]] static void endProcess(int status) noexcept;
};

}  // namespace deckweld
