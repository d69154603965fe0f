// runStartup: what the main window does once, before it is first shown: the
// skin, the hand pointer, the caption and application title, the list's
// column, the test for the presentation server and the output folder.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/ErrorReport.h"
#include "platform/Platform.h"

namespace deckweld {

class AutomationRegistry;
class Dialogs;
class FileSystem;

// The parts of the main window that start-up prepares. The Qt window applies
// them to its widgets; tests record them.
class StartupWindow {
 public:
  virtual ~StartupWindow() = default;
  // Reads the skin file (a style sheet) and applies it to the window; fails
  // when the file cannot be read.
  virtual void applySkin(const std::string& skinFile) = 0;
  // Makes the picture in file the window's custom pointer; fails when the file
  // holds no picture.
  virtual void loadPointerImage(const std::string& file) = 0;
  // The window caption; the window also takes the application icon here.
  virtual void setCaption(const std::string& caption) = 0;
  virtual void setApplicationTitle(const std::string& title) = 0;
  virtual void addListColumn(const std::string& heading) = 0;
  virtual void setListColumnWidth(int column, int twips) = 0;
};

// A start-up step contributed by another part of the system. It runs with
// the start-up's trap, after the pointer image and before the caption.
using StartupStep = std::function<void(Platform&, Trap&)>;

enum class StartupOutcome {
  Ready,  // show the window
  Ended,  // the presentation server is missing: the program ends
};

inline constexpr const char* kListColumnHeading = "PowerPoint File(s)";
inline constexpr int kListColumnTwips = 7000;
inline constexpr const char* kPointerImageFile = "HAND-M.CUR";
inline constexpr const char* kSkinFolder = "x";
inline constexpr const char* kSkinFile = "o.cjs";
inline constexpr const char* kNotInstalledMessage =
    "PowerPoint is not installed on this computer. You need to have it installed to use this software "
    "without "
    "error.";

// The start-up procedure of the main window. Failing steps are reported with
// the start-up's location and start-up goes on.
StartupOutcome runStartup(Platform& platform, StartupWindow& window,
                          const std::vector<StartupStep>& beforeCaption = {});

// The application title made from a product name: cut at its last blank, and
// again while longer than 40 characters; a name without blanks is used whole.
std::string applicationTitleFor(const std::string& productName);
void SetApplicationTitle(StartupWindow& window);

// Applies program folder + "/x/o.cjs" when the folder listing finds it.
void ApplySkin(FileSystem& files, StartupWindow& window);

// Creates the presentation server once and lets it go (a server this test
// started ends with it). When it cannot be created, says so and answers
// false: the program ends. Never fails.
bool CheckPowerPointInstalled(AutomationRegistry& automation, Dialogs& dialogs);

}  // namespace deckweld
