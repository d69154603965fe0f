#include "platform/qt/QtShell.h"

#include <QDesktopServices>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QUrl>

namespace deckweld {

namespace {

// How long xdg-open is given to say that nothing handles folders. A desktop's
// own opener hands the folder over and returns at once; the generic one runs
// the file browser in the foreground, so an opener still running by then has
// found one.
constexpr int kOpenerVerdictMs = 3000;

}  // namespace

bool QtShell::openFolder(const std::string& folder) {
  const QUrl url = QUrl::fromLocalFile(QString::fromStdString(folder));
  const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  // Without xdg-open, Qt's own URL handling is all there is; it says whether it found a handler.
  if (opener.isEmpty()) return QDesktopServices::openUrl(url);

  // Left to run when the browser stays up; it goes away with its own end.
  auto* process = new QProcess;
  QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
  process->start(opener, {url.toString()});
  if (!process->waitForStarted()) {
    process->deleteLater();
    return false;
  }
  if (!process->waitForFinished(kOpenerVerdictMs)) return true;
  return process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
}

bool QtShell::openFile(const std::string& file) {
  // The desktop picks the program by the file's type, as a double click in
  // the file browser does.
  return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(file)));
}

}  // namespace deckweld
