/*
 * Writes a shell script named soffice into a folder, along with the settings files it reads, and
 * reads back what the script records. The constructor writes a 512-byte answer.ppt head and the
 * "answers" behaviour. It then writes the script with dir, answer and go set at its top, and makes
 * it runnable. setBehaviour rewrites the behaviour file, which the script reads again at every
 * call. The counting and process methods parse the calls, processes and sleeper files the script
 * appends to, so they reflect only the calls made so far.
 */
#include "tests/support/StandInOffice.h"

#include <fstream>
#include <iterator>
#include <sstream>

namespace deckweld::testsupport {

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Counts whole lines equal to `line`; a missing file reads as empty and gives 0.
int lineCount(const fs::path& path, const std::string& line) {
  std::istringstream lines(readAll(path));
  int count = 0;
  for (std::string text; std::getline(lines, text);) count += text == line;
  return count;
}

// The script reads its settings from the folder it lives in at each call, so
// a test changes what it does between two calls.
constexpr const char* kScript = R"script(
out=''; to=''; previous=''; last=''
for a in "$@"; do
  [ "$previous" = --outdir ] && out="$a"
  [ "$previous" = --convert-to ] && to="${a%%:*}"
  previous="$a"; last="$a"
done
echo $$ >> "$dir/processes"
read behaviour scope < "$dir/behaviour"
hang() {
  echo 'fake office waiting'
  sleep 600 &
  echo $! >> "$dir/processes"
  echo $! > "$dir/sleeper"
  wait
  exit 1
}
fail() { echo 'Error: source file could not be loaded' >&2; exit 1; }
if [ -z "$out" ]; then
  echo start >> "$dir/calls"
  if [ "$scope" = every ]; then
    case "$behaviour" in hangs) hang ;; fails) fail ;; esac
  fi
  echo $$ > "$dir/instance"
  touch "$(dirname "$last")/.~lock.$(basename "$last")#"
  exec sleep 600
fi
echo convert >> "$dir/calls"
if [ -n "$go" ]; then
  while [ ! -e "$go" ]; do sleep 0.05; done
fi
name=$(basename "$last"); target="$out/${name%.*}.$to"
[ "$to" = ppt ] && answer="$dir/answer.ppt"
case "$behaviour" in
  answers) cp "$answer" "$target" ;;
  fails) fail ;;
  garbage) echo 'no slides here' > "$target" ;;
  dies) kill -9 "$(cat "$dir/instance")"; exit 1 ;;
  huge) cp "$answer" "$target"; truncate -s 6G "$target" ;;
  hangs) hang ;;
esac
)script";

// The behaviours as the script reads them, in the order of OfficeBehaviour.
constexpr const char* kBehaviourNames[] = {"answers", "fails", "garbage", "dies", "huge", "hangs"};

}  // namespace

StandInOffice::StandInOffice(const fs::path& folder, const std::string& answer, const fs::path& waitFor)
    : folder_(fs::absolute(folder)) {
  fs::create_directories(folder_);
  // The head of a 97-2003 file: all a conversion into that format is checked for.
  std::ofstream(folder_ / "answer.ppt", std::ios::binary)
      << std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) << std::string(504, '\0');
  // The behaviour file is written before the script, so the script has a behaviour to read from
  // its first call.
  setBehaviour(OfficeBehaviour::Answers);
  std::ofstream(program()) << "#!/bin/sh\n"
                           << "dir='" << folder_.string() << "'\n"
                           << "answer='" << answer << "'\n"
                           << "go='" << waitFor.string() << "'\n"
                           << kScript;
  // owner_all replaces the file's permissions, leaving the owner read, write and execute so the
  // script can be run directly.
  fs::permissions(program(), fs::perms::owner_all);
}

void StandInOffice::setBehaviour(OfficeBehaviour behaviour, bool everyCall) const {
  // The enum value indexes kBehaviourNames; for example, WritesHuge (4) writes "huge conversions".
  // The script's `read behaviour scope` splits this into two words, and only the scope "every"
  // makes the instance's start hang or fail.
  std::ofstream(folder_ / "behaviour")
      << kBehaviourNames[static_cast<int>(behaviour)] << (everyCall ? " every" : " conversions") << "\n";
}

int StandInOffice::starts() const { return lineCount(folder_ / "calls", "start"); }

int StandInOffice::conversions() const { return lineCount(folder_ / "calls", "convert"); }

std::vector<pid_t> StandInOffice::processes() const {
  std::vector<pid_t> pids;
  std::ifstream file(folder_ / "processes");
  // Reads whitespace-separated pids until end of file or the first value that does not parse; a
  // missing file gives an empty list.
  for (pid_t pid = 0; file >> pid;) pids.push_back(pid);
  return pids;
}

pid_t StandInOffice::sleeper() const {
  pid_t pid = 0;
  // Stays 0 when the file is missing. The script overwrites this file, so it holds only the latest
  // sleeper.
  std::ifstream(folder_ / "sleeper") >> pid;
  return pid;
}

}  // namespace deckweld::testsupport
