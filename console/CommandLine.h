// The command line of deckweld-join.
#pragma once

#include <string>
#include <vector>

namespace deckweld {

inline constexpr const char* kJoinUsage =
    "Usage: deckweld-join [--yes] [--ppt97] --out FOLDER FILE...\n"
    "\n"
    "Joins the presentations FILE... in the order given into FOLDER/joined.ppt, each\n"
    "slide keeping its own design, colour scheme and background. A FILE that is a\n"
    "folder adds every file of its tree, as dropping it on the window's list does.\n"
    "\n"
    "  --out FOLDER  the folder joined.ppt is written to (it must exist); an old\n"
    "                joined.ppt there is replaced\n"
    "  --yes         go on when a presentation server is already running (without\n"
    "                it, the join does not start then)\n"
    "  --ppt97       convert joined.ppt, once at the end, into a real PowerPoint\n"
    "                97-2003 file through LibreOffice (needs LibreOffice; some\n"
    "                shapes, table styles and theme colours may be lost)\n"
    "  --help        show this text\n"
    "\n"
    "Messages and error reports are printed on standard error with the texts the\n"
    "window shows; progress is drawn as a bar on a terminal and as plain lines\n"
    "otherwise. joined.ppt is an Open XML presentation under the .ppt name unless\n"
    "--ppt97 is given. 97-2003 and OpenDocument inputs are read through LibreOffice.\n"
    "\n"
    "Exit status: 0 after \"Done.\", 1 when no output could be made, 2 for a wrong\n"
    "command line.\n";

struct CommandLine {
  bool help = false;
  bool yes = false;
  bool ppt97 = false;
  std::string outputFolder;
  std::vector<std::string> files;
  std::string error;  // not empty when the command line is wrong
};

CommandLine parseCommandLine(const std::vector<std::string>& arguments);

}  // namespace deckweld
