// Form1, the main window: its controls at their places, the adapters through
// which the logic reaches them, and the wiring of their events to the
// commands they stand for. The commands themselves live in the logic below.
#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "app/Startup.h"
#include "app/window/FormPointer.h"
#include "app/window/ListView1Events.h"
#include "app/window/OutputFolderBox.h"
#include "app/window/ProgressBarDisplay.h"
#include "join/JoinDriver.h"
#include "platform/Platform.h"
#include "platform/qt/QtEventPump.h"

class QAction;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QShortcut;

namespace deckweld {

class AutomationRegistry;
class Dialogs;
class FileSystem;
class FileListView;
class PresentationPreview;
class SettingsStore;
class Shell;

// What the window is given from outside.
struct Form1Services {
  Dialogs& dialogs;
  SettingsStore& settings;
  FileSystem& files;
  Shell& shell;
  AutomationRegistry& automation;
};

class Form1 : public QWidget, private StartupWindow {
  Q_OBJECT

 public:
  static constexpr int kClientWidthTwips = 8040;
  static constexpr int kClientHeightTwips = 6165;
  static constexpr const char* kListHoverText =
      "Drag and drop files here. Double-click item to remove it. Move | line to right and out of window to "
      "reveal "
      "full names.";

  explicit Form1(Form1Services services, QWidget* parent = nullptr);
  ~Form1() override;

  // Everything the window's commands work with.
  Platform& platform() { return platform_; }
  JoinDriver& joinDriver() { return joinDriver_; }
  void setJoinSteps(JoinSteps* steps) { joinDriver_.setSteps(steps); }
  // What reads the look at a file that ListView1's tooltip shows for the
  // entry under the pointer (slides, page size, first slide); it must outlive
  // the window.
  void setPresentationPreview(const PresentationPreview* reader);

  // Start-up steps other parts of the system contribute (run by Form_Load
  // after the pointer image, before the caption).
  void addStartupStep(StartupStep step) { startupSteps_.push_back(std::move(step)); }
  StartupOutcome Form_Load();

  // Shows the window in the middle of its screen. It is placed before it is
  // shown: a box it owns that opens at once (deckweld FILE... naming a file
  // that is not there) opens over it, not over the screen's corner where the
  // window stands until the window manager has put it somewhere.
  void showCentred();

  // What closing the window does; by default the process ends at once,
  // wherever a command stands, with what EndAtOnce holds undone.
  void setEndProgram(std::function<void()> endProgram) { endProgram_ = std::move(endProgram); }

  // The output folder frame's context menu item for a real 97-2003 output:
  // without LibreOffice it is disabled and says LibreOffice is needed.
  void setPpt97Available(bool available);
  QAction& ppt97Item() { return *ppt97Item_; }
  // Text1's context menu: the standard edit actions, then the same 97-2003
  // item as the frame's menu. The caller owns it.
  QMenu* text1ContextMenu();

  FileListView& listView1() { return *listView1_; }
  QPushButton& pushButton(int number);

  // Shows a failure that no procedure of the system traps (call inside a catch block).
  void reportUntrapped() noexcept;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // StartupWindow
  void applySkin(const std::string& skinFile) override;
  void loadPointerImage(const std::string& file) override;
  void setCaption(const std::string& caption) override;
  void setApplicationTitle(const std::string& title) override;
  void addListColumn(const std::string& heading) override;
  void setListColumnWidth(int column, int twips) override;

  void layOut();
  void wire();

  // The window's events.
  void PushButton1_Click();
  void PushButton2_Click();
  void PushButton3_Click();
  void PushButton4_Click();
  void PushButton6_Click();
  void PushButton7_Click();
  void PushButton12_Click();
  void Text1_Change();
  void Text1_ContextMenu(const QPoint& at);
  void Frame1_Ppt97_Toggled(bool checked);
  void Form_Escape();
  void PushButton_MouseMove();
  void Background_MouseMove();

  // Runs an event procedure; what escapes it is shown as untrapped.
  template <class Procedure>
  void run(Procedure&& procedure) noexcept;

  QPushButton* pushButton3_;
  FileListView* listView1_;
  QPushButton* pushButton1_;
  QPushButton* pushButton4_;
  QPushButton* pushButton6_;
  QPushButton* pushButton7_;
  QGroupBox* frame1_;
  QLineEdit* text1_;
  QPushButton* pushButton12_;
  QPushButton* pushButton2_;
  LabelledProgressBar* progressBar1_;
  QAction* ppt97Item_;
  QShortcut* stopShortcut_ = nullptr;  // Escape, while a join runs

  Form1Services services_;
  FormPointer pointer_;
  ProgressBarDisplay progress_;
  OutputFolderBox outputFolder_;
  QtEventPump events_;
  Platform platform_;
  JoinDriver joinDriver_;
  ListView1Events listEvents_;
  std::vector<StartupStep> startupSteps_;
  std::function<void()> endProgram_;
};

}  // namespace deckweld
