// Starting a program from the tests: through the program's own runner
// (engine ChildProcess), so a test starts processes the way the product does,
// its arguments handed over as they are (never through a shell).
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace deckweld::testsupport {

// Runs arguments[0] (looked up on the PATH when it holds no '/') with
// arguments, standard input empty, standard output and error appended to
// outputFile, until it ends or limit passes. Its exit status; -1 when it
// could not be started, was ended by a signal, or ran past the limit (then it
// is ended with everything it started).
int runProgram(const std::vector<std::string>& arguments, const std::string& outputFile = "/dev/null",
               std::chrono::seconds limit = std::chrono::minutes(20));

}  // namespace deckweld::testsupport
