// deckweld-join: the join of the main window for scripts and batch work. It
// runs the same driver over the same list rules; messages and error reports go
// to standard error with their exact text.
#include <malloc.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ConverterHooks.h"
#include "console/CommandLine.h"
#include "console/CommandLineFiles.h"
#include "console/ConsolePlatform.h"
#include "console/ExitStatus.h"
#include "console/FileArguments.h"
#include "console/JoinReport.h"
#include "console/OwnFilesGuard.h"
#include "console/SignalEnd.h"
#include "console/SlideCount.h"
#include "core/PathHelpers.h"
#include "engine/Server.h"
#include "engine/legacy/LibreOfficeConverter.h"
#include "engine/legacy/ProgramLookup.h"
#include "join/JoinDriver.h"
#include "join/PowerPointJoin.h"
#include "join/Ppt97Output.h"
#include "platform/Platform.h"
#include "platform/posix/OpenFileLimit.h"

using namespace deckweld;

int main(int argc, char** argv) {
  // The join opens and closes two presentations per input and saves the
  // output each time: memory freed by one input serves the next, rather than
  // going back to the system and being faulted in again.
  mallopt(M_TRIM_THRESHOLD, 128 << 20);
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  raiseOpenFileLimit();
  const CommandLine command = parseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (command.version) {
    std::fputs("deckweld-join " DECKWELD_VERSION "\n", stdout);
    return 0;
  }
  if (command.help) {
    std::fputs(kJoinUsage, stdout);
    return 0;
  }
  if (!command.error.empty()) {
    std::fprintf(stderr, "deckweld-join: %s\n\n%s", command.error.c_str(), kJoinUsage);
    return ExitStatus::WrongCommandLine;
  }

  // Without LibreOffice the engine has no converter: 97-2003 and OpenDocument
  // inputs are refused with a clear report, and --ppt97 cannot be honoured.
  std::shared_ptr<engine::LegacyConverter> converter;
  if (engine::libreOfficeOnPath()) {
    engine::LibreOfficeOptions options;
    // The longest one LibreOffice call may take, in seconds, when the default
    // does not suit (a slow machine, or a test of a LibreOffice that hangs).
    if (const char* limit = std::getenv("DECKWELD_LIBREOFFICE_TIME_LIMIT")) {
      const double seconds = std::atof(limit);
      if (seconds > 0) options.timeLimit = std::chrono::milliseconds(static_cast<long long>(seconds * 1000));
    }
    converter = std::make_shared<engine::LibreOfficeConverter>(options);
  }
  const bool reportToStandardOutput = command.reportFile == "-";
  if (!command.reportFile.empty() && !reportToStandardOutput && !reportFolderExists(command.reportFile)) {
    std::fprintf(stderr, "deckweld-join: --report: the folder of %s does not exist\n",
                 command.reportFile.c_str());
    return ExitStatus::WrongCommandLine;
  }
  if (command.ppt97 && !converter) {
    std::fprintf(stderr, "deckweld-join: --ppt97: %s\n", kPpt97NeedsLibreOffice);
    return ExitStatus::WrongCommandLine;
  }
  // Interrupted, the join stops after the file it is joining; ended at once,
  // it still takes LibreOffice and its private folders (copies of the user's
  // slides) with it.
  // Static: the signals' thread may read it until the process has ended.
  static std::atomic<JoinDriver*> running{nullptr};
  endOnSignals(
      [] {
        JoinDriver* driver = running.load();
        if (driver == nullptr || !driver->joinRunning()) return false;
        driver->requestStop();
        std::fputs(kStoppingMessage, stderr);
        return true;
      },
      [converter] {
        if (converter) converter->abandon();
      });

  ConsolePlatform console({.out = stderr,
                           .terminal = ::isatty(STDERR_FILENO) != 0,
                           .answerYes = command.yes,
                           .outputFolder = command.outputFolder});
  Platform& platform = console.platform;

  if (command.ppt97) setPpt97Output(console.settings, true);
  const auto server = engine::registerPresentationEngine(console.registry, converter);

  const std::string output = joinOutputPath(command.outputFolder, command.outputName);
  const bool nameGiven = command.outputName != kOutputFileName;
  // A folder under the output's name is never written into nor replaced.
  if (!nameGiven && IsDirectory(platform.files, output)) {
    std::fprintf(stderr, "deckweld-join: %s is a folder, not a file it may replace; nothing was joined\n",
                 output.c_str());
    return ExitStatus::NoOutput;
  }
  // FILE@RANGES are checked against the files' slide counts before anything
  // is touched.
  const ResolvedFiles files = resolveFileArguments(
      platform.files, command.files,
      [&](const std::string& path) { return presentationSlideCount(platform.automation, path); });
  if (!files.error.empty()) {
    std::fprintf(stderr, "deckweld-join: %s\n", files.error.c_str());
    return ExitStatus::WrongCommandLine;
  }

  // The files join as if they had been dropped on the list, in the order
  // given; a folder given never brings in the output itself.
  PowerPointJoinSteps steps(platform, legacyOfficeOver(converter));
  steps.selectSlides(addCommandLineFiles(platform, files.paths, output, files.slides));
  // Nothing of the user's is written over: an option's path that leads to a
  // listed file, to the output or to anything but a file of its own is
  // refused before anything is written.
  {
    std::vector<std::string> inputs;
    for (int i = 1; i <= platform.list.count(); ++i) inputs.push_back(platform.list.text(i));
    std::optional<std::string> problem;
    if (nameGiven) problem = outputNameProblem(platform.files, output, inputs);
    if (!problem && !command.reportFile.empty())
      problem = reportPathProblem(platform.files, command.reportFile, output, inputs);
    if (problem) {
      std::fprintf(stderr, "deckweld-join: %s\n", problem->c_str());
      return ExitStatus::WrongCommandLine;
    }
  }
  JoinDriver driver(platform, &steps);
  driver.setOutputName(command.outputName);
  running = &driver;
  const JoinOutcome outcome = driver.startJoining();
  running = nullptr;
  console.progress.finishLine();
  const int status = exitStatusOf(outcome, driver.lastJoin());
  if (status == ExitStatus::JoinedInPart || status == ExitStatus::Stopped)
    std::fprintf(stderr, "%s\n", joinedCountLine(driver.lastJoin()).c_str());
  if (!command.reportFile.empty())
    writeJoinReport(command.reportFile, driver, platform.list, command.ppt97, status, stderr);
  return status;
}
