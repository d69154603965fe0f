/*
 * Puts the command line's files on the list one by one, as a drop of each would. A selection is
 * recorded for a file only when the drop added exactly one entry. For folders, entries in the tree
 * that belong to the output are taken back off.
 */
#include "console/CommandLineFiles.h"

#include "core/PathHelpers.h"
#include "filelist/DropHandler.h"
#include "join/OutputSetAside.h"
#include "platform/ListControl.h"
#include "platform/Platform.h"

namespace deckweld {

SlideSelections addCommandLineFiles(Platform& platform, const std::vector<std::string>& files,
                                    const std::string& outputPath,
                                    const std::vector<std::optional<std::vector<int>>>& slides) {
  // Built from outputPath before anything is added, so that it can recognise the output and its
  // set-aside copy.
  const OutputSetAside output(platform.files, outputPath);
  SlideSelections selections;
  for (std::size_t k = 0; k < files.size(); ++k) {
    const std::string& path = files[k];
    const int before = platform.list.count();
    addDroppedFiles(platform, DropData{true, {path}});
    // A file is one entry: the last one added.
    if (k < slides.size() && slides[k] && platform.list.count() == before + 1)
      selections.select(platform.list.count(), *slides[k]);
    if (!IsDirectory(platform.files, path)) continue;
    // Walks from the last entry back to the first one this folder added, so removing an entry
    // never shifts an entry not yet checked. Files named on their own are never filtered here.
    for (int i = platform.list.count(); i > before; --i) {
      if (output.belongsToOutput(platform.list.text(i))) platform.list.remove(i);
    }
  }
  return selections;
}

}  // namespace deckweld
