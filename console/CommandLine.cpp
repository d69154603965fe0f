#include "console/CommandLine.h"

namespace deckweld {

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine command;
  bool optionsEnded = false;
  bool outGiven = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (optionsEnded || argument.empty() || argument[0] != '-') {
      command.files.push_back(argument);
    } else if (argument == "--") {
      optionsEnded = true;
    } else if (argument == "--help" || argument == "-h") {
      command.help = true;
    } else if (argument == "--version") {
      command.version = true;
    } else if (argument == "--yes" || argument == "-y") {
      command.yes = true;
    } else if (argument == "--ppt97") {
      command.ppt97 = true;
    } else if (argument == "--report") {
      if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
        command.error = "--report needs a file";
        return command;
      }
      command.reportFile = arguments[++i];
    } else if (argument.rfind("--report=", 0) == 0 && argument.size() > 9) {
      command.reportFile = argument.substr(9);
    } else if (argument == "--out" || argument == "-o") {
      if (i + 1 >= arguments.size()) {
        command.error = "--out needs a folder";
        return command;
      }
      command.outputFolder = arguments[++i];
      outGiven = true;
    } else if (argument.rfind("--out=", 0) == 0) {
      command.outputFolder = argument.substr(6);
      outGiven = true;
    } else {
      command.error = "unknown option " + argument;
      return command;
    }
  }
  if (!command.help && !command.version && !outGiven) command.error = "--out FOLDER is missing";
  return command;
}

}  // namespace deckweld
