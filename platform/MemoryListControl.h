// A list control without a window: the file list of the command-line front end
// and of tests. Hit testing maps y to rows of a fixed height.
#pragma once

#include <vector>

#include "platform/ListControl.h"

namespace deckweld {

class MemoryListControl : public ListControl {
 public:
  static constexpr int kRowHeight = 16;

  void addItem(const std::string& text) override;
  int count() const override { return static_cast<int>(entries_.size()); }
  std::string text(int index) const override;
  void setText(int index, const std::string& text) override;
  void remove(int index) override;
  void clear() override;
  ItemRef item(int index) const override;
  int indexOf(ItemRef item) const override;
  ItemRef selectedItem() const override { return selected_; }
  void select(int index) override;
  ItemRef hitTest(int x, int y) const override;
  void ensureVisible(int index) override;
  int listPointer() const override { return pointer_; }
  void setListPointer(int value) override { pointer_ = value; }
  bool setListPointerImage(const std::string& file) override;

  // What tests look at.
  std::vector<std::string> texts() const;
  int lastEnsuredVisible() const { return lastEnsuredVisible_; }
  const std::string& pointerImage() const { return pointerImage_; }

 private:
  struct Entry {
    ItemRef ref;
    std::string text;
  };
  const Entry& at(int index) const;

  std::vector<Entry> entries_;
  ItemRef nextRef_ = 1;
  ItemRef selected_ = kNoItem;
  int pointer_ = 0;
  int lastEnsuredVisible_ = 0;
  std::string pointerImage_;
};

}  // namespace deckweld
