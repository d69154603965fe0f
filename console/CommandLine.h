// The command line of deckweld-join.
#pragma once

#include <string>
#include <vector>

namespace deckweld {

inline constexpr const char* kJoinUsage =
    "Usage: deckweld-join [--yes] --out FOLDER FILE...\n"
    "\n"
    "Joins the presentations FILE... in the order given into FOLDER/joined.ppt, each\n"
    "slide keeping its own design, colour scheme and background. A FILE that is a\n"
    "folder adds every file of its tree, as dropping it on the window's list does.\n"
    "\n"
    "  --out FOLDER  the folder joined.ppt is written to (it must exist); an old\n"
    "                joined.ppt there is replaced\n"
    "  --yes         go on when a presentation server is already running (without\n"
    "                it, the join does not start then)\n"
    "  --version     show the version\n"
    "  --help        show this text\n"
    "\n"
    "Messages and error reports are printed on standard error with the texts the\n"
    "window shows; progress is drawn as a bar on a terminal and as plain lines\n"
    "otherwise. joined.ppt is a PowerPoint 97-2003 presentation when LibreOffice\n"
    "is installed, an Open XML presentation otherwise.\n"
    "\n"
    "Exit status: 0 after \"Done.\", 1 when no output could be made, 2 for a wrong\n"
    "command line.\n";

struct CommandLine {
  bool help = false;
  bool version = false;
  bool yes = false;
  std::string outputFolder;
  std::vector<std::string> files;
  std::string error;  // not empty when the command line is wrong
};

CommandLine parseCommandLine(const std::vector<std::string>& arguments);

}  // namespace deckweld
