/*
 * Turns deckweld-join's argument list into a CommandLine and checks the output file name.
 * parseCommandLine reads the arguments once, from left to right. It stops at the first unknown
 * option or missing value and returns with error set. After the loop it demands --out unless help
 * or version was asked for, and only then does it check the name through outputNameError.
 */
#include "console/CommandLine.h"

#include <algorithm>
#include <cctype>

namespace deckweld {

namespace {

// Each character of text is lowercased and compared with end as given, so end must itself be
// lower-case. "Deck.PPT" ends with ".ppt", but nothing ends with ".PPT".
bool endsWithNoCase(const std::string& text, const std::string& end) {
  return text.size() >= end.size() &&
         std::equal(
             end.begin(), end.end(), text.end() - static_cast<std::ptrdiff_t>(end.size()),
             [](char wanted, char c) { return std::tolower(static_cast<unsigned char>(c)) == wanted; });
}

}  // namespace

std::string outputNameError(const std::string& name, bool ppt97) {
  // Checks run in order and the first failing one gives the message. The empty check must come
  // first, because front() needs a character. "a.pptx" with --ppt97 fails on the .ppt rule before
  // the general ending rule.
  if (name.empty()) return "--name needs a file name";
  if (name.find('/') != std::string::npos) return "--name " + name + ": a plain file name, without a folder";
  if (name.front() == '.') return "--name " + name + ": a name starting with '.' is hidden";
  if (ppt97 && !endsWithNoCase(name, ".ppt")) return "--name " + name + ": --ppt97 writes a .ppt file";
  if (!endsWithNoCase(name, ".ppt") && !endsWithNoCase(name, ".pptx"))
    return "--name " + name + ": the name must end in .ppt or .pptx";
  return {};
}

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine command;
  bool optionsEnded = false;
  bool outGiven = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // An argument is a file when options have ended, when it is empty, or when it does not start
    // with '-'. A lone "-" starts with '-', matches no option, and is an unknown option.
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
      // An empty value after --report is refused. "--report=" with nothing after it fails the size
      // test and ends as an unknown option, so reportFile is empty only when no report was asked
      // for.
      if (i + 1 >= arguments.size() || arguments[i + 1].empty()) {
        command.error = "--report needs a file";
        return command;
      }
      command.reportFile = arguments[++i];
    } else if (argument.rfind("--report=", 0) == 0 && argument.size() > 9) {
      command.reportFile = argument.substr(9);
    } else if (argument == "--out" || argument == "-o") {
      // Unlike --report, the argument after --out is taken as it stands, even if empty. Repeated
      // options leave the last value.
      if (i + 1 >= arguments.size()) {
        command.error = "--out needs a folder";
        return command;
      }
      command.outputFolder = arguments[++i];
      outGiven = true;
    } else if (argument == "--name") {
      if (i + 1 >= arguments.size()) {
        command.error = "--name needs a file name";
        return command;
      }
      command.outputName = arguments[++i];
    } else if (argument.rfind("--name=", 0) == 0) {
      // "--name=" alone sets an empty name, which outputNameError then reports.
      command.outputName = argument.substr(7);
    } else if (argument.rfind("--out=", 0) == 0) {
      command.outputFolder = argument.substr(6);
      outGiven = true;
    } else {
      command.error = "unknown option " + argument;
      return command;
    }
  }
  // An error set inside the loop has already returned, so this is the first error found. The name
  // is checked only when --out was not missing. The default joined.ppt passes with or without
  // --ppt97.
  if (!command.help && !command.version && !outGiven) command.error = "--out FOLDER is missing";
  if (command.error.empty()) command.error = outputNameError(command.outputName, command.ppt97);
  return command;
}

}  // namespace deckweld
