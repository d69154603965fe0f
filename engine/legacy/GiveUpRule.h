// When LibreOffice is not asked again. Within a join, a LibreOffice that could
// not be started or did not finish within its time limit is given up: later
// conversions fail at once with OperationAborted, saying why without naming a
// file, so the user is told the reason once. A file LibreOffice cannot read
// fails alone. Outside a join every conversion asks anew.
#pragma once

#include <string>

namespace deckweld::engine {

class GiveUpRule {
 public:
  // Both start afresh: what was given up in one join is asked again in the next.
  void beginJoin();
  void endJoin();
  bool inJoin() const { return inJoin_; }

  // Fails at once when LibreOffice was given up in this join.
  void requireNotGivenUp() const;
  // Fails with description; within a join, LibreOffice is not asked again
  // (reason says why, without naming a file).
  [[noreturn]] void giveUp(const std::string& reason, const std::string& description);

 private:
  bool inJoin_ = false;
  std::string reason_;  // why LibreOffice is not asked again in this join
};

}  // namespace deckweld::engine
