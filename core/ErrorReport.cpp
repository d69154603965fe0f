/*
 * Counts and shows error reports, and lets ReportedFailures objects collect the descriptions shown
 * while they live. Each watch links to the one made before it on the same thread, so nested
 * watches form a per-thread stack. The failure helpers rethrow the exception being handled to read
 * its description or number, so they must be called inside a catch block.
 */
#include "core/ErrorReport.h"

#include <atomic>
#include <new>

namespace deckweld {

namespace {
std::atomic<unsigned long> reportsShown{0};
thread_local ReportedFailures* innermostWatch = nullptr;
}  // namespace

ReportedFailures::ReportedFailures() : outer_(innermostWatch) { innermostWatch = this; }

ReportedFailures::~ReportedFailures() { innermostWatch = outer_; }

unsigned long errorReportsShown() { return reportsShown.load(); }

std::string supportAddress() { return DECKWELD_SUPPORT_ADDRESS; }

std::string errorReportText(const std::string& description, const std::string& location, int step) {
  return description + "\r\n" + location + "at line " + std::to_string(step) + "\r\r" +
         "Please email screenshot of this message to " + supportAddress();
}

void ReportError(Dialogs& dialogs, const std::string& location, int step, const std::string& description) {
  ++reportsShown;
  // Every watch in the chain gets the description, so an outer watch also sees reports made under
  // an inner one.
  for (ReportedFailures* watch = innermostWatch; watch != nullptr; watch = watch->outer_)
    watch->descriptions_.push_back(description);
  dialogs.messageBox(errorReportText(description, location, step), MessageButtons::Ok, MessageIcon::Warning,
                     "Application Error");
}

std::string currentFailureDescription() {
  try {
    throw;
  } catch (const Failure& failure) {
    return failure.description();
  } catch (const std::bad_alloc&) {
    return "Out of memory";
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return standardDescription(-1);
  }
}

long currentFailureNumber() {
  try {
    throw;
  } catch (const Failure& failure) {
    return failure.number();
  } catch (const std::bad_alloc&) {
    return 7;  // out of memory
  } catch (...) {
    return ErrorNumber::AutomationUnspecified;
  }
}

void Trap::report(int number) { ReportError(dialogs_, location_, number, currentFailureDescription()); }

}  // namespace deckweld
