// The list's event handlers bound together for the window: drops go to the
// drop handler, keys and mouse events to the editing and reordering handlers.
// The window hands one of these to its FileListView.
#pragma once

#include "filelist/ListEditing.h"
#include "filelist/view/FileListView.h"

namespace deckweld {

struct Platform;

class FileListHandlers : public FileListEvents {
 public:
  explicit FileListHandlers(Platform& platform) : platform_(platform), editing_(platform) {}

  ListEditing& editing() { return editing_; }

  bool dragOver(const DropData& data) override;
  void drop(const DropData& data) override;
  void keyDown(int keyCode, int shift) override;
  void itemClick(ItemRef item) override;
  void dblClick() override;
  void mouseDown(int button, int shift, int x, int y) override;
  void mouseMove(int button, int shift, int x, int y, int screenY) override;
  void mouseUp(int button, int shift, int x, int y) override;

 private:
  Platform& platform_;
  ListEditing editing_;
};

}  // namespace deckweld
