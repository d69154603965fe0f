// Times the Add All walk (folder walk, file listing and the scan rule into an
// in-memory list) over a generated tree of 10,000 folders and 100,000 files,
// against `find <tree> -type f` over the same tree, and prints both.
//
//   deckweld-scan-benchmark [folder-to-build-in]
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/FileList.h"
#include "platform/Dialogs.h"
#include "platform/MemoryListControl.h"
#include "platform/WindowControls.h"
#include "platform/posix/PosixFileSystem.h"
#include "scan/FileEnumeration.h"

namespace {

using namespace deckweld;
using Clock = std::chrono::steady_clock;

// The tree is 100 top folders, each holding 99 folders of its own, so 100 + 100 * 99 = 10,000
// folders; at ten files each that makes the 100,000 files the two walks are timed over.
constexpr int kTopFolders = 100;
constexpr int kFoldersPerTop = 99;  // 100 + 100 * 99 = 10,000 folders
constexpr int kFilesPerFolder = 10;

// Answers every message box with Ok and counts it, and answers each file or input dialog with an
// empty string, so a walk never waits on a person.
class CountingDialogs : public Dialogs {
 public:
  MessageResult messageBox(const std::string&, MessageButtons, MessageIcon, const std::string&) override {
    ++messages;
    return MessageResult::Ok;
  }
  std::string openFiles(const OpenFilesRequest&) override { return {}; }
  std::string pickFolder(const std::string&, const std::string&) override { return {}; }
  std::string inputBox(const std::string&, const std::string&, const std::string&) override { return {}; }
  int messages = 0;
};

// Pumping events costs only a counter increment, so the timed walk includes no event handling.
class CountingPump : public EventPump {
 public:
  void pumpEvents() override { ++pumps; }
  long pumps = 0;
};

// Creates an empty file with the given permission bits, which the process umask can still narrow.
// Any failure prints the reason and ends the program with status 1, so the timings are only ever
// taken over a complete tree.
void makeFile(const std::string& path, mode_t mode) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) {
    std::perror(path.c_str());
    std::exit(1);
  }
  close(fd);
}

// Ten files per folder: presentations and others, a lock file, a hidden file
// (read-only, and so kept, in every third folder), upper-case extensions.
void fillFolder(const std::string& folder, int seed) {
  struct Name {
    const char* stem;
    const char* extension;
  };
  static const Name kNames[kFilesPerFolder] = {
      {"deck", ".ppt"},   {"talk", ".pptx"},  {"notes", ".txt"}, {"~$deck", ".ppt"}, {".hidden", ".ppt"},
      {"slides", ".pps"}, {"report", ".doc"}, {"photo", ".jpg"}, {"DATA", ".PPT"},   {"archive", ".pptm"}};
  for (int i = 0; i < kFilesPerFolder; ++i) {
    // The folder's seed is put between stem and extension, so names differ from folder to folder.
    // For seed 7 this gives deck7.ppt, ~$deck7.ppt, .hidden7.ppt and DATA7.PPT.
    const std::string name = kNames[i].stem + std::to_string(seed) + kNames[i].extension;
    // Entry 4 is the hidden file. It is made read-only (0444) only when the seed is a multiple of
    // 3; for example, .hidden3.ppt is read-only and .hidden4.ppt is 0644.
    makeFile(folder + "/" + name, (i == 4 && seed % 3 == 0) ? 0444 : 0644);
  }
}

// mkdtemp replaces the XXXXXX with a unique suffix and creates the root. Seeds then run from 0 to
// 9,999 in creation order: top0 takes seed 0 and its folders take 1 to 99, then top1 takes 100.
std::string buildTree(const std::string& parent) {
  std::string root = parent + "/deckweld-scan-XXXXXX";
  if (!mkdtemp(root.data())) {
    std::perror("mkdtemp");
    std::exit(1);
  }
  int seed = 0;
  for (int top = 0; top < kTopFolders; ++top) {
    const std::string topFolder = root + "/top" + std::to_string(top);
    mkdir(topFolder.c_str(), 0755);
    fillFolder(topFolder, seed++);
    for (int sub = 0; sub < kFoldersPerTop; ++sub) {
      const std::string folder = topFolder + "/folder" + std::to_string(sub);
      mkdir(folder.c_str(), 0755);
      fillFolder(folder, seed++);
    }
  }
  return root;
}

// folders is how many folders the walk produced, and entries is how many names the list holds at
// the end.
struct WalkResult {
  double seconds;
  std::size_t folders;
  int entries;
};

// Each call builds a fresh file system, dialogs, pump and list, so rounds share no list contents.
// Only the walk and the listing fall inside the timed span.
WalkResult timeWalk(const std::string& root, const std::string& pattern) {
  PosixFileSystem files;
  CountingDialogs dialogs;
  CountingPump pump;
  MemoryListControl list;
  const auto start = Clock::now();
  // The vector starts with just the root, in the trailing-slash form. After the walk the loop
  // reads it as the full set of folders to list, and its size is reported.
  std::vector<std::string> folders{root + "/"};
  GetSubDirectories2016(files, pump, dialogs, folders, true);
  for (const auto& entry : folders) {
    // Each entry ends in one separator, which is dropped here. The file listing and AddScannedFile
    // are given the folder without it.
    const std::string bare = entry.substr(0, entry.size() - 1);
    for (const auto& name : GetFileList(files, bare, pattern)) AddScannedFile(files, list, bare, name);
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return {seconds, folders.size(), list.count()};
}

double timeFind(const std::string& root) {
  // Output goes to /dev/null, so find's terminal printing is not counted against it. The root is
  // quoted so that a parent folder with spaces still works.
  const std::string command = "find '" + root + "' -type f > /dev/null";
  const auto start = Clock::now();
  if (std::system(command.c_str()) != 0) {
    std::fprintf(stderr, "find failed\n");
    std::exit(1);
  }
  return std::chrono::duration<double>(Clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  // With no argument the tree is built in the system temporary folder.
  const std::string parent = argc > 1 ? argv[1] : std::filesystem::temp_directory_path().string();
  std::printf("Building %d folders with %d files each in %s ...\n", kTopFolders * (kFoldersPerTop + 1),
              kFilesPerFolder, parent.c_str());
  const auto buildStart = Clock::now();
  const std::string root = buildTree(parent);
  std::printf("  built in %.2f s\n", std::chrono::duration<double>(Clock::now() - buildStart).count());

  // This first find is untimed and serves only to warm the directory cache.
  timeFind(root);  // warm the directory cache for both contenders
  // Each round times find, then a walk with "*.*", then one with "*.ppt", and keeps each one's
  // minimum. The 1e9 starting values make the first round's figures replace them.
  constexpr int kRounds = 5;
  double bestFind = 1e9;
  WalkResult bestAll{1e9, 0, 0};
  WalkResult bestPpt{1e9, 0, 0};
  for (int round = 0; round < kRounds; ++round) {
    bestFind = std::min(bestFind, timeFind(root));
    const WalkResult all = timeWalk(root, "*.*");
    if (all.seconds < bestAll.seconds) bestAll = all;
    const WalkResult ppt = timeWalk(root, "*.ppt");
    if (ppt.seconds < bestPpt.seconds) bestPpt = ppt;
  }

  std::printf("Best of %d rounds:\n", kRounds);
  std::printf("  find -type f                 %8.3f s\n", bestFind);
  // The ratio is walk time divided by the best find time. For example, 0.30 s against 0.20 s
  // prints 1.50 x find.
  std::printf("  Add All \"*\" (walk + list)    %8.3f s  %zu folders, %d entries  ratio %.2f x find\n",
              bestAll.seconds, bestAll.folders, bestAll.entries, bestAll.seconds / bestFind);
  std::printf("  Add All \"ppt\" (walk + list)  %8.3f s  %zu folders, %d entries  ratio %.2f x find\n",
              bestPpt.seconds, bestPpt.folders, bestPpt.entries, bestPpt.seconds / bestFind);

  // The error_code form keeps a failed delete from throwing, and the program still returns 0.
  std::error_code ignored;
  std::filesystem::remove_all(root, ignored);
  return 0;
}
