// ListView1: the file list as a Qt item view in report mode with one column.
// It holds the entries (one text each), gives the logic the list operations it
// needs through ListControl, and hands its drops, mouse and key events to the
// list's handlers (FileListEvents) in the form the handlers take them. Resting
// the pointer on an entry shows a look at its file (FilePreviews) when a
// reader of presentations was given.
#pragma once

#include <QTreeWidget>

class QMimeData;
class QHelpEvent;

#include "filelist/DropHandler.h"
#include "platform/ListControl.h"

namespace deckweld {

class FilePreviews;
class PresentationPreview;

// The list's events as its handlers receive them: buttons, shift state and key
// codes in the list's own terms (see ListEditing.h), points in the list's
// coordinates.
class FileListEvents {
 public:
  virtual ~FileListEvents() = default;
  // Drag entering or moving over the list: true when the data may be dropped.
  virtual bool ListView1_OLEDragOver(const DropData& data) = 0;
  virtual void ListView1_OLEDragDrop(const DropData& data) = 0;
  virtual void ListView1_KeyDown(int keyCode, int shift) = 0;
  virtual void ListView1_ItemClick(ItemRef item) = 0;
  virtual void ListView1_DblClick() = 0;
  virtual void ListView1_MouseDown(int button, int shift, int x, int y) = 0;
  // screenY: the pointer's row on the screen.
  virtual void ListView1_MouseMove(int button, int shift, int x, int y, int screenY) = 0;
  virtual void ListView1_MouseUp(int button, int shift, int x, int y) = 0;
};

// The file list of Qt drag data: its URLs when every one of them names a local
// file; no file list otherwise (text, images, remote URLs).
DropData dropDataFromMime(const QMimeData& mime);

// The key code of a Qt key (Delete 46, Backspace 8, letters and digits their
// upper-case character codes, ...); 0 for keys without one.
int keyCodeFromQt(int qtKey);

class FileListView : public QTreeWidget, public ListControl {
  Q_OBJECT

 public:
  explicit FileListView(QWidget* parent = nullptr);

  void addItem(const std::string& text) override;
  int count() const override;
  std::string text(int index) const override;
  void setText(int index, const std::string& text) override;
  void remove(int index) override;
  void clear() override;
  ItemRef item(int index) const override;
  int indexOf(ItemRef item) const override;
  ItemRef selectedItem() const override;
  void select(int index) override;
  std::vector<int> selectedEntries() const override;
  void selectEntries(const std::vector<int>& indexes) override;
  ItemRef hitTest(int x, int y) const override;
  void ensureVisible(int index) override;
  int listPointer() const override { return listPointer_; }
  void setListPointer(int value) override;
  bool setListPointerImage(const std::string& file) override;

  // The handlers the events go to; none (the default) leaves the list inert.
  void setEvents(FileListEvents* events) { events_ = events; }
  // What reads the looks at the entries' files; none (the default) leaves the
  // list's own hint as the only tooltip. The reader must outlive the list.
  void setPresentationPreview(const PresentationPreview* reader);
  FilePreviews* previews() const { return previews_; }

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool viewportEvent(QEvent* event) override;

 private:
  QTreeWidgetItem* at(int index) const;
  static ItemRef refOf(const QTreeWidgetItem* item);
  // Shows the look at the file of the entry under the pointer; false over
  // the empty area.
  bool showPreview(const QHelpEvent& event);
  // A look that came while its "Reading…" is still shown replaces it.
  void previewReady(const QString& path);

  ItemRef nextRef_ = 1;
  int listPointer_ = 0;
  QCursor customPointer_;
  bool hasCustomPointer_ = false;
  bool pressOnEmptyArea_ = false;
  FileListEvents* events_ = nullptr;
  FilePreviews* previews_ = nullptr;
  QString tipPath_;  // the file whose look the tooltip shows, and where
  QPoint tipAt_;
  QRect tipRect_;
};

}  // namespace deckweld
