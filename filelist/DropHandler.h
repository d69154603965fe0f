// Files and folders dropped on the list: a file becomes one entry as given; a
// folder is walked and every file of its tree that the scan rule accepts is
// added. Only data carrying a list of local files can be dropped.
#pragma once

#include <string>
#include <vector>

class QMimeData;

namespace deckweld {

struct Platform;

// The drop data as the handlers read it: whether it holds a file list, and the
// list's full paths in the order the drag source gave them.
struct DropData {
  bool hasFileList = false;
  std::vector<std::string> files;
};

// The file list of Qt drag data: its URLs when every one of them names a local
// file; no file list otherwise (text, images, remote URLs).
DropData dropDataFromMime(const QMimeData& mime);

// Drag over: true when the data may be dropped (it holds a file list).
bool ListView1_OLEDragOver(const DropData& data);

// Drop: adds the dropped paths in order, folders by their scanned trees. Shows
// no message of its own.
void ListView1_OLEDragDrop(Platform& platform, const DropData& data);

}  // namespace deckweld
