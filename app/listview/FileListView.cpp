/*
 * Adapts a Qt tree widget into the one-column file list. Entries are counted from 1 for callers,
 * and each keeps a reference that is never reused, stored in a data role. Qt's drag, mouse and key
 * events are turned into the list's button bits, shift bits, whole-pixel points and key codes, and
 * handed to the handlers set with setEvents. Without handlers, drags are refused and the base
 * widget handles the rest. Hover tooltips ask FilePreviews for a look, and the ready signal later
 * replaces the "Reading…" tip.
 */
#include "app/listview/FileListView.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>
#include <QToolTip>
#include <QUrl>
#include <cmath>
#include <utility>

#include "app/listview/FilePreviews.h"
#include "filelist/ListEditing.h"
#include "filelist/PreviewText.h"
#include "platform/Failure.h"
#include "platform/WindowControls.h"

namespace deckweld {

// All or nothing: one remote or empty path among the URLs discards the whole list. For example,
// two local files plus an http link yield no file list, so hasFileList is true only when every URL
// gave a file.
DropData dropDataFromMime(const QMimeData& mime) {
  DropData data;
  if (!mime.hasUrls()) return data;
  const QList<QUrl> urls = mime.urls();
  if (urls.isEmpty()) return data;
  for (const QUrl& url : urls) {
    if (!url.isLocalFile()) return {};
    const QString path = url.toLocalFile();
    if (path.isEmpty()) return {};
    data.files.push_back(path.toStdString());
  }
  data.hasFileList = true;
  return data;
}

namespace {

// The Qt role, just above UserRole, in which each entry keeps the reference addItem gave it.
constexpr int kRefRole = Qt::UserRole + 1;

// Translates Qt's button flags into the list's MouseButton bits, so a left and right press gives
// Left|Right; other buttons add nothing.
int buttonsOf(Qt::MouseButtons buttons) {
  int result = 0;
  if (buttons & Qt::LeftButton) result |= MouseButton::Left;
  if (buttons & Qt::RightButton) result |= MouseButton::Right;
  if (buttons & Qt::MiddleButton) result |= MouseButton::Middle;
  return result;
}

// Only Shift, Ctrl and Alt are carried over; any other modifier adds no bit.
int shiftOf(Qt::KeyboardModifiers modifiers) {
  int result = 0;
  if (modifiers & Qt::ShiftModifier) result |= ShiftState::Shift;
  if (modifiers & Qt::ControlModifier) result |= ShiftState::Ctrl;
  if (modifiers & Qt::AltModifier) result |= ShiftState::Alt;
  return result;
}

// Floors rather than truncates, so -0.5 becomes -1, not 0, and a fractional position maps to the
// pixel it lies in.
int coordinate(qreal value) { return static_cast<int>(std::floor(value)); }

}  // namespace

// Letters, digits and F1 to F24 map by offset: Key_C gives 'C' (67), and Key_F3 gives 112 + 2 =
// 114. The named keys take fixed codes, and any other key gives 0.
int keyCodeFromQt(int qtKey) {
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return 'A' + (qtKey - Qt::Key_A);
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return '0' + (qtKey - Qt::Key_0);
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return 112 + (qtKey - Qt::Key_F1);
  switch (qtKey) {
    case Qt::Key_Backspace:
      return 8;
    case Qt::Key_Tab:
      return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      return 13;
    case Qt::Key_Shift:
      return 16;
    case Qt::Key_Control:
      return 17;
    case Qt::Key_Alt:
      return 18;
    case Qt::Key_Escape:
      return 27;
    case Qt::Key_Space:
      return 32;
    case Qt::Key_PageUp:
      return 33;
    case Qt::Key_PageDown:
      return 34;
    case Qt::Key_End:
      return 35;
    case Qt::Key_Home:
      return 36;
    case Qt::Key_Left:
      return 37;
    case Qt::Key_Up:
      return 38;
    case Qt::Key_Right:
      return 39;
    case Qt::Key_Down:
      return 40;
    case Qt::Key_Insert:
      return 45;
    case Qt::Key_Delete:
      return kKeyDelete;
    default:
      return 0;
  }
}

// The list starts with no columns, and its header's last section does not stretch, so a column
// width that is set holds.
FileListView::FileListView(QWidget* parent) : QTreeWidget(parent) {
  setColumnCount(0);
  setRootIsDecorated(false);
  setUniformRowHeights(true);
  // Ctrl and Shift with a click or an arrow key select several entries, which
  // Alt+Up and Alt+Down then move together.
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  // Entries are never edited in place; texts change only through setText.
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The list takes drops from outside; it never drags its own entries (a
  // reorder is an exchange of texts driven by press, move and release).
  setDragDropMode(QAbstractItemView::NoDragDrop);
  setDragEnabled(false);
  // An item view receives drops on its viewport, so the viewport must accept them too.
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
  // Tracking delivers moves with no button held, so MouseMove reaches the handlers while the
  // pointer just hovers.
  setMouseTracking(true);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  header()->setStretchLastSection(false);
}

// A null item gives kNoItem.
ItemRef FileListView::refOf(const QTreeWidgetItem* item) {
  return item ? item->data(0, kRefRole).toULongLong() : kNoItem;
}

// Callers count from 1 to count(). Anything else, including 1 on an empty list, throws
// SubscriptOutOfRange before Qt is asked.
QTreeWidgetItem* FileListView::at(int index) const {
  if (index < 1 || index > count()) throw Failure(ErrorNumber::SubscriptOutOfRange);
  return topLevelItem(index - 1);
}

// References start at 1 and only grow, even across clear(), so a removed entry's reference never
// comes back for a new one.
void FileListView::addItem(const std::string& text) {
  auto* entry = new QTreeWidgetItem(this);
  entry->setText(0, QString::fromStdString(text));
  entry->setData(0, kRefRole, QVariant::fromValue<qulonglong>(nextRef_++));
}

int FileListView::count() const { return topLevelItemCount(); }

std::string FileListView::text(int index) const { return at(index)->text(0).toStdString(); }

void FileListView::setText(int index, const std::string& text) {
  at(index)->setText(0, QString::fromStdString(text));
}

// The later entries move up by one, so their indexes drop while their references stay the same.
void FileListView::remove(int index) { delete takeTopLevelItem(indexOfTopLevelItem(at(index))); }

void FileListView::clear() { QTreeWidget::clear(); }

ItemRef FileListView::item(int index) const { return refOf(at(index)); }

// A linear search. The third entry's reference gives 3, and a reference no entry has any more
// gives 0.
int FileListView::indexOf(ItemRef item) const {
  if (item == kNoItem) return 0;
  for (int i = 0; i < topLevelItemCount(); ++i) {
    if (refOf(topLevelItem(i)) == item) return i + 1;
  }
  return 0;
}

ItemRef FileListView::selectedItem() const {
  // Of several selected entries, the one last clicked or reached by the keys.
  if (currentItem() && currentItem()->isSelected()) return refOf(currentItem());
  // Otherwise the first entry in Qt's selection list, or kNoItem when nothing is selected.
  const auto selected = selectedItems();
  if (!selected.isEmpty()) return refOf(selected.front());
  return kNoItem;
}

// ClearAndSelect leaves this as the only selected entry and makes it the current one.
void FileListView::select(int index) {
  QTreeWidgetItem* entry = at(index);
  setCurrentItem(entry, 0, QItemSelectionModel::ClearAndSelect);
}

// Gives indexes from 1, in list order, whatever order the entries were selected in.
std::vector<int> FileListView::selectedEntries() const {
  std::vector<int> indexes;
  for (int i = 0; i < topLevelItemCount(); ++i) {
    if (topLevelItem(i)->isSelected()) indexes.push_back(i + 1);
  }
  return indexes;
}

// The first index becomes current and the only one selected, and the rest are then added. An index
// out of range throws from at().
void FileListView::selectEntries(const std::vector<int>& indexes) {
  if (indexes.empty()) return;
  setCurrentItem(at(indexes.front()), 0, QItemSelectionModel::ClearAndSelect);
  for (const int index : indexes) at(index)->setSelected(true);
}

// x and y are viewport coordinates, the ones the mouse events pass; the empty area gives kNoItem.
ItemRef FileListView::hitTest(int x, int y) const { return refOf(itemAt(x, y)); }

void FileListView::ensureVisible(int index) { scrollToItem(at(index)); }

// The value is kept even when it cannot be shown: Custom without a loaded image shows the arrow
// until setListPointerImage loads one.
void FileListView::setListPointer(int value) {
  listPointer_ = value;
  if (value == Pointer::Custom && hasCustomPointer_) {
    viewport()->setCursor(customPointer_);
  } else {
    viewport()->setCursor(Qt::ArrowCursor);
  }
}

// A missing file, or one Qt cannot load as a picture, answers false and leaves the pointer as it
// was.
bool FileListView::setListPointerImage(const std::string& file) {
  QPixmap image;
  if (!QFileInfo::exists(QString::fromStdString(file)) || !image.load(QString::fromStdString(file)))
    return false;
  customPointer_ = QCursor(image);
  hasCustomPointer_ = true;
  if (listPointer_ == Pointer::Custom) viewport()->setCursor(customPointer_);
  return true;
}

// Every enter and move asks the handlers again, so acceptance follows their current answer.
// Without handlers or data, the drag is refused.
void FileListView::dragEnterEvent(QDragEnterEvent* event) {
  if (events_ && event->mimeData() && events_->ListView1_OLEDragOver(dropDataFromMime(*event->mimeData()))) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

void FileListView::dragMoveEvent(QDragMoveEvent* event) {
  if (events_ && event->mimeData() && events_->ListView1_OLEDragOver(dropDataFromMime(*event->mimeData()))) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}

void FileListView::dragLeaveEvent(QDragLeaveEvent* event) { event->accept(); }

// The drop repeats the drag-over test, so the drop handler only ever receives data that test
// accepts.
void FileListView::dropEvent(QDropEvent* event) {
  if (!events_ || !event->mimeData()) {
    event->ignore();
    return;
  }
  const DropData dropped = dropDataFromMime(*event->mimeData());
  if (!events_->ListView1_OLEDragOver(dropped)) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  events_->ListView1_OLEDragDrop(dropped);
}

void FileListView::mousePressEvent(QMouseEvent* event) {
  // Floored once and used for the empty-area test, the handlers and the item lookup alike.
  const int x = coordinate(event->position().x());
  const int y = coordinate(event->position().y());
  pressOnEmptyArea_ = itemAt(x, y) == nullptr;
  if (!pressOnEmptyArea_) {
    // The list selects the pressed entry first, so the item click sees it selected.
    QTreeWidget::mousePressEvent(event);
  } else {
    // A press on the empty area keeps the selection: a double-click there
    // removes the entry selected at that moment.
    setFocus(Qt::MouseFocusReason);
  }
  if (!events_) return;
  // MouseDown runs before ItemClick, and the entry is looked up again afterwards, so ItemClick
  // gets whatever lies under the point once MouseDown has run.
  events_->ListView1_MouseDown(buttonsOf(event->button()), shiftOf(event->modifiers()), x, y);
  if (QTreeWidgetItem* pressed = itemAt(x, y)) events_->ListView1_ItemClick(refOf(pressed));
}

void FileListView::mouseMoveEvent(QMouseEvent* event) {
  // With a button held the list's own drag-selection stays out of the way: the
  // selection follows the reorder only.
  if (!events_ || event->buttons() == Qt::NoButton) QTreeWidget::mouseMoveEvent(event);
  if (!events_) return;
  // Passes the buttons held during the move, where press and release pass the one button that
  // changed. screenY is the pointer's global row.
  events_->ListView1_MouseMove(buttonsOf(event->buttons()), shiftOf(event->modifiers()),
                               coordinate(event->position().x()), coordinate(event->position().y()),
                               coordinate(event->globalPosition().y()));
}

void FileListView::mouseReleaseEvent(QMouseEvent* event) {
  // The item view would clear the selection on the release of a press it never
  // saw; that press kept it.
  if (!std::exchange(pressOnEmptyArea_, false)) QTreeWidget::mouseReleaseEvent(event);
  if (!events_) return;
  events_->ListView1_MouseUp(buttonsOf(event->button()), shiftOf(event->modifiers()),
                             coordinate(event->position().x()), coordinate(event->position().y()));
}

// The base handles the double-click first, then the handler, which receives no position.
void FileListView::mouseDoubleClickEvent(QMouseEvent* event) {
  QTreeWidget::mouseDoubleClickEvent(event);
  if (events_) events_->ListView1_DblClick();
}

// KeyDown always reaches the handlers first; only keys that are not editing keys then go on to the
// base.
void FileListView::keyPressEvent(QKeyEvent* event) {
  const int keyCode = keyCodeFromQt(event->key());
  const int shift = shiftOf(event->modifiers());
  if (events_) events_->ListView1_KeyDown(keyCode, shift);
  // The editing keys move entries, not the list's current entry.
  if (events_ && ListEditing::isEditingKey(keyCode, shift)) {
    event->accept();
    return;
  }
  QTreeWidget::keyPressEvent(event);
}

void FileListView::setPresentationPreview(const PresentationPreview* reader) {
  // Deleting the earlier previews waits for its reads to finish (see its destructor). The new one
  // is a child of the list, and its ready signal feeds previewReady.
  delete previews_;
  previews_ = reader ? new FilePreviews(*reader, this) : nullptr;
  if (previews_) connect(previews_, &FilePreviews::ready, this, &FileListView::previewReady);
}

bool FileListView::viewportEvent(QEvent* event) {
  // With no previews, or over the empty area, the base shows the list's own hint.
  if (event->type() == QEvent::ToolTip && previews_ && showPreview(*static_cast<QHelpEvent*>(event)))
    return true;
  return QTreeWidget::viewportEvent(event);
}

bool FileListView::showPreview(const QHelpEvent& event) {
  QTreeWidgetItem* entry = itemAt(event.pos());
  if (!entry) {
    tipPath_.clear();
    return false;
  }
  // The path, point and rectangle are kept so previewReady can put the finished look in the same
  // place.
  tipPath_ = entry->text(0);
  tipAt_ = event.globalPos();
  tipRect_ = visualItemRect(entry);
  const QString text = previews_->tooltip(tipPath_);
  // "Reading…" stays up until the look replaces it (or the pointer leaves
  // the entry), however long a slow disk takes; the look itself is shown for
  // the usual time.
  constexpr int kReadingShownMs = 120000;
  // With -1, Qt picks its usual display time from the text's length; the rectangle closes the tip
  // once the pointer leaves the entry.
  QToolTip::showText(tipAt_, text, viewport(), tipRect_, previews_->isRead(tipPath_) ? -1 : kReadingShownMs);
  return true;
}

void FileListView::previewReady(const QString& path) {
  // Only a "Reading…" of this file still up is replaced: the tooltip may have
  // moved on to the list's hint or closed meanwhile.
  if (path != tipPath_ || !QToolTip::isVisible() ||
      QToolTip::text() != QString::fromUtf8(kPreviewReadingText))
    return;
  // No timeout is passed, so the finished look gets the usual display time.
  QToolTip::showText(tipAt_, previews_->tooltip(path), viewport(), tipRect_);
}

}  // namespace deckweld
