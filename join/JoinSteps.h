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
  // After the last entry: the output takes its final form. Fails (to be
  // reported) when that cannot be done; the output is then left as it is.
  virtual void FinishTarget(const std::string& /*target*/) {}
};

}  // namespace deckweld
