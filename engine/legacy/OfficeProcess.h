// LibreOffice run for conversions, with the private profile in a converter's
// folder: by default one instance started once and kept (and ended once it
// was left idle for a while), else one per conversion. Every conversion has
// a time limit, after which LibreOffice is ended; one that could not be
// started or did not finish in time is given up (GiveUpRule). Each converter
// has one of its own.
//
// Every call is made under the owner's lock (guard); the idle end takes that
// lock too, from a thread of its own.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "engine/legacy/ChildProcess.h"
#include "engine/legacy/LibreOfficeOptions.h"

namespace deckweld::engine {

class GiveUpRule;
class SharedOffice;

// One conversion as LibreOffice is asked for it.
struct OfficeRun {
  std::string program;
  std::vector<std::string> args;  // the conversion's own arguments
  std::string workFolder;         // the conversion's folder, for LibreOffice's output and log
  std::string expectedOutput;
  std::string what;  // "converting \"x\"", for the failure texts
};

class OfficeProcess {
 public:
  // afterIdleEnd runs (under guard) once the kept LibreOffice was ended for
  // being idle.
  OfficeProcess(const LibreOfficeOptions& options, GiveUpRule& rule, std::mutex& guard,
                std::function<void()> afterIdleEnd);
  // Ends LibreOffice; stopIdleEnd() must have been called.
  ~OfficeProcess();
  OfficeProcess(const OfficeProcess&) = delete;
  OfficeProcess& operator=(const OfficeProcess&) = delete;

  // Runs one conversion with the profile in folder (the private folder);
  // returns the path of the output LibreOffice wrote.
  std::string run(const OfficeRun& run, const std::string& folder);
  // Keeps a running shared LibreOffice for the options' keepAfterShutdown,
  // then ends it. False (and nothing kept) when there is none to keep.
  bool keepWhileIdle();
  // A conversion comes: what is kept is not ended for idleness.
  void resume();
  // Ends LibreOffice now.
  void end();
  // Stops the thread of the idle end; called without guard held.
  void stopIdleEnd();
  // No LibreOffice starts after this; every one started is killed now.
  void abandon() noexcept;

  // How many LibreOffice processes were started (conversions handed to a
  // running instance start only a short-lived messenger, not counted).
  int starts() const { return starts_; }

 private:
  std::string runSeparately(const OfficeRun& run, const std::string& folder,
                            std::chrono::steady_clock::time_point deadline);
  std::string runShared(const OfficeRun& run, const std::string& folder,
                        std::chrono::steady_clock::time_point deadline);
  [[noreturn]] void giveUpAfterTimeLimit(const std::string& what, const std::string& printedText);
  ChildProcess startOrGiveUp(const OfficeRun& run, const std::string& profile, const std::string& log);
  [[noreturn]] void giveUpUnstarted(const std::string& what, const std::system_error& error);
  void endWhenIdle();

  LibreOfficeOptions options_;
  GiveUpRule& rule_;
  std::mutex& guard_;
  std::function<void()> afterIdleEnd_;
  int starts_ = 0;
  bool sharedBroken_ = false;
  std::unique_ptr<SharedOffice> shared_;
  std::atomic<bool> refused_{false};
  // The shared instance kept after shutdown() until idleUntil_; the thread
  // that ends it then.
  bool idle_ = false;
  bool closing_ = false;
  std::chrono::steady_clock::time_point idleUntil_;
  std::condition_variable wake_;
  std::thread idleEnder_;
};

}  // namespace deckweld::engine
