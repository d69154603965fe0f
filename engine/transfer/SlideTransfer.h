// Moving slides between presentations: the default paste (the slide with
// everything it refers to, bound to a layout of the target's design), and the
// assignment of a design or colour scheme to a pasted slide.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace deckweld::engine {

class Part;
class PresentationDocument;

struct SlideSource {
  std::shared_ptr<PresentationDocument> document;
  std::string slidePart;
};

// Appends copies of the slides at the end of `target`, in order; returns the
// new slide parts. Pictures and media identical to ones in the target are
// stored once; charts, diagrams, embeddings, notes and comments are copied
// for each slide. A slide of another size is fitted to the target's; jumps
// to other slides of its presentation follow their copies; the custom table
// styles, text defaults, section, embedded fonts and custom shows it relies
// on come along.
std::vector<std::string> pasteSlides(PresentationDocument& target, const std::vector<SlideSource>& slides);

// What a paste reads of a slide in its own presentation, checked without
// copying anything: its design chain (layout, master, theme), its XML, and
// every part its relationships reach as the paste would copy them (stored
// content intact, relationships readable, comments readable). Fails with the
// automation error the paste would fail with. The paste runs these checks
// first for every slide it copies.
void checkSlideForPaste(PresentationDocument& source, Part& slide);

// The check of a presentation that becomes the target of a join (saved under
// a new name): every slide of it that a paste would refuse is left out, with
// everything only it leads to, so that the saved file holds what pasting its
// slides would have brought. Returns one line for each slide left out, naming
// it and why, in show order.
std::vector<std::string> leaveOutSlidesThatCannotBePasted(PresentationDocument& document);

// Binds `slide` (of `target`) to the design of `sourceLayout` (a layout of
// `source`): to an identical design already in the target, or to a copy of
// the source master with its layouts and theme, brought across once.
void applyDesign(PresentationDocument& target, Part& slide, PresentationDocument& source, Part& sourceLayout);

// Gives `slide` the colour scheme of the theme `sourceTheme` (of `source`):
// nothing when its master's theme has it already, otherwise the slide moves
// to a copy of its design whose theme carries that scheme.
void applyColorScheme(PresentationDocument& target, Part& slide, PresentationDocument& source,
                      Part& sourceTheme);

}  // namespace deckweld::engine
