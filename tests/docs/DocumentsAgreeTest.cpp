// Each program's usage text (--help), its manual page and the README's tables
// name the same options, each with the same short form, and the same exit
// statuses, each with the same meaning, and say alike what joined.ppt is; a
// change to one without the others fails here. Every status deckweld-join
// can end with is among them, and a manual page, installed without the
// README, never sends the reader there.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "console/ExitStatus.h"
#include "tests/support/RunProgram.h"

namespace {

struct Documented {
  std::set<std::string> options;                  // long options, "--out"
  std::map<std::string, std::string> shortForms;  // "--out" -> "-o"
  std::map<int, std::string> statuses;            // exit status -> meaning, normalised
  std::string text;                               // everything, normalised
};

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string helpOf(const std::string& program) {
  const std::string output = (std::filesystem::temp_directory_path() /
                              ("deckweld-help-" + program + "-" + std::to_string(::getpid())))
                                 .string();
  std::filesystem::remove(output);
  deckweld::testsupport::runProgram({std::string(DECKWELD_BINARY_DIR) + "/bin/" + program, "--help"}, output);
  std::string text = readFile(output);
  std::filesystem::remove(output);
  return text;
}

// Lower case, one space between words, no closing full stop, no marks of
// markup: what is left is what a reader reads.
std::string normalised(std::string text) {
  static const std::vector<std::pair<std::string, std::string>> marks = {
      {"\\(lq", "\""}, {"\\(rq", "\""}, {"\\-", "-"}, {"\\&", ""},
      {"\\fI", ""},    {"\\fB", ""},    {"\\fR", ""}, {"`", ""}};
  for (const auto& [mark, plain] : marks) {
    for (std::size_t at; (at = text.find(mark)) != std::string::npos;) text.replace(at, mark.size(), plain);
  }
  std::string result;
  for (const char c : text) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      if (!result.empty() && result.back() != ' ') result += ' ';
    } else {
      result += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
  }
  while (!result.empty() && (result.back() == ' ' || result.back() == '.')) result.pop_back();
  // A word set off by markup keeps its punctuation close: "FILE ." is "FILE.",
  // while " .ppt" stays as it is.
  for (std::size_t at = 0; (at = result.find(" .", at)) != std::string::npos;) {
    if (at + 2 == result.size() || result[at + 2] == ' ') {
      result.erase(at, 1);
    } else {
      at += 2;
    }
  }
  return result;
}

Documented fromHelp(const std::string& help) {
  Documented d;
  d.text = normalised(help);
  std::istringstream lines(help);
  static const std::regex option(R"(^  (?:(-[a-z]), |    )?(--[a-z0-9][a-z0-9-]*)\b.*)");
  static const std::regex status(R"(^  ([0-9]+)  (.*))");
  static const std::regex more(R"(^     (.*))");
  bool inStatuses = false;
  int current = -1;
  std::map<int, std::string> raw;
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (line == "Exit status:") {
      inStatuses = true;
    } else if (!inStatuses && std::regex_match(line, m, option)) {
      d.options.insert(m[2]);
      if (m[1].matched) d.shortForms[m[2]] = m[1];
    } else if (inStatuses && std::regex_match(line, m, status)) {
      current = std::stoi(m[1]);
      raw[current] = m[2];
    } else if (inStatuses && current >= 0 && std::regex_match(line, m, more)) {
      raw[current] += " " + m[1].str();
    }
  }
  for (const auto& [number, meaning] : raw) d.statuses[number] = normalised(meaning);
  return d;
}

// The text of a manual page's source line: macros that set a font join
// their words, the others end a paragraph.
std::string manualLine(const std::string& line) {
  if (line.empty() || line[0] != '.') return line;
  static const std::regex font(R"(^\.(B|I|BR|IR|RB|RI) (.*))");
  std::smatch m;
  if (!std::regex_match(line, m, font)) return "";
  const bool alternating = m[1].str().size() == 2;
  std::string words;
  std::istringstream in(m[2].str());
  for (std::string word; in >> std::ws && !in.eof();) {
    if (in.peek() == '"') {
      in.get();
      std::getline(in, word, '"');
    } else {
      in >> word;
    }
    if (!words.empty() && !alternating) words += ' ';
    words += word;
  }
  return words;
}

Documented fromManual(const std::string& page) {
  Documented d;
  std::istringstream lines(page);
  std::string section;
  std::string text;
  bool afterTp = false;
  int current = -1;
  std::map<int, std::string> raw;
  static const std::regex longOption(R"(\\-\\-([a-z0-9][a-z0-9-]*))");
  static const std::regex shortOption(R"((?:^|[ "])\\-([a-z])(?=[ "]|$))");
  static const std::regex status(R"(^\.B ([0-9]+)$)");
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (line.rfind(".SH ", 0) == 0) {
      section = line.substr(4);
      current = -1;
      continue;
    }
    text += manualLine(line) + "\n";
    if (section == "OPTIONS" && afterTp) {
      for (auto it = std::sregex_iterator(line.begin(), line.end(), longOption); it != std::sregex_iterator();
           ++it)
        d.options.insert("--" + (*it)[1].str());
      // ".BR \-o ", " \-\-out": the short form stands before its long option.
      std::smatch shortForm;
      std::smatch longForm;
      if (std::regex_search(line, shortForm, shortOption) && std::regex_search(line, longForm, longOption))
        d.shortForms["--" + longForm[1].str()] = "-" + shortForm[1].str();
    }
    afterTp = line == ".TP";
    if (section != "EXIT STATUS") continue;
    if (std::regex_match(line, m, status)) {
      current = std::stoi(m[1]);
      raw[current];
    } else if (line == ".TP") {
      current = -1;
    } else if (current >= 0) {
      raw[current] += " " + manualLine(line);
    }
  }
  d.text = normalised(text);
  for (const auto& [number, meaning] : raw) d.statuses[number] = normalised(meaning);
  return d;
}

// The tables of one section of the README ("## Joining from a script").
Documented fromReadme(const std::string& readme, const std::string& heading) {
  Documented d;
  const auto start = readme.find("\n## " + heading + "\n");
  if (start == std::string::npos) return d;
  const auto end = readme.find("\n## ", start + 1);
  const std::string section =
      readme.substr(start, end == std::string::npos ? std::string::npos : end - start);
  d.text = normalised(section);
  std::istringstream lines(section);
  static const std::regex status(R"(^\| ([0-9]+) \| (.*) \|$)");
  static const std::regex option(R"(^\| (?:`(-[a-z])`, )?`(--[a-z0-9][a-z0-9-]*)[^`]*` \|.*)");
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (std::regex_match(line, m, status)) d.statuses[std::stoi(m[1])] = normalised(m[2]);
    if (std::regex_match(line, m, option)) {
      d.options.insert(m[2]);
      if (m[1].matched) d.shortForms[m[2]] = m[1];
    }
  }
  return d;
}

const std::string kSource = DECKWELD_SOURCE_DIR;

TEST(DocumentsAgree, DeckweldJoinHelpManualPageAndReadmeNameTheSameOptionsAndStatuses) {
  const Documented help = fromHelp(helpOf("deckweld-join"));
  const Documented manual = fromManual(readFile(kSource + "/tools/deckweld-join/deckweld-join.1"));
  const Documented readme = fromReadme(readFile(kSource + "/README.md"), "Joining from a script");
  ASSERT_FALSE(help.options.empty()) << "no options read from --help";
  ASSERT_FALSE(help.statuses.empty()) << "no exit statuses read from --help";
  EXPECT_EQ(manual.options, help.options);
  EXPECT_EQ(readme.options, help.options);
  EXPECT_EQ(manual.statuses, help.statuses);
  EXPECT_EQ(readme.statuses, help.statuses);
  // The short forms the command line takes, in all three.
  const std::map<std::string, std::string> shortForms = {{"--out", "-o"}, {"--yes", "-y"}, {"--help", "-h"}};
  EXPECT_EQ(help.shortForms, shortForms);
  EXPECT_EQ(manual.shortForms, shortForms);
  EXPECT_EQ(readme.shortForms, shortForms);
  // Every status the program ends with: those of its join, and 128 + the
  // signal that ends it at once.
  std::set<int> documented;
  for (const auto& [number, meaning] : help.statuses) documented.insert(number);
  namespace status = deckweld::ExitStatus;
  EXPECT_EQ(documented, (std::set<int>{status::JoinedWhole, status::NoOutput, status::WrongCommandLine,
                                       status::JoinedInPart, status::Stopped, 128 + SIGINT, 128 + SIGTERM,
                                       128 + SIGHUP}));
  // The output's format, said alike in the three.
  const std::string format =
      "joined.ppt is an open xml presentation under the .ppt name unless --ppt97 is given";
  for (const auto* document : {&help, &manual, &readme}) {
    EXPECT_NE(document->text.find(format), std::string::npos) << document->text;
  }
}

TEST(DocumentsAgree, DeckweldHelpAndManualPageNameTheSameOptions) {
  const Documented help = fromHelp(helpOf("deckweld"));
  const Documented manual = fromManual(readFile(kSource + "/tools/deckweld/deckweld.1"));
  ASSERT_FALSE(help.options.empty()) << "no options read from --help";
  EXPECT_EQ(manual.options, help.options);
  EXPECT_EQ(help.shortForms, (std::map<std::string, std::string>{{"--help", "-h"}}));
  EXPECT_EQ(manual.shortForms, help.shortForms);
}

// The package installs the manual pages, not the README.
TEST(DocumentsAgree, ManualPagesStandOnTheirOwn) {
  for (const char* page : {"/tools/deckweld/deckweld.1", "/tools/deckweld-join/deckweld-join.1"}) {
    EXPECT_EQ(normalised(readFile(kSource + page)).find("readme"), std::string::npos) << page;
  }
}

// The readers themselves: a status or option added to one document only is seen.
TEST(DocumentsAgree, ADriftInOneDocumentIsSeen) {
  const std::string help = helpOf("deckweld-join");
  const Documented original = fromHelp(help);
  std::string drifted = help;
  drifted.replace(drifted.find("  2  "), 5, "  5  ");
  EXPECT_NE(fromHelp(drifted).statuses, original.statuses);
  std::string page = readFile(kSource + "/tools/deckweld-join/deckweld-join.1");
  const std::string item = ".TP\n.B \\-\\-ppt97";
  page.replace(page.find(item), item.size(), ".TP\n.B \\-\\-ppt98");
  EXPECT_NE(fromManual(page).options, original.options);
}

}  // namespace
