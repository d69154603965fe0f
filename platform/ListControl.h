// The list view holding the file list: ordered entries of one text each, one
// selected entry, hit testing and scrolling, and the list's own pointer. Entries
// are numbered from 1; an ItemRef names one entry for as long as it exists.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace deckweld {

using ItemRef = std::uint64_t;  // 0 names no entry
constexpr ItemRef kNoItem = 0;

class ListControl {
 public:
  virtual ~ListControl() = default;
  virtual void addItem(const std::string& text) = 0;
  virtual int count() const = 0;
  virtual std::string text(int index) const = 0;  // fails with 9 outside 1..count
  virtual void setText(int index, const std::string& text) = 0;
  virtual void remove(int index) = 0;
  virtual void clear() = 0;
  virtual ItemRef item(int index) const = 0;    // fails with 9 outside 1..count
  virtual int indexOf(ItemRef item) const = 0;  // 0 when the entry is gone
  virtual ItemRef selectedItem() const = 0;     // kNoItem when none
  virtual void select(int index) = 0;
  // The indexes of every selected entry, ascending. A list that keeps one
  // selected entry answers with that one.
  virtual std::vector<int> selectedEntries() const {
    const int index = indexOf(selectedItem());
    return index > 0 ? std::vector<int>{index} : std::vector<int>{};
  }
  // Selects the entries at indexes and no others; a list that keeps one
  // selected entry selects the first of them.
  virtual void selectEntries(const std::vector<int>& indexes) {
    if (!indexes.empty()) select(indexes.front());
  }
  virtual ItemRef hitTest(int x, int y) const = 0;  // list coordinates
  virtual void ensureVisible(int index) = 0;
  virtual int listPointer() const = 0;
  virtual void setListPointer(int value) = 0;
  // Loads the list's custom pointer image; false when the file cannot be used.
  virtual bool setListPointerImage(const std::string& file) = 0;
};

}  // namespace deckweld
