#include "platform/qt/QtDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>

#include "platform/Failure.h"
#include "platform/qt/FirstMomentFilter.h"
#include "platform/qt/HeldKeyFilter.h"

namespace deckweld {

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// One Windows pattern list ("*.ppt;*.pps") as a Qt pattern list matching
// without regard to case ("*.[pP][pP][tT] *.[pP][pP][sS]").
QString qtPatterns(const QString& patterns) {
  QStringList result;
  for (const QString& pattern : patterns.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    const QString trimmed = pattern.trimmed();
    if (trimmed == QLatin1String("*.*") || trimmed == QLatin1String("*")) {
      result << QStringLiteral("*");
      continue;
    }
    QString folded;
    for (const QChar c : trimmed) {
      const QChar lower = c.toLower();
      const QChar upper = c.toUpper();
      if (lower != upper) {
        folded += QLatin1Char('[') + lower + upper + QLatin1Char(']');
      } else {
        folded += c;
      }
    }
    result << folded;
  }
  return result.join(QLatin1Char(' '));
}

}  // namespace

int messageBoxMinimumWidth(const QString& title) {
  QFont titleFont = QApplication::font();
  titleFont.setBold(true);
  return QFontMetrics(titleFont).horizontalAdvance(title) + kTitleBarAllowance;
}

QWidget* QtDialogs::parentForDialog() const {
  if (owner_) return owner_.data();
  // Every box belongs to a window, so the window manager keeps it above that
  // window; with no owner set, the window the user is working in.
  if (QWidget* active = QApplication::activeWindow()) return active;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (top->isVisible() && top->isWindow() && !top->inherits("QDialog") && !top->inherits("QMenu"))
      return top;
  }
  return nullptr;
}

QString displayText(const std::string& text) {
  QString shown = qs(text);
  shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return shown;
}

QStringList qtNameFilters(const std::string& filter) {
  QStringList parts = qs(filter).split(QLatin1Char('|'));
  if (!parts.isEmpty() && parts.back().isEmpty()) parts.removeLast();
  QStringList filters;
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    // The pattern group goes last, where Qt looks for it; the dialog hides it
    // and shows the description as written.
    filters << parts[i] + QStringLiteral(" (") + qtPatterns(parts[i + 1]) + QLatin1Char(')');
  }
  return filters;
}

std::string openFilesResult(const QStringList& paths) {
  if (paths.isEmpty()) return {};
  if (paths.size() == 1) return QDir::cleanPath(paths.front()).toStdString();
  const QString folder = QFileInfo(paths.front()).absolutePath();
  const QDir base(folder);
  std::string result = folder.toStdString();
  for (const QString& path : paths) {
    result += '\0';
    result += base.relativeFilePath(path).toStdString();
  }
  return result;
}

long openFilesBufferLength(const std::string& result) {
  long characters = 0;
  for (const char c : result) {
    // Continuation bytes of a UTF-8 sequence do not start a character.
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++characters;
  }
  return characters + 2;
}

namespace {

// Shows a prepared box and waits for the answer: wide enough for its title,
// modal, and answered only by a key or a click begun once it is up.
int runBox(QMessageBox& box) {
  // A box is only as wide as its text, and a window manager cuts the title
  // ("Done." showed as "D..."); a spacer across the box's grid keeps room for it.
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    grid->addItem(new QSpacerItem(messageBoxMinimumWidth(box.windowTitle()), 0, QSizePolicy::Minimum,
                                  QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
  }
  box.setWindowModality(Qt::ApplicationModal);
  // Only a key pressed or a click begun once the box is up and readable
  // answers it (a key goes to the focused button, or to the box when the
  // button lets it pass).
  HeldKeyFilter heldKeys;
  FirstMomentFilter firstMoment(box);
  QList<QObject*> targets{&box};
  for (QAbstractButton* button : box.buttons()) targets << button;
  for (QObject* target : targets) {
    target->installEventFilter(&heldKeys);
    target->installEventFilter(&firstMoment);
  }
  box.show();
  // Above the main window and holding the keyboard, also when the window
  // manager would put a new window behind the one in use.
  box.raise();
  box.activateWindow();
  return box.exec();
}

}  // namespace

MessageResult QtDialogs::messageBox(const std::string& text, MessageButtons buttons, MessageIcon icon,
                                    const std::string& caption) {
  QMessageBox box(parentForDialog());
  box.setObjectName(QStringLiteral("DeckweldMessageBox"));
  box.setWindowTitle(qs(caption));
  box.setTextFormat(Qt::PlainText);
  box.setText(displayText(text));
  box.setIcon(icon == MessageIcon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon);
  if (buttons == MessageButtons::YesNo) {
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::No);
  } else {
    box.setStandardButtons(QMessageBox::Ok);
  }
  const int answer = runBox(box);
  if (buttons == MessageButtons::Ok) return MessageResult::Ok;
  return answer == QMessageBox::Yes ? MessageResult::Yes : MessageResult::No;
}

int QtDialogs::messageBoxWithActions(const std::string& text, const std::string& caption,
                                     const std::vector<std::string>& actions) {
  QMessageBox box(parentForDialog());
  box.setObjectName(QStringLiteral("DeckweldMessageBox"));
  box.setWindowTitle(qs(caption));
  box.setTextFormat(Qt::PlainText);
  box.setText(displayText(text));
  box.setIcon(QMessageBox::NoIcon);
  // OK stays the default and the answer of Escape: the caller's buttons are
  // offers beside it, never taken by a key pressed out of habit.
  QAbstractButton* ok = box.addButton(QMessageBox::Ok);
  std::vector<QAbstractButton*> offered;
  for (const std::string& action : actions)
    offered.push_back(box.addButton(qs(action), QMessageBox::ActionRole));
  box.setDefaultButton(qobject_cast<QPushButton*>(ok));
  box.setEscapeButton(ok);
  runBox(box);
  for (std::size_t i = 0; i < offered.size(); ++i) {
    if (box.clickedButton() == offered[i]) return static_cast<int>(i) + 1;
  }
  return 0;
}

std::string QtDialogs::openFiles(const OpenFilesRequest& request) {
  QFileDialog dialog(parentForDialog(), qs(request.title));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode((request.flags & kAllowMultiSelect) != 0 ? QFileDialog::ExistingFiles
                                                              : QFileDialog::ExistingFile);
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  const QStringList filters = qtNameFilters(request.filter);
  if (!filters.isEmpty()) dialog.setNameFilters(filters);
  if (dialog.exec() != QDialog::Accepted) return {};
  std::string result = openFilesResult(dialog.selectedFiles());
  if (openFilesBufferLength(result) > request.maxFileSize) throw Failure(ErrorNumber::DialogBufferTooSmall);
  return result;
}

std::string QtDialogs::pickFolder(const std::string& title, const std::string& startFolder) {
  QFileDialog dialog(parentForDialog(), qs(title));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  // Opening in the start folder makes it the folder that OK returns; a start
  // folder that is gone leaves the dialog's own choice.
  if (!startFolder.empty() && QFileInfo(qs(startFolder)).isDir()) dialog.setDirectory(qs(startFolder));
  if (dialog.exec() != QDialog::Accepted) return {};
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty() || chosen.front().isEmpty()) return {};
  return QDir::cleanPath(QFileInfo(chosen.front()).absoluteFilePath()).toStdString();
}

std::string QtDialogs::inputBox(const std::string& prompt, const std::string& caption,
                                const std::string& defaultText) {
  QInputDialog dialog(parentForDialog());
  dialog.setInputMode(QInputDialog::TextInput);
  dialog.setWindowTitle(qs(caption));
  dialog.setLabelText(displayText(prompt));
  dialog.setTextValue(qs(defaultText));
  if (dialog.exec() != QDialog::Accepted) return {};
  return dialog.textValue().toStdString();
}

}  // namespace deckweld
