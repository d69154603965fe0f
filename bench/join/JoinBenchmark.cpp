// Join throughput, memory and the floor, measured side by side in one run.
//
// For each workload, deckweld-join joins the decks into an Open XML joined.ppt
// (LibreOffice kept off the PATH) several times; the table shows the median
// wall time, slides per second, peak resident memory and output size, and the
// floor: the time to write, by plain copying, the bytes of every save the join
// makes (the output is saved once per input file, growing each time), and the
// same copies each flushed to the disk with its folder as the join's saves are.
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
  double flushedFloorSeconds = 0;
};

void printTable(const std::vector<Row>& rows) {
  std::printf("\n%-8s %7s %8s %10s %10s %10s %10s %10s %8s %10s %8s\n", "workload", "slides", "input",
              "median", "slides/s", "peak RSS", "output", "floor", "x floor", "flushed", "x flushed");
  for (const auto& r : rows) {
    std::printf("%-8s %7d %6.1fMB %9.3fs %10.0f %8.1fMB %8.1fMB %9.3fs %8.1f %9.3fs %8.1f\n", r.name.c_str(),
                r.slides, r.megabytesIn, r.medianSeconds, r.slides / r.medianSeconds,
                r.peakKilobytes / 1024.0, static_cast<double>(r.outputBytes) / (1 << 20), r.floorSeconds,
                r.floorSeconds > 0 ? r.medianSeconds / r.floorSeconds : 0.0, r.flushedFloorSeconds,
                r.flushedFloorSeconds > 0 ? r.medianSeconds / r.flushedFloorSeconds : 0.0);
  }
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 5;
  int heavyMegabytes = 300;
  std::string keep;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--runs" && i + 1 < argc)
      runs = std::max(1, std::atoi(argv[++i]));
    else if (a == "--heavy-mb" && i + 1 < argc)
      heavyMegabytes = std::atoi(argv[++i]);
    else if (a == "--keep" && i + 1 < argc)
      keep = argv[++i];
    else {
      std::fprintf(stderr, "usage: %s [--runs N] [--heavy-mb N] [--keep DIR]\n", argv[0]);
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
  auto measure = [&](const std::string& name, const std::vector<std::string>& decks, int slides) {
    const fs::path out = root / (name + "-out");
    fs::create_directories(out);
    Row row;
    row.name = name;
    row.slides = slides;
    for (const auto& d : decks) row.megabytesIn += static_cast<double>(fs::file_size(d)) / (1 << 20);

    // The saves the join makes: the output after each input file.
    std::vector<std::string> saves;
    const fs::path prefixes = root / (name + "-saves");
    fs::create_directories(prefixes);
    for (std::size_t i = 1; i <= decks.size(); ++i) {
      std::vector<std::string> arguments = {join, "--out", out.string()};
      arguments.insert(arguments.end(), decks.begin(), decks.begin() + static_cast<long>(i));
      if (runProgram(arguments, environment).status != 0) {
        std::fprintf(stderr, "%s: the join of the first %zu files failed\n", name.c_str(), i);
        std::exit(1);
      }
      const fs::path save = prefixes / ("save" + std::to_string(i) + ".ppt");
      fs::copy_file(out / "joined.ppt", save, fs::copy_options::overwrite_existing);
      saves.push_back(save.string());
    }
    std::vector<double> floors;
    std::vector<double> flushedFloors;
    for (int r = 0; r < runs; ++r) {
      floors.push_back(copySeconds(saves, root, false));
      flushedFloors.push_back(copySeconds(saves, root, true));
    }
    row.floorSeconds = median(floors);
    row.flushedFloorSeconds = median(flushedFloors);

    std::vector<double> times;
    std::vector<std::string> arguments = {join, "--out", out.string()};
    arguments.insert(arguments.end(), decks.begin(), decks.end());
    for (int r = 0; r < runs; ++r) {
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
    rows.push_back(row);
    std::fprintf(stderr, "%s measured\n", name.c_str());
  };

  for (const auto& workload : deckweld::bench::standardWorkloads()) {
    const fs::path folder = root / workload.name;
    fs::create_directories(folder);
    const auto decks = madeApart([&] { return deckweld::bench::writeWorkload(workload, folder.string()); });
    measure(workload.name, decks, workload.decks * workload.slidesPerDeck);
    if (workload.name == "W1") w1Decks = decks;
  }
  if (heavyMegabytes > 0) {
    const fs::path folder = root / "memory";
    fs::create_directories(folder);
    const auto decks = madeApart([&] {
      return std::vector<std::string>{
          deckweld::bench::writeHeavyDeck(folder.string(), heavyMegabytes),
          deckweld::bench::writeWorkload({"small", 1, 3, 1, 64}, folder.string()).front()};
    });
    measure("memory", decks, heavyMegabytes / 10 + 3);
  }
  printTable(rows);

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
