#include "console/CommandLineFiles.h"

#include "core/PathHelpers.h"
#include "filelist/DropHandler.h"
#include "join/OutputSetAside.h"
#include "platform/ListControl.h"
#include "platform/Platform.h"

namespace deckweld {

void addCommandLineFiles(Platform& platform, const std::vector<std::string>& files,
                         const std::string& outputPath) {
  const OutputSetAside output(platform.files, outputPath);
  for (const auto& path : files) {
    const int before = platform.list.count();
    addDroppedFiles(platform, DropData{true, {path}});
    if (!IsDirectory(platform.files, path)) continue;
    for (int i = platform.list.count(); i > before; --i) {
      if (output.belongsToOutput(platform.list.text(i))) platform.list.remove(i);
    }
  }
}

}  // namespace deckweld
