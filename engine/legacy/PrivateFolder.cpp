#include "engine/legacy/PrivateFolder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "engine/legacy/ConversionFailure.h"

namespace deckweld::engine {

namespace fs = std::filesystem;

namespace {

// The private folders' names, and the lock file in each.
constexpr char kFolderPrefix[] = "deckweld-legacy-";
constexpr char kLockName[] = "run.lock";

fs::path temporaryBase() {
  std::error_code ec;
  fs::path base = fs::temp_directory_path(ec);
  return ec ? fs::path("/tmp") : base;
}

// Whether a folder is a private folder of this user: a real folder, not a
// link to one.
bool isOwnFolder(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid();
}

}  // namespace

PrivateFolder::~PrivateFolder() { remove(); }

// A folder without a lock file is being made, or is not ours to judge, and
// stays.
void PrivateFolder::removeLeftFolders() {
  std::error_code ec;
  fs::directory_iterator entries(temporaryBase(), ec);
  if (ec) return;
  for (; entries != fs::directory_iterator(); entries.increment(ec)) {
    const std::string name = entries->path().filename().string();
    if (name.rfind(kFolderPrefix, 0) != 0) continue;
    const std::string folder = entries->path().string();
    if (!isOwnFolder(folder)) continue;
    const int fd = open((folder + "/" + kLockName).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) continue;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
      std::error_code removeError;
      fs::remove_all(folder, removeError);
    }
    close(fd);
  }
}

void PrivateFolder::ensure() {
  if (!root_.empty() && fs::is_directory(root_)) return;
  remove();
  const fs::path base = temporaryBase();
  std::string pattern = (base / (std::string(kFolderPrefix) + "XXXXXX")).string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  // Made and registered for abandon() in one step: a program ending between
  // the two would leave the folder behind.
  std::lock_guard liveLock(liveMutex_);
  if (abandoned_) failConversion("LibreOffice is not started again: the program is ending.");
  if (!mkdtemp(name.data())) {
    failConversion("Cannot make a private folder for LibreOffice in " + quotedPath(base.string()) + ": " +
                   std::strerror(errno) + ".");
  }
  const std::string folder = name.data();
  // The lock file appears under its name already locked, so no other program
  // ever finds it unlocked while this one lives.
  const std::string unlocked = folder + "/" + kLockName + ".new";
  const int fd = open(unlocked.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0 || flock(fd, LOCK_EX | LOCK_NB) != 0 ||
      std::rename(unlocked.c_str(), (folder + "/" + kLockName).c_str()) != 0) {
    const int err = errno;
    if (fd >= 0) close(fd);
    std::error_code ec;
    fs::remove_all(folder, ec);
    failConversion("Cannot make a private folder for LibreOffice in " + quotedPath(base.string()) + ": " +
                   std::strerror(err) + ".");
  }
  root_ = folder;
  liveRoot_ = folder;
  lockFd_ = fd;
  std::error_code ec;
  fs::create_directory(fs::path(root_) / "packages", ec);
}

void PrivateFolder::remove() {
  std::lock_guard liveLock(liveMutex_);
  if (!root_.empty()) {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  // Unlocked only once removed: a folder still there is never taken for a
  // dead run's.
  if (lockFd_ >= 0) close(lockFd_);
  lockFd_ = -1;
  root_.clear();
  liveRoot_.clear();
}

// Every folder below the private folder is made only inside one that exists:
// a private folder removed by abandon() is never made anew.
std::string PrivateFolder::newWorkFolder() {
  const std::string folder = root_ + "/work-" + std::to_string(++counter_);
  std::error_code ec;
  for (const std::string& path : {folder, folder + "/in", folder + "/out"}) {
    if (!ec) fs::create_directory(path, ec);
  }
  if (ec) failConversion("Cannot make a private folder " + quotedPath(folder) + ": " + ec.message() + ".");
  return folder;
}

std::string PrivateFolder::newPackagePath() {
  return root_ + "/packages/" + std::to_string(++counter_) + ".pptx";
}

void PrivateFolder::clearWork() {
  if (root_.empty()) return;
  std::error_code ec;
  std::vector<fs::path> work;
  for (fs::directory_iterator entries(root_, ec); !ec && entries != fs::directory_iterator();
       entries.increment(ec)) {
    const std::string name = entries->path().filename().string();
    if (name == "packages" || name.rfind("work-", 0) == 0) work.push_back(entries->path());
  }
  for (const auto& path : work) fs::remove_all(path, ec);
  fs::create_directory(fs::path(root_) / "packages", ec);
}

void PrivateFolder::abandon() noexcept {
  // The conversion under way goes on in another thread until the program
  // ends, and finds the folder gone.
  std::lock_guard liveLock(liveMutex_);
  abandoned_ = true;
  if (liveRoot_.empty()) return;
  // Renamed first: whatever that conversion makes by path from now on fails.
  std::string folder = liveRoot_;
  const std::string ended = liveRoot_ + "-ended";
  if (std::rename(liveRoot_.c_str(), ended.c_str()) == 0) folder = ended;
  // What was being made as the folder was removed is removed by a further pass.
  for (int pass = 0; pass < 5; ++pass) {
    std::error_code ec;
    fs::remove_all(folder, ec);
    if (!fs::exists(folder, ec)) break;
  }
}

}  // namespace deckweld::engine
