#include "platform/qt/QtDialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <algorithm>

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

QRect textBoxBounds(const QRect& available) {
  // A title bar and the frame's edges; the window manager adds them outside
  // the box's own size.
  constexpr int kFrameAllowance = 40;
  return available.adjusted(0, 0, 0, -kFrameAllowance);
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

void QtDialogs::showText(const std::string& text, const std::string& caption) {
  QWidget* parent = parentForDialog();
  QDialog box(parent);
  box.setObjectName(QStringLiteral("DeckweldTextBox"));
  box.setWindowTitle(qs(caption));
  auto* label = new QLabel(displayText(text));
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  auto* area = new QScrollArea;
  area->setObjectName(QStringLiteral("DeckweldTextArea"));
  area->setWidget(label);
  area->setWidgetResizable(true);
  area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
  auto* layout = new QVBoxLayout(&box);
  layout->addWidget(area, 1);
  layout->addWidget(buttons, 0);

  // As wide as about 70 characters (less on a narrow screen), as tall as the
  // text up to the screen's height; what does not fit scrolls, while OK stays
  // below the text in sight.
  QScreen* screen = parent != nullptr ? parent->screen() : QApplication::primaryScreen();
  const QRect bounds = textBoxBounds(screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 800, 600));
  const QMargins margins = layout->contentsMargins();
  const int chrome = margins.top() + margins.bottom() + layout->spacing() + buttons->sizeHint().height() +
                     2 * area->frameWidth();
  const int width = std::min(label->fontMetrics().averageCharWidth() * 70 + margins.left() + margins.right() +
                                 2 * area->frameWidth() + area->verticalScrollBar()->sizeHint().width(),
                             bounds.width());
  const int textWidth = width - margins.left() - margins.right() - 2 * area->frameWidth() -
                        area->verticalScrollBar()->sizeHint().width();
  const int height = std::min(label->heightForWidth(textWidth) + chrome, bounds.height());
  box.setMaximumSize(bounds.size());
  box.resize(width, height);
  // Over the window it belongs to, and never past the screen's edges.
  QRect placed(QPoint(0, 0), box.size());
  placed.moveCenter(parent != nullptr && parent->isVisible() ? parent->frameGeometry().center()
                                                             : bounds.center());
  placed.moveLeft(
      std::clamp(placed.left(), bounds.left(), std::max(bounds.left(), bounds.right() - width + 1)));
  placed.moveTop(
      std::clamp(placed.top(), bounds.top(), std::max(bounds.top(), bounds.bottom() - height + 1)));
  box.move(placed.topLeft());
  box.setWindowModality(Qt::ApplicationModal);
  HeldKeyFilter heldKeys;
  FirstMomentFilter firstMoment(box);
  for (QObject* target : QList<QObject*>{&box, buttons->button(QDialogButtonBox::Ok)}) {
    target->installEventFilter(&heldKeys);
    target->installEventFilter(&firstMoment);
  }
  buttons->button(QDialogButtonBox::Ok)->setDefault(true);
  buttons->button(QDialogButtonBox::Ok)->setFocus();
  box.show();
  box.raise();
  box.activateWindow();
  box.exec();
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
