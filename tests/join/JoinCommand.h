// deckweld-join run as a user runs it, for the tests of its command line: a
// process of its own with the PATH it is given, its standard error kept in a
// file, and a fixture with a folder of its own to join in.
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/TempFolder.h"  // readAll

namespace deckweld::testsupport {

// The sanitizers' shadow memory and quarantine make a process's peak memory
// a figure that says nothing about the program's own.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMemoryMeasurable = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kMemoryMeasurable = false;
#else
constexpr bool kMemoryMeasurable = true;
#endif
#else
constexpr bool kMemoryMeasurable = true;
#endif

struct JoinRun {
  int status = -1;
  std::string errors;
  std::string output;       // what it printed on standard output
  long peakKilobytes = -1;  // its largest resident size
};

// How the child runs: its file-size limit (0 for none), whether it drops to
// an unprivileged user when the tests run as root, so that a read-only
// folder stops it as it stops a user, and its limit of open files, soft and
// hard alike (0 for none).
struct ChildLimits {
  rlim_t fileSizeLimit = 0;
  bool unprivileged = false;
  rlim_t openFilesLimit = 0;
};

// A deckweld-join started and not yet waited for: its process and the file
// its standard error goes to.
struct StartedJoin {
  pid_t pid = -1;
  std::filesystem::path errors;
  std::filesystem::path output;
};

// Starts deckweld-join with `arguments`, programs found on `path` alone. HOME
// is the temporary folder unless `extraEnvironment` gives one. A join that
// hangs is ended after five minutes.
StartedJoin startJoin(const std::vector<std::string>& arguments, const std::string& path,
                      ChildLimits limits = {}, const std::vector<std::string>& extraEnvironment = {});
// What a started join has printed so far.
std::string errorsSoFar(const StartedJoin& started);
// Waits for the join; its exit status (-1 when it did not exit) and all it printed.
JoinRun finishJoin(const StartedJoin& started);
JoinRun runJoin(const std::vector<std::string>& arguments, const std::string& path, ChildLimits limits = {},
                const std::vector<std::string>& extraEnvironment = {});
JoinRun runJoin(const std::vector<std::string>& arguments, const std::string& path,
                const std::vector<std::string>& extraEnvironment);

// The stand-in LibreOffice (StandInOffice) in folder/fake-office, taking its
// time: each file it is asked to convert becomes a copy of `answer`, once the
// file `go` exists. Returns the PATH to run deckweld-join with.
std::string waitingOffice(const std::filesystem::path& folder, const std::filesystem::path& go,
                          const std::string& answer);
// The head of a 97-2003 file, which the join hands to LibreOffice.
std::string legacyFileHead();

// A folder of its own for each test: out/ for the output and no-libreoffice/,
// a PATH on which no LibreOffice is found.
class JoinCommandTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::string noOffice() const { return (folder / "no-libreoffice").string(); }
  // A deck of `slides` slides built for the test, saved as `fileName` (by
  // default "<name>.pptx") in the folder.
  std::string deck(const std::string& name, int slides, const std::string& fileName = {}) const;
  // A deck like deck(name, slides, fileName) whose slide `broken` is cut off
  // before its end, so that its XML cannot be read.
  std::string damagedDeck(const std::string& name, int slides, int broken, const std::string& fileName) const;

  std::filesystem::path folder;
};

}  // namespace deckweld::testsupport
