/*
 * Runs a test's program through the engine's child runner and turns every failure (no arguments,
 * not found on the PATH, a start or wait error, timeout, or death by signal) into -1, and a normal
 * exit into its exit status.
 */
#include "tests/support/RunProgram.h"

#include <sys/wait.h>

#include <system_error>

#include "engine/legacy/ChildProcess.h"
#include "engine/legacy/ProgramLookup.h"

namespace deckweld::testsupport {

int runProgram(const std::vector<std::string>& arguments, const std::string& outputFile,
               std::chrono::seconds limit) {
  if (arguments.empty()) return -1;
  const std::string program = engine::findProgramOnPath(arguments.front());
  if (program.empty()) return -1;
  try {
    engine::ChildProcess child = engine::ChildProcess::start(program, arguments, outputFile);
    // Past the limit the child's whole group is ended and the run counts as failed.
    if (!child.waitUntil(engine::ChildProcess::Clock::now() + limit)) {
      child.endGroup(std::chrono::milliseconds(0));
      return -1;
    }
    return WIFEXITED(child.status()) ? WEXITSTATUS(child.status()) : -1;
  } catch (const std::system_error&) {
    return -1;
  }
}

}  // namespace deckweld::testsupport
