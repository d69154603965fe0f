// Embedded fonts of pasted slides. PowerPoint embeds a subset of each face
// (the glyphs its deck's text uses), so two decks that embed one face may
// carry different glyphs of it: the face kept is the one that draws more of
// the output's text in it, and what it may still lack is noted for the report.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace deckweld::engine {

class Part;
class PresentationDocument;

// Brings the faces `source` embeds of every typeface that the pasted
// `slides` (parts of `source`), their notes, charts and design name: a face
// the target lacks comes with its font part (copied by `copyPart`, which
// returns the copy's name); a face both embed is kept in the subset that
// draws more of the target's text now in that face. What cannot be kept or
// may be missing is noted in the ledger of `source` (see fontLosses()).
void carryEmbeddedFonts(PresentationDocument& target, PresentationDocument& source,
                        const std::vector<Part*>& slides, const std::function<std::string(Part&)>& copyPart);

}  // namespace deckweld::engine
