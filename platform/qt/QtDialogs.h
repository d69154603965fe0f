// The modal dialogs over Qt's own: message boxes, the open-files dialog, the
// folder dialog and the input box, each owned by the main window. The text
// rules they share with the Windows dialogs (line breaks, filter strings, the
// multi-select result and its size) are free functions so they can be checked
// on their own.
#pragma once

#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QWidget>

#include "platform/Dialogs.h"

namespace deckweld {

class QtDialogs : public Dialogs {
 public:
  // Open-files flag that allows choosing several files.
  static constexpr long kAllowMultiSelect = 0x200;

  explicit QtDialogs(QWidget* owner = nullptr) : owner_(owner) {}
  void setOwner(QWidget* owner) { owner_ = owner; }

  MessageResult messageBox(const std::string& text, MessageButtons buttons, MessageIcon icon,
                           const std::string& caption) override;
  int messageBoxWithActions(const std::string& text, const std::string& caption,
                            const std::vector<std::string>& actions) override;
  void showText(const std::string& text, const std::string& caption) override;
  std::string openFiles(const OpenFilesRequest& request) override;
  std::string pickFolder(const std::string& title, const std::string& startFolder) override;
  std::string inputBox(const std::string& prompt, const std::string& caption,
                       const std::string& defaultText) override;

 private:
  QWidget* parentForDialog() const;

  QPointer<QWidget> owner_;
};

// Room a window manager's title bar takes besides the title text: the icon
// and the close, maximise and minimise buttons.
inline constexpr int kTitleBarAllowance = 120;

// The least width of a message box whose title is `title`, so the title shows whole.
int messageBoxMinimumWidth(const QString& title);

// The part of a screen a text box may take: all of its height that the
// desktop leaves to windows, less room for the window manager's frame.
QRect textBoxBounds(const QRect& available);

// Text as shown: CR LF, a lone CR and a lone LF each become one line break.
QString displayText(const std::string& text);

// "Name (*.p*)|*.p*|All (*.*)|*.*|" as Qt name filters. Each keeps its
// description and matches as the Windows dialog does: without regard to case,
// "*.*" taking every name, ";" separating patterns.
QStringList qtNameFilters(const std::string& filter);

// The chosen files in the form the open-files dialog returns them: one file as
// its full path; several as their folder, then each name, NUL-separated.
std::string openFilesResult(const QStringList& paths);

// The characters that result takes in the dialog's buffer: its text (NULs
// between the parts included) and the final two NULs.
long openFilesBufferLength(const std::string& result);

}  // namespace deckweld
