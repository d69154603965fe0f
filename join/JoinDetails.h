// The text behind the Details button of the end message: what happened to
// each file of a join, a line or few each, for the user to read.
#pragma once

#include <string>
#include <vector>

#include "join/JoinAccount.h"

namespace deckweld {

// Whether a join changed or left out anything worth telling: a file or slide
// not in the output, slides fitted to another size, something not carried
// over. Nothing to tell, no Details button.
bool joinHasDetails(const std::vector<EntryAccount>& entries);

// One paragraph per file: its name and slide counts, then a line for each
// thing that happened to it (left out, fitted, read through LibreOffice, not
// carried over). Sizes are given as the file list's look at a file gives
// them, in centimetres with the slide's shape.
std::string joinDetailsText(const std::vector<EntryAccount>& entries);

}  // namespace deckweld
