// A script in LibreOffice's place, for the tests of what the program does
// with LibreOffice without running the real one. It is written as "soffice"
// in a folder of its own, and takes the arguments the converter gives:
// started without --outdir it is the shared instance, which takes the lock of
// its placeholder and stays; asked for a conversion, it does what its
// behaviour says at that moment. Every call is noted ("start" for the
// instance, "convert" for a conversion), and the process of every call, and
// of every process it starts, is noted too.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace deckweld::testsupport {

enum class OfficeBehaviour {
  Answers,        // writes the output: a copy of the answer, or a 97-2003 file's signature
  Fails,          // prints "Error: source file could not be loaded", writes nothing
  WritesGarbage,  // writes something that is not a package
  Dies,           // kills the shared instance, writes nothing
  WritesHuge,     // writes a sparse 6 GB output that starts like the answer
  Hangs,          // prints "fake office waiting", starts a process of its own and waits
};

class StandInOffice {
 public:
  // Writes the stand-in in folder (made when missing). answer: the deck a
  // conversion into Open XML is answered with. waitFor, when given: a
  // conversion waits until that file exists before it does anything.
  StandInOffice(const std::filesystem::path& folder, const std::string& answer,
                const std::filesystem::path& waitFor = {});

  // What conversions do from now on. everyCall: the start of the shared
  // instance does it too (fails or hangs rather than staying).
  void setBehaviour(OfficeBehaviour behaviour, bool everyCall = false) const;

  // The stand-in's path, and a PATH on which it is the "soffice" found.
  std::string program() const { return (folder_ / "soffice").string(); }
  std::string searchPath() const { return folder_.string() + ":/usr/bin:/bin"; }

  // How often the shared instance was started; how many conversions were
  // asked; every call of either kind.
  int starts() const;
  int conversions() const;
  int calls() const { return starts() + conversions(); }
  // The processes noted so far, in order: each call's own, each followed by
  // what it started when it hangs.
  std::vector<pid_t> processes() const;
  // The process a hanging conversion started (0 when none did).
  pid_t sleeper() const;

 private:
  std::filesystem::path folder_;
};

}  // namespace deckweld::testsupport
