// A converter's private folder in the temporary folder: LibreOffice's profile,
// the work folder of each conversion and the packages handed out. It holds a
// lock file, locked while the folder is in use. A program killed before it
// could remove its folder leaves it unlocked, and removeLeftFolders() of a
// later run removes it. Each converter has one folder of its own.
//
// Calls are made under the owner's lock, but abandon(), which may come from
// any thread at any time, even while a conversion waits for LibreOffice.
#pragma once

#include <mutex>
#include <string>

namespace deckweld::engine {

class PrivateFolder {
 public:
  PrivateFolder() = default;
  // Removes the folder.
  ~PrivateFolder();
  PrivateFolder(const PrivateFolder&) = delete;
  PrivateFolder& operator=(const PrivateFolder&) = delete;

  // Removes the private folders of this user that runs ended without
  // removing: the ones whose lock file is not locked (their program is gone).
  static void removeLeftFolders();

  // The folder; empty until made.
  const std::string& path() const { return root_; }
  // Makes the folder (and its "packages" folder) unless it is there. Fails
  // once abandoned.
  void ensure();
  // Removes the folder; ensure() makes a new one.
  void remove();
  // A new folder for one conversion, with "in" and "out" folders inside.
  std::string newWorkFolder();
  // The path of a new package handed out (not made).
  std::string newPackagePath();
  // Removes everything but LibreOffice's own: the packages handed out and the
  // work folders.
  void clearWork();
  // Removes the folder at once; none is made again.
  void abandon() noexcept;

 private:
  std::string root_;
  int counter_ = 0;
  // The folder as abandon() reads it: never behind the owner's lock, which a
  // conversion holds while it waits for LibreOffice.
  std::mutex liveMutex_;
  std::string liveRoot_;
  bool abandoned_ = false;
  int lockFd_ = -1;  // the lock file, locked while the folder is in use
};

}  // namespace deckweld::engine
