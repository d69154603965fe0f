/*
 * A Qt tree widget serving as the list control, addressed by 1-based indexes. Each entry also
 * carries an ItemRef from a counter, stored under its own data role. Drag state can therefore
 * follow an entry while texts are swapped between rows. An index outside 1..count throws
 * SubscriptOutOfRange, which callers' traps catch.
 */
#include "filelist/view/FileListView.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QPixmap>

#include "platform/Failure.h"
#include "platform/WindowControls.h"

namespace deckweld {

namespace {
// The data role that stores an entry's ItemRef, set apart from Qt's display text.
constexpr int kRefRole = Qt::UserRole + 1;
}

FileListView::FileListView(QWidget* parent) : QTreeWidget(parent) {
  setColumnCount(0);
  setRootIsDecorated(false);
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setDragDropMode(QAbstractItemView::NoDragDrop);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  header()->setStretchLastSection(false);
}

// A null item, such as an empty spot under the pointer, maps to kNoItem.
ItemRef FileListView::refOf(const QTreeWidgetItem* item) {
  return item ? item->data(0, kRefRole).toULongLong() : kNoItem;
}

QTreeWidgetItem* FileListView::at(int index) const {
  if (index < 1 || index > count()) throw Failure(ErrorNumber::SubscriptOutOfRange);
  return topLevelItem(index - 1);
}

void FileListView::addItem(const std::string& text) {
  auto* entry = new QTreeWidgetItem(this);
  entry->setText(0, QString::fromStdString(text));
  // nextRef_ only grows, and clear does not reset it, so a ref is not handed out twice while this
  // view exists.
  entry->setData(0, kRefRole, QVariant::fromValue<qulonglong>(nextRef_++));
}

int FileListView::count() const { return topLevelItemCount(); }

std::string FileListView::text(int index) const { return at(index)->text(0).toStdString(); }

void FileListView::setText(int index, const std::string& text) { at(index)->setText(0, QString::fromStdString(text)); }

void FileListView::remove(int index) { delete takeTopLevelItem(indexOfTopLevelItem(at(index))); }

void FileListView::clear() { QTreeWidget::clear(); }

ItemRef FileListView::item(int index) const { return refOf(at(index)); }

// A linear search. It returns 0 for kNoItem or an unknown ref, which callers reject through their
// "index > 0" checks.
int FileListView::indexOf(ItemRef item) const {
  if (item == kNoItem) return 0;
  for (int i = 0; i < topLevelItemCount(); ++i) {
    if (refOf(topLevelItem(i)) == item) return i + 1;
  }
  return 0;
}

ItemRef FileListView::selectedItem() const {
  const auto selected = selectedItems();
  // The view allows a single selection, so only the first selected item matters.
  if (!selected.isEmpty()) return refOf(selected.front());
  return kNoItem;
}

void FileListView::select(int index) {
  QTreeWidgetItem* entry = at(index);
  setCurrentItem(entry);
  entry->setSelected(true);
}

// The coordinates are in the viewport's space, as itemAt expects.
ItemRef FileListView::hitTest(int x, int y) const { return refOf(itemAt(x, y)); }

void FileListView::ensureVisible(int index) { scrollToItem(at(index)); }

void FileListView::setListPointer(int value) {
  listPointer_ = value;
  // Custom falls back to the arrow until an image has loaded. The value is kept so that a later
  // image can take effect.
  if (value == Pointer::Custom && hasCustomPointer_) {
    viewport()->setCursor(customPointer_);
  } else {
    viewport()->setCursor(Qt::ArrowCursor);
  }
}

bool FileListView::setListPointerImage(const std::string& file) {
  QPixmap image;
  // On failure the previous custom pointer, if any, is kept and false is returned.
  if (!QFileInfo::exists(QString::fromStdString(file)) || !image.load(QString::fromStdString(file))) return false;
  customPointer_ = QCursor(image);
  hasCustomPointer_ = true;
  if (listPointer_ == Pointer::Custom) viewport()->setCursor(customPointer_);
  return true;
}

}  // namespace deckweld
