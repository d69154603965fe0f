// One Platform for logic tests: scripted dialogs, in-memory settings and shell,
// the real POSIX file system, an automation registry, a window without a
// window and an in-memory file list.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "FakeDialogs.h"
#include "FakeWindow.h"
#include "platform/AutomationRegistry.h"
#include "platform/MemoryListControl.h"
#include "platform/Platform.h"
#include "platform/SettingsStore.h"
#include "platform/Shell.h"
#include "platform/posix/PosixFileSystem.h"

namespace deckweld::test {

class MemorySettings : public SettingsStore {
 public:
  std::string read(const std::string& app, const std::string& section, const std::string& key,
                   const std::string& defaultValue) override {
    auto found = values.find(app + "/" + section + "/" + key);
    return found == values.end() ? defaultValue : found->second;
  }
  void write(const std::string& app, const std::string& section, const std::string& key,
             const std::string& value) override {
    values[app + "/" + section + "/" + key] = value;
    writes.push_back(key + "=" + value);
  }
  std::map<std::string, std::string> values;
  std::vector<std::string> writes;
};

class FakeShell : public Shell {
 public:
  void openFolder(const std::string& folder, OpenAnswered answered) override {
    opened.push_back(folder);
    answer(std::move(answered));
  }
  void openFile(const std::string& file, OpenAnswered answered) override {
    openedFiles.push_back(file);
    answer(std::move(answered));
  }
  // Gives the answers held back, in order.
  void answerNow() {
    auto waiting = std::move(pending);
    pending.clear();
    for (auto& answered : waiting) answered(desktopAnswer());
  }
  std::vector<std::string> opened;       // folders, in order
  std::vector<std::string> openedFiles;  // files, in order
  bool opens = true;                     // what openFolder and openFile answer
  bool onlyDeckweld = false;             // the desktop would open files with Deckweld
  bool later = false;                    // answers wait for answerNow()
  std::vector<OpenAnswered> pending;

 private:
  OpenAnswer desktopAnswer() const {
    if (onlyDeckweld) return OpenAnswer::OnlyDeckweld;
    return opens ? OpenAnswer::Opened : OpenAnswer::NothingOpensIt;
  }
  void answer(OpenAnswered answered) {
    if (later) {
      pending.push_back(std::move(answered));
    } else {
      answered(desktopAnswer());
    }
  }
};

struct TestPlatform {
  FakeDialogs dialogs;
  MemorySettings settings;
  PosixFileSystem files;
  FakeShell shell;
  ProcessAutomationRegistry registry;
  FakeWindow window;
  FakeTextBox text1;
  MemoryListControl list;
  Platform platform{dialogs, settings, files, shell, registry, window, window, window, text1, list};
};

}  // namespace deckweld::test
