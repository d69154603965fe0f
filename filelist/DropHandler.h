// Files and folders dropped on the list: a file becomes one entry as given; a
// folder is walked and every file of its tree that the scan rule accepts is
// added. Only data carrying a list of local files can be dropped.
#pragma once

#include <string>
#include <vector>

namespace deckweld {

struct Platform;

// The drop data as the handlers read it: whether it holds a file list, and the
// list's full paths in the order the drag source gave them.
struct DropData {
  bool hasFileList = false;
  std::vector<std::string> files;
};

// Drag over: true when the data may be dropped (it holds a file list).
bool canDrop(const DropData& data);

// Drop: adds the dropped paths in order, folders by their scanned trees. Shows
// no message of its own.
void addDroppedFiles(Platform& platform, const DropData& data);

}  // namespace deckweld
