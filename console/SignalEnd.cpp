#include "console/SignalEnd.h"

#include <pthread.h>

#include <csignal>
#include <thread>

#include "platform/EndAtOnce.h"

namespace deckweld {

void endOnSignals(std::function<bool()> stop, std::function<void()> cleanUp) {
  sigset_t signals;
  sigemptyset(&signals);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&signals, signal);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  std::thread([signals, stop = std::move(stop), cleanUp = std::move(cleanUp)] {
    bool stopAsked = false;
    int signal = 0;
    for (;;) {
      if (sigwait(&signals, &signal) != 0) continue;
      // The first interruption lets the file being joined finish, so that the
      // output holds whole files; the user who cannot wait sends another.
      if (signal == SIGHUP || stopAsked || !stop || !stop()) break;
      stopAsked = true;
    }
    if (cleanUp) cleanUp();
    EndAtOnce::endProcess(128 + signal);
  }).detach();
}

}  // namespace deckweld
