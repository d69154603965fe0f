// The number of files the process may hold open. A join keeps the output,
// its folder, the input being read and LibreOffice's pipes open at once, and a
// desktop often starts programs with a soft limit far below the hard
// one: the soft limit is raised to the hard limit, which any process may do.
#pragma once

namespace deckweld {

// Raises the soft limit of open files to the hard limit; nothing happens when
// that is refused.
void raiseOpenFileLimit();

}  // namespace deckweld
