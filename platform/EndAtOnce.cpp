#include "platform/EndAtOnce.h"

#include <unistd.h>

#include <map>

namespace deckweld {

namespace {

struct Registry {
  std::recursive_mutex mutex;
  unsigned long next = 0;
  std::map<unsigned long, EndAtOnce::Undo> undos;
  bool ended = false;
};

// Never destroyed: the end may come while static objects are being torn down.
Registry& registry() {
  static auto* instance = new Registry;
  return *instance;
}

}  // namespace

std::unique_lock<std::recursive_mutex> EndAtOnce::hold() { return std::unique_lock(registry().mutex); }

unsigned long EndAtOnce::add(Undo undo) {
  Registry& r = registry();
  const std::lock_guard lock(r.mutex);
  r.undos.emplace(++r.next, std::move(undo));
  return r.next;
}

void EndAtOnce::remove(unsigned long number) {
  Registry& r = registry();
  const std::lock_guard lock(r.mutex);
  r.undos.erase(number);
}

void EndAtOnce::undoAll() noexcept {
  Registry& r = registry();
  // Taken for good: no step that changes the files starts after this.
  r.mutex.lock();
  if (r.ended) return;
  r.ended = true;
  for (auto undo = r.undos.rbegin(); undo != r.undos.rend(); ++undo) {
    try {
      undo->second();
    } catch (...) {
      // What cannot be undone stays; the rest is still undone.
    }
  }
  r.undos.clear();
}

void EndAtOnce::endProcess(int status) noexcept {
  undoAll();
  _exit(status);
}

}  // namespace deckweld
