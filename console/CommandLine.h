// The command line of deckweld-join.
#pragma once

#include <string>
#include <vector>

namespace deckweld {

// The option forms here match parseCommandLine: -o, --out and --out=; --name and --name=; --report
// and --report=; -y and --yes; -h and --help; and the "--" end of options. The parser keeps a
// FILE@RANGES argument whole in files; the splitting at '@', the slide checks and the exit
// statuses described below are not part of parsing.
inline constexpr const char* kJoinUsage =
    "Usage: deckweld-join [-y|--yes] [--ppt97] [--name NAME] [--report FILE.json]\n"
    "                     -o|--out FOLDER FILE[@RANGES]...\n"
    "\n"
    "Joins the presentations FILE... in the order given into FOLDER/joined.ppt, each\n"
    "slide keeping its own design, colour scheme and background. A FILE that is a\n"
    "folder adds every file of its tree in name order, as dropping it on the\n"
    "window's list does.\n"
    "\n"
    "FILE@RANGES joins only those slides of FILE, in the order given. RANGES is a\n"
    "comma-separated list of N (slide N; the first is 1), N-M (slides N to M, from\n"
    "N down to M when M is below N) and -N (the last N slides), without spaces:\n"
    "deck.pptx@1-3,7 or deck.pptx@-2. A slide named twice joins twice. Every\n"
    "slide count is read before anything is done (97-2003 and OpenDocument files\n"
    "through LibreOffice): a slide outside FILE, a FILE that cannot be read or a\n"
    "RANGES that is none of these is an error of the command line. An argument\n"
    "that names an existing file as a whole is that file, '@' and all; any other\n"
    "is split at its last '@'. So when both x and a file x@3 exist, x@3 is that\n"
    "file, and slide 3 of x is x@3-3. Jumps, sections and custom shows that lead\n"
    "to slides left out lose them. Below, \"every slide\" of a FILE@RANGES means\n"
    "every slide it selects.\n"
    "\n"
    "  -o, --out FOLDER    the folder joined.ppt is written to (it must exist). One\n"
    "                      join at a time writes there: a second one is refused. An\n"
    "                      old joined.ppt there waits under a hidden name of its own\n"
    "                      while the join runs: it is removed once the new one is\n"
    "                      written and put back when none is. A folder given as FILE\n"
    "                      never brings joined.ppt itself in; joined.ppt given as\n"
    "                      FILE joins as it was before this run\n"
    "      --name NAME     write FOLDER/NAME instead of joined.ppt: a plain file\n"
    "                      name (no '/', not starting with '.') ending in .ppt or\n"
    "                      .pptx, an Open XML presentation under either ending; .ppt\n"
    "                      with --ppt97. Its lock and old copy are named after it,\n"
    "                      so joins of other names into FOLDER never wait for it. A\n"
    "                      NAME that is a listed FILE, a folder, a link or anything\n"
    "                      but a file of its own is never replaced: the command\n"
    "                      line is refused (status 2). Elsewhere in this text,\n"
    "                      joined.ppt stands for NAME\n"
    "  -y, --yes           go on when a presentation server is already running\n"
    "                      (without it, the join does not start then)\n"
    "      --ppt97         convert joined.ppt, once at the end, into a real\n"
    "                      PowerPoint 97-2003 file through LibreOffice (needs\n"
    "                      LibreOffice; some shapes, table styles and theme colours\n"
    "                      may be lost)\n"
    "      --report FILE.json\n"
    "                      write what happened to each FILE and to the join (slides\n"
    "                      joined and left out with their reasons, fitting to\n"
    "                      another slide size, LibreOffice, what was not carried\n"
    "                      over, time) to FILE.json, whole, however the join ends\n"
    "                      (its folder must exist); - writes it to standard output.\n"
    "                      A FILE.json that is a listed FILE, joined.ppt, a folder,\n"
    "                      a device, a FIFO, a link or a file with other names is\n"
    "                      refused (status 2)\n"
    "      --version       show the version\n"
    "  -h, --help          show this text\n"
    "\n"
    "Messages and error reports are printed on standard error with the texts the\n"
    "window shows; progress is drawn as a bar on a terminal and as plain lines\n"
    "otherwise. joined.ppt is an Open XML presentation under the .ppt name unless\n"
    "--ppt97 is given. 97-2003 and OpenDocument inputs are read through LibreOffice.\n"
    "\n"
    "Exit status:\n"
    "  0  joined.ppt was written and holds every slide of every FILE\n"
    "  3  joined.ppt was written, but a FILE is not wholly in it or an error report\n"
    "     was shown; the last report names each FILE not wholly in joined.ppt with\n"
    "     its reason, and \"N of M files joined\" is printed last (N counts the\n"
    "     files all of whose slides are in joined.ppt)\n"
    "  4  the join was stopped by SIGINT or SIGTERM after the FILE it was joining:\n"
    "     joined.ppt holds the files joined until then, and \"N of M files joined\"\n"
    "     is printed last; a second signal ends it at once, leaving the last\n"
    "     complete joined.ppt (or the old one) and no temporary file\n"
    "  1  no joined.ppt was written (an old one is left as it was)\n"
    "  2  the command line is wrong; nothing was tried\n"
    "  130  SIGINT (Ctrl+C) ended the join at once: a second one while it was\n"
    "       stopping (see 4), or one before it began; \"Ended at once by a\n"
    "       signal.\" is the one line printed after it\n"
    "  143  SIGTERM ended the join at once, in the same way\n"
    "  129  SIGHUP ended the join at once, in the same way, printing nothing\n";

// Printed when a first SIGINT or SIGTERM asks the join to stop.
inline constexpr const char* kStoppingMessage =
    "Stopping after the current file (a second signal ends at once).\n";

// Filled by parseCommandLine. When error is not empty, the other fields hold only what was read
// before the failing argument.
struct CommandLine {
  // help and version are each set by their flag, and either one lifts the requirement for --out.
  bool help = false;
  bool version = false;
  bool yes = false;
  // Besides asking for the 97-2003 conversion, this makes outputNameError demand a name ending in
  // .ppt.
  bool ppt97 = false;
  std::string reportFile;  // --report: empty for none
  // Taken from the last -o, --out or --out= given. It is empty only when none was given (an error
  // unless help or version) or when the given value itself was empty.
  std::string outputFolder;
  std::string outputName = "joined.ppt";  // --name: the output's name in outputFolder
  // Every argument that is not an option, plus every argument after "--", in the order given.
  // Empty strings are included, and FILE@RANGES is kept unsplit.
  std::vector<std::string> files;
  // Holds only the first problem found. A missing --out is reported in preference to a bad --name.
  std::string error;  // not empty when the command line is wrong
};

// Reading starts at the first element. An element not starting with '-', as a program name would
// not, becomes a file.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

// Why NAME cannot be the output's name (empty when it can): it must be a plain
// file name ending in .ppt or .pptx, not hidden (the output's lock, set-aside
// and temporary files are hidden names beside it), and .ppt with --ppt97.
std::string outputNameError(const std::string& name, bool ppt97);

}  // namespace deckweld
