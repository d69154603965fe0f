// The wildcard rules of the directory listing: "*.*" matches every name; "*."
// and an extension matches names with that extension, without regard to case,
// and a three-character extension also matches longer extensions beginning
// with it (as the short names of the Windows listing do); any other pattern
// uses "*" and "?" without regard to case.
#pragma once

#include <string>
#include <string_view>

namespace deckweld {

class WildcardPattern {
 public:
  explicit WildcardPattern(const std::string& pattern);
  bool matches(std::string_view name) const;

 private:
  enum class Kind { Everything, Extension, General };
  Kind kind_;
  std::string extension_;  // Extension: folded extension, no dot
  std::u32string folded_;  // General: the folded pattern
};

// Matches a name against a "*" / "?" pattern, both already case-folded.
bool wildcardMatch(std::u32string_view pattern, std::u32string_view name);

}  // namespace deckweld
