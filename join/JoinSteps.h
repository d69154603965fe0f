// The two operations the join driver hands each list entry to: the first entry
// makes the output, every further entry is appended to it.
#pragma once

#include <string>

namespace deckweld {

class JoinSteps {
 public:
  virtual ~JoinSteps() = default;
  virtual void CreateTarget(const std::string& source, const std::string& target) = 0;
  virtual void AppendTarget(const std::string& source, const std::string& target) = 0;
};

}  // namespace deckweld
