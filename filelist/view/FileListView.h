// ListView1: the file list as a Qt item view in report mode with one column.
// It holds the entries (one text each) and gives the logic the list operations
// it needs through ListControl.
#pragma once

#include <QTreeWidget>

#include "platform/ListControl.h"

namespace deckweld {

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
  ItemRef hitTest(int x, int y) const override;
  void ensureVisible(int index) override;
  int listPointer() const override { return listPointer_; }
  void setListPointer(int value) override;
  bool setListPointerImage(const std::string& file) override;

 private:
  QTreeWidgetItem* at(int index) const;
  static ItemRef refOf(const QTreeWidgetItem* item);

  ItemRef nextRef_ = 1;
  int listPointer_ = 0;
  QCursor customPointer_;
  bool hasCustomPointer_ = false;
};

}  // namespace deckweld
