// The output of an earlier join, kept safe while a new join runs. Rather than
// being deleted before anything is joined, an old joined.ppt is moved to a
// hidden name beside it (kSetAsideFileName) and removed only once the join has
// written a new output; when the join ends without one, it is put back. An
// entry that names the output is read from the set-aside copy, so a join
// never appends its own half-made output to itself.
#pragma once

#include <optional>
#include <string>

#include "platform/FileSystem.h"

namespace deckweld {

// Beside joined.ppt. Chosen apart from the temporary names of saves
// (".joined.ppt.XXXXXX"), which a join may clear away as leftovers.
inline constexpr const char* kSetAsideFileName = ".previous.joined.ppt";

class OutputSetAside {
 public:
  OutputSetAside(FileSystem& files, std::string outputPath);

  // Moves what is at the output path aside (a folder stays where it is). A
  // set-aside copy left by a join that was interrupted before it wrote an
  // output is taken over as this join's. Fails silently: what cannot be moved
  // stays in place, and the end of the join finds it was not written anew.
  void setAside();

  // The path the join must read for the list entry source: the set-aside copy
  // when source names the output file (the same file, or the same cleaned
  // path), source itself otherwise.
  std::string sourceFor(const std::string& source) const;

  // True when path is the place of the output file or of its set-aside copy
  // once folders are resolved.
  bool belongsToOutput(const std::string& path) const;

  // True when the output path holds a regular file that was not there when
  // the join began, i.e. one this join wrote.
  bool outputWritten() const;

  // After a join that wrote an output: the set-aside copy is removed.
  void discard();
  // After a join that wrote none: the set-aside copy goes back to the output
  // path, unless something else has taken that name meanwhile.
  void putBack();

  const std::string& setAsidePath() const { return setAsidePath_; }

 private:
  std::string canonicalFile(const std::string& path) const;
  bool namesOutput(const std::string& path, int linksLeft = 8) const;

  FileSystem& files_;
  std::string outputPath_;
  std::string setAsidePath_;
  std::string canonicalOutput_;
  std::string canonicalSetAside_;
  std::optional<FileIdentity> original_;     // the old output's file, links followed
  std::optional<FileIdentity> leftInPlace_;  // what stayed at the output path
  bool holding_ = false;                     // the set-aside copy is this join's
};

}  // namespace deckweld
