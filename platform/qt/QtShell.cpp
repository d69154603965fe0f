#include "platform/qt/QtShell.h"

#include <QDesktopServices>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <memory>
#include <utility>

namespace deckweld {

namespace {

using Finished = std::function<void(bool succeeded, const QByteArray& output)>;

// Runs a program without waiting for it: `finished` is called once, when it
// has ended (succeeded: exit status 0) or could not be started. What it
// writes to standard output is kept only when asked for; a program opened
// through xdg-open may write for as long as it runs.
void runProgram(const QString& program, const QStringList& arguments, bool keepOutput, Finished finished) {
  auto* process = new QProcess;
  if (!keepOutput) process->setStandardOutputFile(QProcess::nullDevice());
  process->setStandardErrorFile(QProcess::nullDevice());
  auto once = std::make_shared<Finished>(std::move(finished));
  QObject::connect(process, &QProcess::finished, process,
                   [process, once](int code, QProcess::ExitStatus status) {
                     const bool succeeded = status == QProcess::NormalExit && code == 0;
                     if (*once) std::exchange(*once, nullptr)(succeeded, process->readAllStandardOutput());
                     process->deleteLater();
                   });
  QObject::connect(process, &QProcess::errorOccurred, process, [process, once](QProcess::ProcessError error) {
    if (error != QProcess::FailedToStart) return;
    if (*once) std::exchange(*once, nullptr)(false, {});
    process->deleteLater();
  });
  process->start(program, arguments);
}

// xdg-open answers by its exit status: 0 when a program took the URL, else
// that nothing could (3: no program for it, 4: the program failed). Without
// it, Qt's own URL handling is all there is.
void openUrl(const QUrl& url, OpenAnswered answered) {
  const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
  if (opener.isEmpty()) {
    answered(QDesktopServices::openUrl(url) ? OpenAnswer::Opened : OpenAnswer::NothingOpensIt);
    return;
  }
  runProgram(opener, {url.toString()}, false,
             [answered = std::move(answered)](bool succeeded, const QByteArray&) {
               answered(succeeded ? OpenAnswer::Opened : OpenAnswer::NothingOpensIt);
             });
}

}  // namespace

bool namesOwnEntry(const QString& queryAnswer) {
  const QString id = queryAnswer.section(QLatin1Char('\n'), 0, 0).trimmed();
  return kOwnDesktopIds.contains(id);
}

void QtShell::openFolder(const std::string& folder, OpenAnswered answered) {
  openUrl(QUrl::fromLocalFile(QString::fromStdString(folder)), std::move(answered));
}

void QtShell::openFile(const std::string& file, OpenAnswered answered) {
  const QString path = QString::fromStdString(file);
  const QUrl url = QUrl::fromLocalFile(path);
  const QString query = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
  if (query.isEmpty()) {
    openUrl(url, std::move(answered));
    return;
  }
  // The type as the desktop tells it, by the file's name first, then its
  // content (joined.ppt is a 97-2003 presentation by its name).
  const QString type = QMimeDatabase().mimeTypeForFile(path).name();
  runProgram(query, {QStringLiteral("query"), QStringLiteral("default"), type}, true,
             [url, answered = std::move(answered)](bool, const QByteArray& output) mutable {
               // Deckweld would take joined.ppt into its own list, not show it.
               if (namesOwnEntry(QString::fromUtf8(output))) {
                 answered(OpenAnswer::OnlyDeckweld);
                 return;
               }
               openUrl(url, std::move(answered));
             });
}

}  // namespace deckweld
