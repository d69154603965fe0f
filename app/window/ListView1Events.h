// The list's events as the window receives them from ListView1, each handed to
// the file list's logic: drops to the drop handler, keys and mouse events to
// the editing and reordering handlers. A failure that escapes a handler goes to
// the window's untrapped-failure report (none given: it is dropped).
#pragma once

#include <functional>

#include "app/listview/FileListView.h"
#include "filelist/ListEditing.h"

namespace deckweld {

struct Platform;

class ListView1Events : public FileListEvents {
 public:
  explicit ListView1Events(Platform& platform, std::function<void()> reportUntrapped = {})
      : platform_(platform), editing_(platform), reportUntrapped_(std::move(reportUntrapped)) {}

  ListEditing& editing() { return editing_; }

  bool ListView1_OLEDragOver(const DropData& data) override;
  void ListView1_OLEDragDrop(const DropData& data) override;
  void ListView1_KeyDown(int keyCode, int shift) override;
  void ListView1_ItemClick(ItemRef item) override;
  void ListView1_DblClick() override;
  void ListView1_MouseDown(int button, int shift, int x, int y) override;
  void ListView1_MouseMove(int button, int shift, int x, int y, int screenY) override;
  void ListView1_MouseUp(int button, int shift, int x, int y) override;

 private:
  template <class Handler>
  void guard(Handler&& handler);

  Platform& platform_;
  ListEditing editing_;
  std::function<void()> reportUntrapped_;
};

}  // namespace deckweld
