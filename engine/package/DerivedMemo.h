// Values derived from the content of a group of parts (a design's fingerprint,
// the check of a master's layouts), remembered for the whole process under
// the directory entries of the parts they were read from. The join saves the
// growing output and opens it again for every input: the designs it holds are
// then known by their zip entries alone, and none of their parts is parsed
// again.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace deckweld::engine {

class Part;

namespace memo {

// The value of `kind` remembered for `head`, when every part it was derived
// from (`head` and all that its relationships reach, and the names of targets
// that were missing) is in head's package again under the same name, content
// type and stamp. Nothing is read from the package but its directory.
std::optional<std::uint64_t> find(std::string_view kind, Part& head);

// Remembers `value` as the `kind` of `head` as the package holds it now. Does
// nothing when a part it depends on was changed here (it has no stamp), when
// they are too many, or when one cannot be read.
void remember(std::string_view kind, Part& head, std::uint64_t value);

// Forgets every value (for tests that measure what is read).
void clear();

}  // namespace memo
}  // namespace deckweld::engine
