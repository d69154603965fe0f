// The platform as a terminal program sees it: messages and error reports go to
// standard error with their exact text, questions are answered from the
// command line, progress is drawn as a bar on a terminal and as plain lines
// elsewhere. Nothing is remembered between runs.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/AutomationRegistry.h"
#include "platform/Dialogs.h"
#include "platform/MemoryListControl.h"
#include "platform/Platform.h"
#include "platform/SettingsStore.h"
#include "platform/Shell.h"
#include "platform/WindowControls.h"
#include "platform/posix/PosixFileSystem.h"

namespace deckweld {

// Line breaks of a message as they are shown: CR LF, CR and LF each end a line.
std::string displayLines(const std::string& text);

class ConsoleProgress;

class ConsoleDialogs : public Dialogs {
 public:
  ConsoleDialogs(std::FILE* out, bool answerYes, ConsoleProgress* progress = nullptr)
      : out_(out), answerYes_(answerYes), progress_(progress) {}
  MessageResult messageBox(const std::string& text, MessageButtons buttons, MessageIcon icon,
                           const std::string& caption) override;
  // The file dialogs and the input box have no console form: they answer as a
  // cancelled dialog would.
  std::string openFiles(const OpenFilesRequest& request) override;
  std::string pickFolder(const std::string& title, const std::string& startFolder) override;
  std::string inputBox(const std::string& prompt, const std::string& caption,
                       const std::string& defaultText) override;

  // The texts shown, in order.
  const std::vector<std::string>& shown() const { return shown_; }

 private:
  std::FILE* out_;
  bool answerYes_;
  ConsoleProgress* progress_;  // its bar line is ended before a message
  std::vector<std::string> shown_;
};

class ConsoleProgress : public ProgressDisplay {
 public:
  ConsoleProgress(std::FILE* out, bool terminal) : out_(out), terminal_(terminal) {}
  ~ConsoleProgress() override;
  int value() const override { return value_; }
  void setValue(int value) override;
  std::string text() const override { return text_; }
  void setText(const std::string& text) override;
  // Ends a bar line so that a message can be printed below it.
  void finishLine();

 private:
  void draw();
  std::FILE* out_;
  bool terminal_;
  bool lineOpen_ = false;
  int value_ = 0;
  std::string text_ = "Progress Bar";
};

class ConsolePointer : public WindowPointer {
 public:
  int pointer() const override { return pointer_; }
  void setPointer(int value) override { pointer_ = value; }

 private:
  int pointer_ = Pointer::Default;
};

class ConsoleTextBox : public TextBox {
 public:
  explicit ConsoleTextBox(std::string text) : text_(std::move(text)) {}
  std::string text() const override { return text_; }
  void setText(const std::string& text) override { text_ = text; }

 private:
  std::string text_;
};

// Nothing is pending in a terminal program.
class ConsoleEventPump : public EventPump {
 public:
  void pumpEvents() override {}
};

// Settings live only as long as the run: the console front end never changes
// what the window remembers.
class RunSettings : public SettingsStore {
 public:
  std::string read(const std::string& app, const std::string& section, const std::string& key,
                   const std::string& defaultValue) override;
  void write(const std::string& app, const std::string& section, const std::string& key,
             const std::string& value) override;

 private:
  std::map<std::string, std::string> values_;
};

class NoShell : public Shell {
 public:
  void openFolder(const std::string&, OpenAnswered answered) override {
    answered(OpenAnswer::NothingOpensIt);
  }
  void openFile(const std::string&, OpenAnswered answered) override { answered(OpenAnswer::NothingOpensIt); }
};

// What a console run is told: where its messages go, whether that is a
// terminal (a drawn bar) or not (plain lines), how questions are answered and
// the output folder.
struct ConsoleSetup {
  std::FILE* out = stderr;
  bool terminal = false;
  bool answerYes = false;
  std::string outputFolder;
};

// The platform of a console run, its parts owned together: the console
// dialogs, progress, pointer and output folder above, settings kept for the
// run only, the real file system, an automation registry of the process's own,
// no shell and a list in memory. Not copied or moved: `platform` refers to the
// parts.
class ConsolePlatform {
 public:
  explicit ConsolePlatform(const ConsoleSetup& setup);
  ConsolePlatform(const ConsolePlatform&) = delete;
  ConsolePlatform& operator=(const ConsolePlatform&) = delete;

  ConsoleProgress progress;
  ConsoleDialogs dialogs;
  RunSettings settings;
  PosixFileSystem files;
  NoShell shell;
  ProcessAutomationRegistry registry;
  ConsoleEventPump events;
  ConsolePointer pointer;
  ConsoleTextBox outputFolder;
  MemoryListControl list;
  Platform platform;
};

}  // namespace deckweld
