#include "console/SignalEnd.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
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
    if (signal != SIGHUP) {
      // A hung-up terminal has no one to read it.
      const ssize_t written = ::write(STDERR_FILENO, kEndedAtOnceMessage, std::strlen(kEndedAtOnceMessage));
      (void)written;
    }
    // From here on the main thread's join runs into the clean-up (LibreOffice
    // ended, files taken back) and would report each as a failure of its own.
    const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (nowhere >= 0) ::dup2(nowhere, STDERR_FILENO);
    if (cleanUp) cleanUp();
    EndAtOnce::endProcess(128 + signal);
  }).detach();
}

}  // namespace deckweld
