#include "console/SignalEnd.h"

#include <pthread.h>
#include <unistd.h>

#include <csignal>
#include <thread>

namespace deckweld {

void endOnSignals(std::function<void()> cleanUp) {
  sigset_t signals;
  sigemptyset(&signals);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&signals, signal);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  std::thread([signals, cleanUp = std::move(cleanUp)] {
    int signal = 0;
    while (sigwait(&signals, &signal) != 0) {
    }
    if (cleanUp) cleanUp();
    _exit(128 + signal);
  }).detach();
}

}  // namespace deckweld
