// The desktop shell: showing a folder in the user's file browser, and opening
// a file with the desktop's default program for it.
#pragma once

#include <functional>
#include <string>

namespace deckweld {

// What the desktop made of a request to open something.
enum class OpenAnswer {
  Opened,          // a program took it (or still has it open)
  NothingOpensIt,  // no program could be asked, or the one asked failed
  OnlyDeckweld,    // the program the desktop would start for it is Deckweld itself
};

// Called once with the answer: at once when it is known at once, else when
// the desktop's opener has finished trying. An opener is never judged by how
// long it takes: one that finds no program can take seconds to say so, and
// one that runs the program can stay until the program ends.
using OpenAnswered = std::function<void(OpenAnswer)>;

class Shell {
 public:
  virtual ~Shell() = default;
  virtual void openFolder(const std::string& folder, OpenAnswered answered) = 0;
  // Deckweld is never started for the file: when the desktop would start it,
  // nothing is opened and the answer is OnlyDeckweld.
  virtual void openFile(const std::string& file, OpenAnswered answered) = 0;
};

}  // namespace deckweld
