// The uniform error report and the report-and-continue trap every trapped
// procedure runs its numbered steps through.
#pragma once

#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "platform/Dialogs.h"
#include "platform/Failure.h"

namespace deckweld {

// The address the error report and the join-failed message ask users to write to.
std::string supportAddress();

// The report's text: description, CR LF, location, "at line ", step, CR CR,
// the request to send a screenshot.
std::string errorReportText(const std::string& description, const std::string& location, int step);

// Shows the report: warning icon, OK, caption "Application Error".
void ReportError(Dialogs& dialogs, const std::string& location, int step, const std::string& description);

// How many error reports this process has shown so far.
unsigned long errorReportsShown();

// The descriptions of the error reports shown on this thread while an object
// of this class exists, in order. Watches may nest; each sees every report
// shown in its lifetime. The join uses them to give the reason why a file is
// not in its output.
class ReportedFailures {
 public:
  ReportedFailures();
  ~ReportedFailures();
  ReportedFailures(const ReportedFailures&) = delete;
  ReportedFailures& operator=(const ReportedFailures&) = delete;

  const std::vector<std::string>& descriptions() const { return descriptions_; }

 private:
  friend void ReportError(Dialogs&, const std::string&, int, const std::string&);
  ReportedFailures* outer_;
  std::vector<std::string> descriptions_;
};

// The description of the failure being handled (call inside a catch block).
std::string currentFailureDescription();
long currentFailureNumber();

// One trapped procedure. Each numbered step runs through step() or test(); a
// failure shows the report with this procedure's location and the step's
// number, and the procedure goes on with what follows.
class Trap {
 public:
  Trap(Dialogs& dialogs, std::string location) : dialogs_(dialogs), location_(std::move(location)) {}

  const std::string& location() const { return location_; }

  // Runs one step. Returns false when it failed (and was reported).
  template <class Action>
  bool step(int number, Action&& action) {
    try {
      std::forward<Action>(action)();
      return true;
    } catch (...) {
      report(number);
      return false;
    }
  }

  // A test: a failure is reported and counts as the test holding.
  template <class Predicate>
  bool test(int number, Predicate&& predicate) {
    try {
      return static_cast<bool>(std::forward<Predicate>(predicate)());
    } catch (...) {
      report(number);
      return true;
    }
  }

  // Reports the failure being handled under this procedure's location.
  void report(int number);

 private:
  Dialogs& dialogs_;
  std::string location_;
};

}  // namespace deckweld
