// The files this process wrote as zip archives, as they were when it wrote
// them: their entries need no check when they are read back (the join opens
// its growing output again for every input). A file changed since no longer
// matches. The last 64 are remembered.
#pragma once

#include <sys/stat.h>

namespace deckweld::engine {

void rememberWrittenFile(const struct stat& info);
bool writtenByThisProcess(const struct stat& info);

}  // namespace deckweld::engine
