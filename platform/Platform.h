// Everything the logic reaches of the outside world, handed to each command.
#pragma once

namespace deckweld {

class AutomationRegistry;
class Dialogs;
class EventPump;
class FileSystem;
class ListControl;
class ProgressDisplay;
class SettingsStore;
class Shell;
class TextBox;
class WindowPointer;

struct Platform {
  Dialogs& dialogs;
  SettingsStore& settings;
  FileSystem& files;
  Shell& shell;
  AutomationRegistry& automation;
  EventPump& events;
  WindowPointer& pointer;
  ProgressDisplay& progress;
  TextBox& outputFolder;  // Text1
  ListControl& list;      // ListView1
};

}  // namespace deckweld
