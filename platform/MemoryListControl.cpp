/*
 * Keeps entries in a vector whose position gives the 1-based index. Each entry is tagged with a
 * reference from a counter that only grows and that clear() does not reset, so references are
 * never reused. Every indexed access goes through at(), which throws 9 outside 1..count. The
 * selection is held as a reference, so it stays on its entry when other entries are removed.
 */
#include "platform/MemoryListControl.h"

#include <fstream>

#include "platform/Failure.h"

namespace deckweld {

void MemoryListControl::addItem(const std::string& text) { entries_.push_back({nextRef_++, text}); }

const MemoryListControl::Entry& MemoryListControl::at(int index) const {
  if (index < 1 || index > count()) throw Failure(ErrorNumber::SubscriptOutOfRange);
  return entries_[static_cast<std::size_t>(index - 1)];
}

std::string MemoryListControl::text(int index) const { return at(index).text; }

void MemoryListControl::setText(int index, const std::string& text) {
  at(index);
  entries_[static_cast<std::size_t>(index - 1)].text = text;
}

void MemoryListControl::remove(int index) {
  const ItemRef ref = at(index).ref;
  entries_.erase(entries_.begin() + (index - 1));
  // Removing the selected entry clears the selection; removing any other entry keeps it.
  if (selected_ == ref) selected_ = kNoItem;
}

void MemoryListControl::clear() {
  entries_.clear();
  selected_ = kNoItem;
}

ItemRef MemoryListControl::item(int index) const { return at(index).ref; }

int MemoryListControl::indexOf(ItemRef item) const {
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (entries_[i].ref == item) return static_cast<int>(i) + 1;
  }
  return 0;
}

void MemoryListControl::select(int index) { selected_ = at(index).ref; }

ItemRef MemoryListControl::hitTest(int /*x*/, int y) const {
  if (y < 0) return kNoItem;
  // Example: y 40 with rows of 16 gives row 3 (40/16 = 2, plus 1); a row past count names no
  // entry.
  const int row = y / kRowHeight + 1;
  return row <= count() ? entries_[static_cast<std::size_t>(row - 1)].ref : kNoItem;
}

void MemoryListControl::ensureVisible(int index) {
  at(index);
  lastEnsuredVisible_ = index;
}

bool MemoryListControl::setListPointerImage(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  // When the file cannot be opened, the earlier image stays recorded.
  if (!in) return false;
  pointerImage_ = file;
  return true;
}

std::vector<std::string> MemoryListControl::texts() const {
  std::vector<std::string> result;
  for (const auto& entry : entries_) result.push_back(entry.text);
  return result;
}

}  // namespace deckweld
