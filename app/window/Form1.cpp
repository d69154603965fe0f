#include "app/window/Form1.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSignalBlocker>

#include "app/OutputFolder.h"
#include "app/listview/FileListView.h"
#include "app/window/CaptionFit.h"
#include "app/window/Twips.h"
#include "core/ErrorReport.h"
#include "core/PointerRules.h"
#include "filelist/AddFiles.h"
#include "help/HelpButton.h"
#include "join/Ppt97Output.h"
#include "platform/Dialogs.h"
#include "platform/EndAtOnce.h"
#include "platform/Failure.h"
#include "platform/qt/HeldKeyFilter.h"
#include "samples/SampleFiles.h"
#include "scan/AddAll.h"

namespace deckweld {

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// The list's event handlers have no trap of their own: a failure in one is
// shown as every untrapped failure of the window is, and never reaches Qt's
// event loop.

}  // namespace

Form1::Form1(Form1Services services, QWidget* parent)
    : QWidget(parent),
      pushButton3_(new QPushButton(this)),
      listView1_(new FileListView(this)),
      pushButton1_(new QPushButton(this)),
      pushButton4_(new QPushButton(this)),
      pushButton6_(new QPushButton(this)),
      pushButton7_(new QPushButton(this)),
      frame1_(new QGroupBox(this)),
      text1_(new QLineEdit(frame1_)),
      pushButton12_(new QPushButton(frame1_)),
      pushButton2_(new QPushButton(this)),
      progressBar1_(new LabelledProgressBar(this)),
      ppt97Item_(new QAction(frame1_)),
      services_(services),
      pointer_(*this),
      progress_(*progressBar1_),
      outputFolder_(*text1_),
      platform_{services_.dialogs, services_.settings, services_.files, services_.shell, services_.automation,
                events_,           pointer_,           progress_,       outputFolder_,   *listView1_},
      joinDriver_(platform_),
      listEvents_(platform_, [this] { reportUntrapped(); }),
      endProgram_([] { EndAtOnce::endProcess(0); }) {
  layOut();
  wire();
}

Form1::~Form1() = default;

void Form1::layOut() {
  setFixedSize(twipsToPixels(kClientWidthTwips), twipsToPixels(kClientHeightTwips));

  struct Placement {
    QWidget* control;
    const char* name;
    const char* caption;
    int left, top, width, height;  // twips; Text1 and PushButton12 within Frame1
    const char* accessibleName;    // what a screen reader says for the control
  };
  const Placement placements[] = {
      {pushButton3_, "PushButton3", "Help", 120, 120, 7800, 405, "Help"},
      {listView1_, "ListView1", nullptr, 120, 630, 7800, 2535, "PowerPoint files to join"},
      {pushButton1_, "PushButton1", "Add PowerPoint File(s)", 120, 3250, 3840, 405, "Add PowerPoint files"},
      {pushButton4_, "PushButton4", "Add All PowerPoint File(s) In Folder", 4080, 3250, 3840, 405,
       "Add all PowerPoint files in a folder"},
      {pushButton6_, "PushButton6", "Clear List", 120, 3760, 3840, 405, "Clear list"},
      {pushButton7_, "PushButton7", "Load Sample/Example Files", 4080, 3760, 3840, 405, "Load sample files"},
      {frame1_, "Frame1", nullptr, 120, 4200, 7800, 810, "Save results to this folder"},
      {text1_, "Text1", nullptr, 240, 300, 6630, 345, "Output folder"},
      {pushButton12_, "PushButton12", "...", 6960, 300, 600, 345, "Choose the output folder"},
      {pushButton2_, "PushButton2", "Start Joining", 120, 5130, 7800, 405, "Start joining"},
      {progressBar1_, "ProgressBar1", nullptr, 120, 5650, 7800, 405, "Progress"},
  };
  const QFont buttonFont = captionFont(11.25);
  const QFont smallFont = captionFont(9);
  QWidget* previous = nullptr;
  for (const Placement& p : placements) {
    p.control->setObjectName(QLatin1String(p.name));
    p.control->setGeometry(twipsRect(p.left, p.top, p.width, p.height));
    p.control->setAccessibleName(QLatin1String(p.accessibleName));
    if (auto* button = qobject_cast<QPushButton*>(p.control)) {
      button->setText(QLatin1String(p.caption));
      // Enter on the focused button presses it, as Space does.
      button->setAutoDefault(true);
      fitCaption(*button, buttonFont);
    }
    // Tab goes through the controls in reading order, the table's order.
    if (p.control->focusPolicy() != Qt::NoFocus) {
      if (previous) setTabOrder(previous, p.control);
      previous = p.control;
    }
  }
  frame1_->setTitle(QStringLiteral("Save Results To This Folder"));
  frame1_->setFont(smallFont);
  listView1_->setFont(smallFont);
  listView1_->setToolTip(QLatin1String(kListHoverText));
  progressBar1_->setLine(QLatin1String(kProgressIdleText));
  // The output format is a choice of the output frame's context menu, so the
  // window's controls keep their places.
  ppt97Item_->setObjectName(QStringLiteral("Frame1Ppt97"));
  ppt97Item_->setCheckable(true);
  frame1_->setContextMenuPolicy(Qt::ActionsContextMenu);
  frame1_->addAction(ppt97Item_);
  // The path box has a menu of its own (Copy, Paste, ...); the item joins it.
  text1_->setContextMenuPolicy(Qt::CustomContextMenu);
  setPpt97Available(true);
}

void Form1::setPresentationPreview(const PresentationPreview* reader) {
  listView1_->setPresentationPreview(reader);
}

void Form1::setPpt97Available(bool available) {
  ppt97Item_->setEnabled(available);
  ppt97Item_->setText(available ? QLatin1String(kPpt97ItemText)
                                : QLatin1String(kPpt97ItemText) + QStringLiteral(" (needs LibreOffice)"));
  ppt97Item_->setToolTip(available ? QString() : QLatin1String(kPpt97NeedsLibreOffice));
  const QSignalBlocker quiet(ppt97Item_);
  bool wanted = false;
  try {
    wanted = available && ppt97OutputWanted(services_.settings);
  } catch (...) {
    wanted = false;
  }
  ppt97Item_->setChecked(wanted);
}

void Form1::wire() {
  connect(pushButton2_, &QPushButton::clicked, this, &Form1::PushButton2_Click);
  connect(pushButton12_, &QPushButton::clicked, this, &Form1::PushButton12_Click);
  connect(pushButton3_, &QPushButton::clicked, this, &Form1::PushButton3_Click);
  connect(pushButton7_, &QPushButton::clicked, this, &Form1::PushButton7_Click);
  connect(pushButton1_, &QPushButton::clicked, this, &Form1::PushButton1_Click);
  connect(pushButton4_, &QPushButton::clicked, this, &Form1::PushButton4_Click);
  connect(pushButton6_, &QPushButton::clicked, this, &Form1::PushButton6_Click);
  connect(ppt97Item_, &QAction::toggled, this, &Form1::Frame1_Ppt97_Toggled);
  connect(text1_, &QLineEdit::customContextMenuRequested, this, &Form1::Text1_ContextMenu);
  listView1_->setEvents(&listEvents_);
  // Escape anywhere in the window offers to stop a running join; the join
  // pumps events between its files, so the key is seen while it runs.
  // The key is taken only while a join runs; otherwise it stays the
  // controls' own.
  stopShortcut_ = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  stopShortcut_->setObjectName(QStringLiteral("StopJoiningShortcut"));
  stopShortcut_->setEnabled(false);
  connect(stopShortcut_, &QShortcut::activated, this, &Form1::Form_Escape);
  // Start-up steps 108 and 124: the sample list, built when it is missing.
  startupSteps_.push_back(BuildSampleListAtStartup);
  outputFolder_.setChangeHandler([this] { Text1_Change(); });
  outputFolder_.setUntrappedHandler([this] { reportUntrapped(); });

  for (QWidget* w :
       std::initializer_list<QWidget*>{this, frame1_, text1_, pushButton1_, pushButton2_, pushButton3_,
                                       pushButton4_, pushButton6_, pushButton7_, pushButton12_}) {
    w->setMouseTracking(true);
    w->installEventFilter(this);
  }
  // A held key presses a button once, not again with each of its repeats.
  auto* heldKeys = new HeldKeyFilter(this);
  for (QPushButton* button : findChildren<QPushButton*>()) button->installEventFilter(heldKeys);
}

QPushButton& Form1::pushButton(int number) {
  switch (number) {
    case 1:
      return *pushButton1_;
    case 2:
      return *pushButton2_;
    case 3:
      return *pushButton3_;
    case 4:
      return *pushButton4_;
    case 6:
      return *pushButton6_;
    case 7:
      return *pushButton7_;
    case 12:
      return *pushButton12_;
    default:
      throw Failure(ErrorNumber::SubscriptOutOfRange);
  }
}

template <class Procedure>
void Form1::run(Procedure&& procedure) noexcept {
  try {
    std::forward<Procedure>(procedure)();
  } catch (...) {
    reportUntrapped();
  }
}

void Form1::reportUntrapped() noexcept {
  try {
    services_.dialogs.messageBox(currentFailureDescription(), MessageButtons::Ok, MessageIcon::Warning,
                                 "Application Error");
  } catch (...) {
  }
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseMove) {
    auto* over = static_cast<QWidget*>(watched);
    if (qobject_cast<QPushButton*>(over) != nullptr) {
      PushButton_MouseMove();
    } else if (over == text1_) {
      Background_MouseMove();
    } else if (over == this || over == frame1_) {
      // A move a child let through arrives here too; only the bare surface counts.
      const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
      if (over->childAt(at) == nullptr) Background_MouseMove();
    }
  }
  return QWidget::eventFilter(watched, event);
}

void Form1::closeEvent(QCloseEvent* event) {
  event->accept();
  // Form_Unload: the program ends here, also in the middle of a join.
  if (endProgram_) endProgram_();
}

StartupOutcome Form1::Form_Load() { return runStartup(platform_, *this, startupSteps_); }

// The window's events, each a call into the command it stands for.
void Form1::PushButton1_Click() {
  run([this] { addFilesFromDialog(platform_); });
}
void Form1::PushButton2_Click() {
  // A click that comes through a running join's event pumping does nothing,
  // and leaves Escape to that join.
  if (joinDriver_.joinRunning()) return;
  stopShortcut_->setEnabled(true);
  run([this] { joinDriver_.startJoining(); });
  stopShortcut_->setEnabled(false);
}
void Form1::PushButton3_Click() {
  run([this] { showHelp(platform_); });
}
void Form1::PushButton4_Click() {
  run([this] { addAllFilesInFolder(platform_); });
}
void Form1::PushButton6_Click() {
  // Through the list's editing, so that Ctrl+Z can bring the entries back.
  run([this] { listEvents_.editing().clearList(); });
}
void Form1::PushButton7_Click() {
  run([this] { addSampleFilesToList(platform_); });
}
void Form1::PushButton12_Click() {
  run([this] { browseForOutputFolder(platform_); });
}
void Form1::Text1_Change() { rememberOutputFolder(platform_); }
void Form1::Text1_ContextMenu(const QPoint& at) {
  QMenu* menu = text1ContextMenu();
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(text1_->mapToGlobal(at));
}

QMenu* Form1::text1ContextMenu() {
  QMenu* menu = text1_->createStandardContextMenu();
  menu->setObjectName(QStringLiteral("Text1Menu"));
  menu->addSeparator();
  menu->addAction(ppt97Item_);
  return menu;
}
void Form1::Frame1_Ppt97_Toggled(bool checked) {
  run([this, checked] { setPpt97Output(platform_.settings, checked); });
}
void Form1::Form_Escape() {
  run([this] { joinDriver_.askToStop(); });
}
void Form1::PushButton_MouseMove() {
  run([this] { pointerOverButton(pointer_); });
}
void Form1::Background_MouseMove() {
  run([this] { pointerOverBackground(pointer_); });
}

void Form1::applySkin(const std::string& skinFile) {
  QFile file(qs(skinFile));
  if (!file.open(QIODevice::ReadOnly)) {
    throw Failure(file.exists() ? ErrorNumber::PermissionDenied : ErrorNumber::FileNotFound);
  }
  setStyleSheet(QString::fromUtf8(file.readAll()));
}

void Form1::loadPointerImage(const std::string& file) { pointer_.loadImage(file); }

void Form1::setCaption(const std::string& caption) {
  setWindowTitle(qs(caption));
  setWindowIcon(QGuiApplication::windowIcon());
}

void Form1::setApplicationTitle(const std::string& title) { QCoreApplication::setApplicationName(qs(title)); }

void Form1::addListColumn(const std::string& heading) {
  const int column = listView1_->columnCount();
  listView1_->setColumnCount(column + 1);
  listView1_->headerItem()->setText(column, qs(heading));
}

void Form1::setListColumnWidth(int column, int twips) {
  if (column < 1 || column > listView1_->columnCount()) throw Failure(ErrorNumber::SubscriptOutOfRange);
  listView1_->setColumnWidth(column - 1, twipsToPixels(twips));
}

void Form1::showCentred() {
  if (const QScreen* where = screen()) {
    QRect placed(QPoint(0, 0), frameGeometry().size());
    placed.moveCenter(where->availableGeometry().center());
    move(placed.topLeft());
  }
  show();
}

}  // namespace deckweld
