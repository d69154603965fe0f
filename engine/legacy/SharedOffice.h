// One LibreOffice kept running with the converter's private profile. It holds
// a placeholder presentation open, so it does not end after a conversion, and
// a later "soffice --convert-to" with the same profile hands its work to it
// instead of starting LibreOffice anew.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <vector>

#include "engine/legacy/ChildProcess.h"

namespace deckweld::engine {

class SharedOffice {
 public:
  // Starts LibreOffice (program, with the common arguments given) in folder,
  // where it keeps its placeholder document and its log; not once refused is
  // set (see ChildProcess::start).
  SharedOffice(const std::string& program, std::vector<std::string> commonArgs, std::string folder,
               const std::atomic<bool>* refused = nullptr);
  ~SharedOffice();
  SharedOffice(const SharedOffice&) = delete;
  SharedOffice& operator=(const SharedOffice&) = delete;

  // Waits until LibreOffice has opened its placeholder and so takes requests.
  // False when it ended first or the deadline passed (then check running()).
  bool waitReady(ChildProcess::Clock::time_point deadline);
  bool running() { return process_.running(); }
  // Ends LibreOffice (politely first) and everything it started.
  void end();

  // What LibreOffice printed so far, from byte offset on.
  std::size_t logSize() const;
  std::string logFrom(std::size_t offset) const;

 private:
  std::string folder_;
  std::string log_;
  std::string lockFile_;
  ChildProcess process_;
};

}  // namespace deckweld::engine
