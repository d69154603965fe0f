/*
 * Gives a terminal run its messages, progress and settings. A message box records its text, ends
 * any open bar line and prints the text. A Yes/No question is answered from answerYes without
 * reading input. Progress draws on setText, using the value stored just before. The text "Progress
 * Bar" means the bar is at rest and ends the line. Settings are keyed "app/section/key" in a map
 * that lives only as long as the object.
 */
#include "console/ConsolePlatform.h"

namespace deckweld {

// Members are set up in declaration order: progress before dialogs, which keeps its address, and
// platform last, since it refers to all the other members.
ConsolePlatform::ConsolePlatform(const ConsoleSetup& setup)
    : progress(setup.out, setup.terminal),
      dialogs(setup.out, setup.answerYes, &progress),
      outputFolder(setup.outputFolder),
      platform{dialogs, settings, files, shell, registry, events, pointer, progress, outputFolder, list} {}

// Each CR becomes LF, and a CR directly followed by LF counts as one break. For example,
// "a\r\nb\rc" becomes "a\nb\nc".
std::string displayLines(const std::string& text) {
  std::string lines;
  lines.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      lines += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      lines += text[i];
    }
  }
  return lines;
}

MessageResult ConsoleDialogs::messageBox(const std::string& text, MessageButtons buttons, MessageIcon icon,
                                         const std::string& caption) {
  shown_.push_back(text);
  if (progress_) progress_->finishLine();
  // Only warnings carry the caption, as in "caption: text".
  std::fprintf(out_, "%s%s\n", icon == MessageIcon::Warning ? (caption + ": ").c_str() : "",
               displayLines(text).c_str());
  if (buttons == MessageButtons::YesNo) {
    std::fprintf(out_, "%s\n", answerYes_ ? "Yes (--yes)" : "No (answer Yes with --yes)");
    std::fflush(out_);
    return answerYes_ ? MessageResult::Yes : MessageResult::No;
  }
  std::fflush(out_);
  return MessageResult::Ok;
}

std::string ConsoleDialogs::openFiles(const OpenFilesRequest&) { return {}; }
std::string ConsoleDialogs::pickFolder(const std::string&, const std::string&) { return {}; }
std::string ConsoleDialogs::inputBox(const std::string&, const std::string&, const std::string&) {
  return {};
}

ConsoleProgress::~ConsoleProgress() { finishLine(); }

void ConsoleProgress::setValue(int value) {
  value_ = value;
  // The text that belongs to this value follows at once; drawing waits for it.
}

void ConsoleProgress::setText(const std::string& text) {
  text_ = text;
  draw();
}

void ConsoleProgress::draw() {
  // Checked before both drawing forms, so plain-line output also prints nothing when the bar comes
  // to rest.
  if (text_ == "Progress Bar") {
    // The bar is back at rest: the join is over.
    finishLine();
    return;
  }
  if (!terminal_) {
    std::fprintf(out_, "%3d%% %s\n", value_, text_.c_str());
    std::fflush(out_);
    return;
  }
  constexpr int kWidth = 30;
  // For example, 45% gives 45 * 30 / 100 = 13 '#' characters and 17 spaces. \r returns to the
  // line's start, and \033[K erases whatever a longer earlier text left behind.
  const int filled = value_ * kWidth / 100;
  std::fprintf(out_, "\r[%s%s] %3d%% %s\033[K", std::string(static_cast<std::size_t>(filled), '#').c_str(),
               std::string(static_cast<std::size_t>(kWidth - filled), ' ').c_str(), value_, text_.c_str());
  std::fflush(out_);
  lineOpen_ = true;
}

// Does nothing unless a terminal bar is on the line, so plain-line output gains no blank lines.
// The destructor calls it as well, so a bar left open at exit still gets its newline.
void ConsoleProgress::finishLine() {
  if (lineOpen_) {
    std::fputc('\n', out_);
    std::fflush(out_);
    lineOpen_ = false;
  }
}

std::string RunSettings::read(const std::string& app, const std::string& section, const std::string& key,
                              const std::string& defaultValue) {
  // The three parts are joined with '/' into one map key. A key never written returns
  // defaultValue.
  auto found = values_.find(app + "/" + section + "/" + key);
  return found == values_.end() ? defaultValue : found->second;
}

void RunSettings::write(const std::string& app, const std::string& section, const std::string& key,
                        const std::string& value) {
  values_[app + "/" + section + "/" + key] = value;
}

}  // namespace deckweld
