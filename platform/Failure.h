// A failure of one step: a run-time error number and its description, the form
// in which every operation of the system and of the presentation engine fails.
// The error report shows the description; the join tests the number.
#pragma once

#include <stdexcept>
#include <string>

namespace deckweld {

// The run-time error numbers the system uses. Their standard texts live in one
// table (Failure.cpp) so that every failure built from a number reads the same.
namespace ErrorNumber {
constexpr long InvalidArgument = 5;  // invalid procedure call or argument
constexpr long SubscriptOutOfRange = 9;
constexpr long FileNotFound = 53;
constexpr long FileAlreadyExists = 58;
constexpr long PermissionDenied = 70;
constexpr long PathFileAccessError = 75;
constexpr long PathNotFound = 76;
constexpr long ObjectVariableNotSet = 91;  // a reference that holds no object
constexpr long ObjectRequired = 424;
constexpr long CannotCreateObject = 429;  // ActiveX component can't create object
constexpr long DialogBufferTooSmall = 20476;
constexpr long AutomationUnspecified = -2147467259;  // 0x80004005
// 0x80004004: an operation abandoned because the reason was already told.
constexpr long OperationAborted = -2147467260;
}  // namespace ErrorNumber

class Failure : public std::runtime_error {
 public:
  Failure(long number, std::string description);
  // A failure with the standard text of its number.
  explicit Failure(long number);

  long number() const noexcept { return number_; }
  const std::string& description() const noexcept { return description_; }

 private:
  long number_;
  std::string description_;
};

// The standard text of an error number ("Application-defined or object-defined
// error" for numbers the table does not know).
std::string standardDescription(long number);

// Maps an errno value onto the run-time error number the platform would have
// raised (EACCES 70, ENOENT 76, ...).
long errorNumberFromErrno(int err);

// A failure built from errno, its description naming the path concerned.
Failure failureFromErrno(int err, const std::string& path);

}  // namespace deckweld
