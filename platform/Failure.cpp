/*
 * Builds Failure values from error numbers and from errno values. The text for a number comes from
 * a linear search of one table, with a generic text for numbers the table lacks. An errno value is
 * first mapped onto a few run-time numbers, and the description then adds the path and the
 * system's own message.
 */
#include "platform/Failure.h"

#include <cerrno>
#include <cstring>
#include <utility>

namespace deckweld {

namespace {

struct NumberText {
  long number;
  const char* text;
};

constexpr NumberText kTexts[] = {
    {ErrorNumber::InvalidArgument, "Invalid procedure call or argument"},
    {ErrorNumber::SubscriptOutOfRange, "Subscript out of range"},
    {ErrorNumber::FileNotFound, "File not found"},
    {ErrorNumber::FileAlreadyExists, "File already exists"},
    {ErrorNumber::PermissionDenied, "Permission denied"},
    {ErrorNumber::PathFileAccessError, "Path/File access error"},
    {ErrorNumber::PathNotFound, "Path not found"},
    {ErrorNumber::ObjectVariableNotSet, "Object variable or With block variable not set"},
    {ErrorNumber::ObjectRequired, "Object required"},
    {ErrorNumber::CannotCreateObject, "ActiveX component can't create object"},
    {ErrorNumber::DialogBufferTooSmall, "The file name buffer is too small to hold the selected names"},
    {ErrorNumber::AutomationUnspecified, "Automation error: unspecified failure"},
    {ErrorNumber::OperationAborted, "Automation error: operation aborted"},
};

}  // namespace

// The runtime_error message returned by what() and description() hold the same text.
Failure::Failure(long number, std::string description)
    : std::runtime_error(description), number_(number), description_(std::move(description)) {}

Failure::Failure(long number) : Failure(number, standardDescription(number)) {}

std::string standardDescription(long number) {
  for (const auto& entry : kTexts) {
    if (entry.number == number) return entry.text;
  }
  return "Application-defined or object-defined error";
}

// Several errno values share one number: EBUSY and ETXTBSY read as permission denied, ENAMETOOLONG
// and ELOOP read as path not found, and anything unlisted becomes 75.
long errorNumberFromErrno(int err) {
  switch (err) {
    case EACCES:
    case EPERM:
    case EROFS:
    case EBUSY:
    case ETXTBSY:
      return ErrorNumber::PermissionDenied;
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return ErrorNumber::PathNotFound;
    case EEXIST:
      return ErrorNumber::FileAlreadyExists;
    case EINVAL:
      return ErrorNumber::InvalidArgument;
    default:
      return ErrorNumber::PathFileAccessError;
  }
}

// Example: ENOENT for /a/b gives number 76 and the description "Path not found: /a/b (" followed
// by strerror's text and ")".
Failure failureFromErrno(int err, const std::string& path) {
  const long number = errorNumberFromErrno(err);
  return Failure(number, standardDescription(number) + ": " + path + " (" + std::strerror(err) + ")");
}

}  // namespace deckweld
