// Join throughput, memory and the floor, measured side by side in one run.
//
// For each workload, deckweld-join joins the decks into an Open XML joined.ppt
// (LibreOffice kept off the PATH) several times; the table shows the median
// wall time, slides per second, peak resident memory and output size, and the
// floor: the time to copy every input once with plain reads and writes and to
// write the output once, flushed to the disk with its folder. A join whose
// cost follows its bytes stays within a small factor of it however its bytes
// are spread over files (W4 and W5 carry the same pictures in 10 and 40 decks).
//
// Then decks of many tiny slides, each appended to a small deck: the time per
// slide must not grow with the slide count.
//
// The decks are made in a child process: a process started from the benchmark
// inherits the benchmark's peak memory as the start of its own, so the
// benchmark itself must never grow (the memory case's deck alone is 300 MB).
//
// Then, with LibreOffice on the PATH, W1 joined with --ppt97 (Open XML, one
// conversion of joined.ppt at the end) beside the anchor: one
// "soffice --convert-to ppt" call converting the same decks, the conversion
// work alone.
//
// Usage: deckweld-join-bench [--runs N] [--heavy-mb N] [--keep DIR]
//                            [--workloads W1,W2,...] [--tiny 1000,10000,30000]
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Workloads.h"

extern char** environ;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

struct RunResult {
  double seconds = 0;
  long peakKilobytes = 0;
  int status = -1;
};

// Runs a program with arguments and an environment; measures its wall time and
// peak resident memory.
RunResult runProgram(const std::vector<std::string>& arguments, const std::vector<std::string>& environment) {
  std::vector<char*> argv;
  for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const auto& e : environment) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  RunResult result;
  const auto start = Clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return result;
  }
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  result.peakKilobytes = usage.ru_maxrss;
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  posix_spawn_file_actions_destroy(&actions);
  return result;
}

// Runs `make` in a child process and hands back the paths it returns.
std::vector<std::string> madeApart(const std::function<std::vector<std::string>()>& make) {
  int channel[2];
  if (pipe(channel) != 0) std::abort();
  std::fflush(nullptr);
  const pid_t child = fork();
  if (child < 0) std::abort();
  if (child == 0) {
    close(channel[0]);
    std::string lines;
    for (const auto& path : make()) lines += path + "\n";
    std::size_t written = 0;
    while (written < lines.size()) {
      const ssize_t n = write(channel[1], lines.data() + written, lines.size() - written);
      if (n <= 0) _exit(1);
      written += static_cast<std::size_t>(n);
    }
    _exit(0);
  }
  close(channel[1]);
  std::string lines;
  char buffer[4096];
  for (ssize_t n = read(channel[0], buffer, sizeof buffer); n > 0;
       n = read(channel[0], buffer, sizeof buffer)) {
    lines.append(buffer, static_cast<std::size_t>(n));
  }
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "making the decks failed\n");
    std::exit(1);
  }
  std::vector<std::string> paths;
  for (std::size_t start = 0, end; (end = lines.find('\n', start)) != std::string::npos; start = end + 1) {
    paths.push_back(lines.substr(start, end - start));
  }
  return paths;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Time to copy each file to a fresh name with plain reads and writes; with
// `flushed`, each copy is also flushed to the disk with its folder, as every
// save of the join is.
double copySeconds(const std::vector<std::string>& files, const fs::path& scratch, bool flushed) {
  std::vector<char> buffer(1 << 20);
  const auto start = Clock::now();
  for (const auto& file : files) {
    std::FILE* in = std::fopen(file.c_str(), "rb");
    std::FILE* out = std::fopen((scratch / "copy.ppt").c_str(), "wb");
    if (!in || !out) std::abort();
    std::size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), in)) > 0) std::fwrite(buffer.data(), 1, n, out);
    std::fclose(in);
    if (flushed) {
      std::fflush(out);
      fsync(fileno(out));
    }
    std::fclose(out);
    if (flushed) {
      const int folder = open(scratch.c_str(), O_RDONLY | O_DIRECTORY);
      if (folder >= 0) {
        fsync(folder);
        close(folder);
      }
    }
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The floor of a join: every input copied once, and the output written once
// and flushed to the disk with its folder.
double floorSeconds(const std::vector<std::string>& inputs, const std::string& output,
                    const fs::path& scratch) {
  return copySeconds(inputs, scratch, false) + copySeconds({output}, scratch, true);
}

std::vector<int> numbersIn(const std::string& list) {
  std::vector<int> numbers;
  std::stringstream stream(list);
  for (std::string item; std::getline(stream, item, ',');) {
    if (!item.empty()) numbers.push_back(std::atoi(item.c_str()));
  }
  return numbers;
}

std::string program(const char* argv0, const char* name) {
  return (fs::absolute(fs::path(argv0)).parent_path() / name).string();
}

struct Row {
  std::string name;
  int slides = 0;
  double megabytesIn = 0;
  double medianSeconds = 0;
  long peakKilobytes = 0;
  std::uintmax_t outputBytes = 0;
  double floorSeconds = 0;
};

void printTable(const std::vector<Row>& rows) {
  std::printf("\n%-10s %7s %8s %10s %10s %10s %10s %10s %8s\n", "workload", "slides", "input", "median",
              "slides/s", "peak RSS", "output", "floor", "x floor");
  for (const auto& r : rows) {
    std::printf("%-10s %7d %6.1fMB %9.3fs %10.0f %8.1fMB %8.1fMB %9.3fs %8.2f\n", r.name.c_str(), r.slides,
                r.megabytesIn, r.medianSeconds, r.slides / r.medianSeconds, r.peakKilobytes / 1024.0,
                static_cast<double>(r.outputBytes) / (1 << 20), r.floorSeconds,
                r.floorSeconds > 0 ? r.medianSeconds / r.floorSeconds : 0.0);
  }
}

// The figures the join is held to, each beside its bound.
void printBounds(const std::vector<Row>& rows) {
  std::map<std::string, const Row*> byName;
  for (const auto& r : rows) byName[r.name] = &r;
  auto row = [&](const std::string& name) -> const Row* {
    const auto found = byName.find(name);
    return found == byName.end() ? nullptr : found->second;
  };
  std::printf("\n%-34s %10s %10s\n", "bound", "measured", "at most");
  const std::vector<std::pair<std::string, double>> before = {{"W1", 0.094}, {"W2", 0.42}, {"W3", 0.24}};
  for (const auto& [name, seconds] : before) {
    if (const Row* r = row(name))
      std::printf("%-34s %9.3fs %9.3fs\n", (name + " time").c_str(), r->medianSeconds, seconds);
  }
  for (const char* name : {"W4", "W5"}) {
    if (const Row* r = row(name)) {
      std::printf("%-34s %10.2f %10.2f\n", (std::string(name) + " / floor").c_str(),
                  r->medianSeconds / r->floorSeconds, 2.0);
    }
  }
  if (row("W4") && row("W5")) {
    std::printf("%-34s %10.2f %10.2f\n", "W5 / W4", row("W5")->medianSeconds / row("W4")->medianSeconds, 1.3);
  }
  if (row("tiny1000") && row("tiny10000")) {
    std::printf("%-34s %10.2f %10.2f\n", "t(10k tiny) / t(1k tiny)",
                row("tiny10000")->medianSeconds / row("tiny1000")->medianSeconds, 12.0);
  }
  if (const Row* r = row("tiny30000")) {
    std::printf("%-34s %8.1fMB %8.1fMB\n", "peak RSS, 30k tiny", r->peakKilobytes / 1024.0, 300.0);
  }
  long peak = 0;
  for (const char* name : {"W1", "W2", "W3", "W4", "W5"}) {
    if (const Row* r = row(name)) peak = std::max(peak, r->peakKilobytes);
  }
  if (peak > 0) std::printf("%-34s %8.1fMB %8.1fMB\n", "peak RSS, W1-W5", peak / 1024.0, 50.0);
  for (const auto& [name, label] : {std::pair{"large1st", "peak RSS, 8 x 16 MB slides first"},
                                    std::pair{"large2nd", "peak RSS, 8 x 16 MB slides second"}}) {
    if (const Row* r = row(name))
      std::printf("%-34s %8.1fMB %8.1fMB\n", label, r->peakKilobytes / 1024.0, 300.0);
  }
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  int heavyMegabytes = 300;
  std::string keep;
  std::string only;
  std::vector<int> tinyCounts = {1000, 10000, 30000};
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--runs" && i + 1 < argc)
      runs = std::max(1, std::atoi(argv[++i]));
    else if (a == "--heavy-mb" && i + 1 < argc)
      heavyMegabytes = std::atoi(argv[++i]);
    else if (a == "--keep" && i + 1 < argc)
      keep = argv[++i];
    else if (a == "--workloads" && i + 1 < argc)
      only = std::string(",") + argv[++i] + ",";
    else if (a == "--tiny" && i + 1 < argc)
      tinyCounts = numbersIn(argv[++i]);
    else {
      std::fprintf(stderr,
                   "usage: %s [--runs N] [--heavy-mb N] [--keep DIR] [--workloads W1,W2,...] "
                   "[--tiny N,N,...]\n",
                   argv[0]);
      return 2;
    }
  }
  const std::string join = program(argv[0], "deckweld-join");
  if (!fs::exists(join)) {
    std::fprintf(stderr, "deckweld-join not found beside the benchmark (%s)\n", join.c_str());
    return 1;
  }
  const fs::path root = keep.empty()
                            ? fs::temp_directory_path() / ("deckweld-bench-" + std::to_string(getpid()))
                            : fs::path(keep);
  fs::create_directories(root);
  // An empty PATH keeps LibreOffice out of the way: joined.ppt is written in
  // the Open XML format.
  const fs::path emptyBin = root / "no-libreoffice";
  fs::create_directories(emptyBin);
  const std::vector<std::string> environment = {"PATH=" + emptyBin.string(), "HOME=" + root.string()};

  std::vector<Row> rows;
  std::vector<std::string> w1Decks;
  auto measure = [&](const std::string& name, const std::vector<std::string>& decks, int slides, int runsOf) {
    const fs::path out = root / (name + "-out");
    fs::create_directories(out);
    Row row;
    row.name = name;
    row.slides = slides;
    for (const auto& d : decks) row.megabytesIn += static_cast<double>(fs::file_size(d)) / (1 << 20);

    std::vector<double> times;
    std::vector<std::string> arguments = {join, "--out", out.string()};
    arguments.insert(arguments.end(), decks.begin(), decks.end());
    for (int r = 0; r < runsOf; ++r) {
      const RunResult result = runProgram(arguments, environment);
      if (result.status != 0) {
        std::fprintf(stderr, "%s: the join failed (status %d)\n", name.c_str(), result.status);
        std::exit(1);
      }
      times.push_back(result.seconds);
      row.peakKilobytes = std::max(row.peakKilobytes, result.peakKilobytes);
    }
    row.medianSeconds = median(times);
    row.outputBytes = fs::file_size(out / "joined.ppt");
    std::vector<double> floors;
    for (int r = 0; r < runsOf; ++r)
      floors.push_back(floorSeconds(decks, (out / "joined.ppt").string(), root));
    row.floorSeconds = median(floors);
    rows.push_back(row);
    std::fprintf(stderr, "%s measured\n", name.c_str());
  };

  for (const auto& workload : deckweld::bench::standardWorkloads()) {
    const fs::path folder = root / workload.name;
    if (!only.empty() && only.find("," + workload.name + ",") == std::string::npos) continue;
    fs::create_directories(folder);
    const auto decks = madeApart([&] { return deckweld::bench::writeWorkload(workload, folder.string()); });
    measure(workload.name, decks, workload.decks * workload.slidesPerDeck, runs);
    if (workload.name == "W1") w1Decks = decks;
    // Room on the disk for the next workload.
    if (keep.empty() && workload.name != "W1") {
      fs::remove_all(folder);
      fs::remove_all(root / (workload.name + "-out"));
    }
  }
  // Slide-count scaling: one run each (the largest takes long where the cost
  // per slide grows).
  for (const int count : tinyCounts) {
    const std::string name = "tiny" + std::to_string(count);
    const fs::path folder = root / name;
    fs::create_directories(folder);
    const auto decks = madeApart([&] {
      return std::vector<std::string>{
          deckweld::bench::writeWorkload({"small", 1, 3, 1, 64}, folder.string()).front(),
          deckweld::bench::writeTinySlidesDeck(folder.string(), count)};
    });
    measure(name, decks, count + 3, 1);
    if (keep.empty()) {
      fs::remove_all(folder);
      fs::remove_all(root / (name + "-out"));
    }
  }
  if (heavyMegabytes > 0) {
    const fs::path folder = root / "memory";
    fs::create_directories(folder);
    const auto decks = madeApart([&] {
      return std::vector<std::string>{
          deckweld::bench::writeHeavyDeck(folder.string(), heavyMegabytes),
          deckweld::bench::writeWorkload({"small", 1, 3, 1, 64}, folder.string()).front()};
    });
    measure("memory", decks, heavyMegabytes / 10 + 3, runs);
    // The same deck of large slides first and second: what a join holds
    // follows what it copies, not where the deck stands.
    const auto large = madeApart([&] { return deckweld::bench::writeLargeSlidesDecks(folder.string()); });
    measure("large1st", large, 10, 1);
    measure("large2nd", {large[1], large[0]}, 10, 1);
  }
  printTable(rows);
  printBounds(rows);

  // W1 with --ppt97 beside LibreOffice converting the same decks itself.
  const char* systemPath = std::getenv("PATH");
  std::string soffice;
  for (std::size_t start = 0; systemPath != nullptr;) {
    const std::string text = systemPath;
    const std::size_t end = std::min(text.find(':', start), text.size());
    const fs::path candidate = fs::path(text.substr(start, end - start)) / "soffice";
    if (access(candidate.c_str(), X_OK) == 0) {
      soffice = candidate.string();
      break;
    }
    if (end >= text.size()) break;
    start = end + 1;
  }
  if (soffice.empty()) {
    std::printf("\nW1 --ppt97: LibreOffice (soffice) is not on the PATH; not measured\n");
  } else if (!w1Decks.empty()) {
    const std::vector<std::string> officeEnvironment = {
        "PATH=" + fs::path(soffice).parent_path().string() + ":/usr/bin:/bin", "HOME=" + root.string()};
    const int officeRuns = std::min(runs, 3);
    const fs::path out = root / "W1-ppt97-out";
    fs::create_directories(out);
    std::vector<std::string> arguments = {join, "--ppt97", "--out", out.string()};
    arguments.insert(arguments.end(), w1Decks.begin(), w1Decks.end());
    std::vector<double> joins;
    std::vector<double> anchors;
    for (int r = 0; r < officeRuns; ++r) {
      const RunResult result = runProgram(arguments, officeEnvironment);
      if (result.status != 0) {
        std::fprintf(stderr, "W1 --ppt97: the join failed (status %d)\n", result.status);
        std::exit(1);
      }
      joins.push_back(result.seconds);
      // The anchor, with a fresh profile of its own as the join's LibreOffice has.
      const fs::path anchorOut = root / ("anchor-out-" + std::to_string(r));
      const fs::path profile = root / ("anchor-profile-" + std::to_string(r));
      std::vector<std::string> anchor = {soffice,        "-env:UserInstallation=file://" + profile.string(),
                                         "--headless",   "--invisible",
                                         "--nologo",     "--norestore",
                                         "--convert-to", "ppt",
                                         "--outdir",     anchorOut.string()};
      anchor.insert(anchor.end(), w1Decks.begin(), w1Decks.end());
      const RunResult converted = runProgram(anchor, officeEnvironment);
      if (converted.status != 0) {
        std::fprintf(stderr, "the anchor conversion failed (status %d)\n", converted.status);
        std::exit(1);
      }
      anchors.push_back(converted.seconds);
    }
    const double joinSeconds = median(joins);
    const double anchorSeconds = median(anchors);
    std::printf("\n%-28s %9.3fs\n%-28s %9.3fs\n%-28s %9.2fx\n", "W1 --ppt97 (median)", joinSeconds,
                "anchor: soffice --convert-to", anchorSeconds, "W1 --ppt97 / anchor",
                joinSeconds / anchorSeconds);
  }

  if (keep.empty()) fs::remove_all(root);
  return 0;
}
