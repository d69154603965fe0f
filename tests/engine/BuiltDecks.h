// Decks made in code for the engine's cases (slide transfer, open and save),
// each with what a kind of real deck brings: the corpus cases' counterparts
// that run everywhere.
#pragma once

#include "tools/deckbuilder/DeckBuilder.h"

namespace deckweld::engine::testing::builtdecks {

// A dark design whose master's background is a picture.
deckbuilder::DesignSpec nightDesign();
// Two designs, a picture shared by two slides, a table, a tiled picture
// background and notes.
deckbuilder::DeckBuilder picturesInTwoDesigns();
// Masters and layouts with backgrounds of their own: a gradient, a pattern, a picture.
deckbuilder::DeckBuilder backgroundsOnMasters();
// Links out of the package, jumps to the slide itself and to another slide,
// review comments by two authors.
deckbuilder::DeckBuilder linksAndComments();
// One comment author, whose id the authors of linksAndComments() also use.
deckbuilder::DeckBuilder commentedTarget();
// A video on two slides (stored once); a sound.
deckbuilder::DeckBuilder withVideo();
deckbuilder::DeckBuilder withSound();
// Charts with their workbooks, one slide with notes.
deckbuilder::DeckBuilder withChart();
deckbuilder::DeckBuilder noSlides();
// Notes and a design of its own.
deckbuilder::DeckBuilder withNotesOfItsOwn();
// Two slides, one with a picture, in a package of the given kind.
deckbuilder::DeckBuilder ofKind(const char* name, deckbuilder::DeckKind kind);
deckbuilder::DeckBuilder macroDeck();
deckbuilder::DeckBuilder showDeck();
deckbuilder::DeckBuilder templateDeck();
// picturesInTwoDesigns() in the Strict vocabulary.
deckbuilder::DeckBuilder strictDeck();

}  // namespace deckweld::engine::testing::builtdecks
