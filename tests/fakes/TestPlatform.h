// One Platform for logic tests: scripted dialogs, in-memory settings and shell,
// the real POSIX file system, an automation registry, a window without a
// window and an in-memory file list.
#pragma once

#include <map>
#include <string>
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
  bool openFolder(const std::string& folder) override {
    opened.push_back(folder);
    return opens;
  }
  bool openFile(const std::string& file) override {
    openedFiles.push_back(file);
    return opens;
  }
  std::vector<std::string> opened;       // folders, in order
  std::vector<std::string> openedFiles;  // files, in order
  bool opens = true;                     // what openFolder and openFile answer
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
