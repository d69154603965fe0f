#include "platform/qt/QtShell.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

namespace deckweld {

void QtShell::openFolder(const std::string& folder) {
  // Whether a file browser came up is not examined.
  QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(folder)));
}

}  // namespace deckweld
