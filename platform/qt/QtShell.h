// The desktop shell over the desktop's own tools: the program for a file's
// type is asked of xdg-mime, and xdg-open opens the file or folder; their exit
// statuses are the answers. No command line is built: every argument goes to
// the program as it is.
#pragma once

#include <QString>
#include <QStringList>

#include "platform/Shell.h"

namespace deckweld {

// The desktop ids Deckweld's own entry has had: a type whose program is one
// of them has no other program to open it.
inline const QStringList kOwnDesktopIds = {QStringLiteral("example.deckweld.Deckweld.desktop"),
                                           QStringLiteral("deckweld.desktop")};

class QtShell : public Shell {
 public:
  void openFolder(const std::string& folder, OpenAnswered answered) override;
  void openFile(const std::string& file, OpenAnswered answered) override;
};

// Whether the answer of `xdg-mime query default` names Deckweld's own entry.
bool namesOwnEntry(const QString& queryAnswer);

}  // namespace deckweld
