// A fresh private folder under the system's temporary folder for one test (or
// one benchmark run), removed with everything in it when it goes out of scope,
// read-only and unreadable parts included.
#pragma once

#include <filesystem>
#include <string>

namespace deckweld::testsupport {

class TempFolder {
 public:
  // The folder's name starts with `prefix`. Throws std::runtime_error when it
  // cannot be made.
  explicit TempFolder(const std::string& prefix = "deckweld-test");
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The folder as a string, without a trailing "/".
  const std::string& root() const { return root_; }
  // root() + "/" + relative
  std::string file(const std::string& relative) const { return root_ + "/" + relative; }

 private:
  std::filesystem::path path_;
  std::string root_;
};

// The whole content of a file, bytes as they are; empty when it cannot be read.
std::string readAll(const std::filesystem::path& path);

}  // namespace deckweld::testsupport
