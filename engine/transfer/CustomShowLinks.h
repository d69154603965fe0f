// Links and actions that play a custom show name it by its id
// (ppaction://customshow?id=3, also with &return=true). Shows are numbered
// anew when they come into another presentation, so the links of a pasted
// slide are pointed at the shows of its own copy of its deck.
#pragma once

#include <cstdint>
#include <unordered_set>

namespace deckweld::engine {

class Part;
class PresentationDocument;

// Points the show links of `pasted` (the copy in `target` of `original`, a
// slide of the presentation numbered `source`) at the target's copies of the
// shows they play, whose ids the target's ledger gave when it noted them;
// a link to a show its deck does not have goes. Parses nothing that the
// paste did not parse already unless the original has such links.
void repointShowLinks(PresentationDocument& target, std::uint64_t source, Part& original, Part& pasted);

// Removes from `part` the links that play one of the shows `showIds`.
void removeShowLinks(Part& part, const std::unordered_set<std::uint64_t>& showIds);

}  // namespace deckweld::engine
