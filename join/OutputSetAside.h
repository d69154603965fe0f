// The output of an earlier join, kept safe while a new join runs. Rather than
// being deleted before anything is joined, an old joined.ppt is moved to a
// hidden name of its own beside it and removed only once the join has written
// a new output; when the join ends without one, it is put back. An entry that
// names the output is read from the set-aside copy, so a join never appends
// its own half-made output to itself.
//
// Every name in the folder may be the user's, so the copy's name is made
// fresh for each join (kSetAsidePrefix and random letters) and taken only
// when nothing has it: no file of the user is ever moved, replaced or
// removed. Which names are this program's copies is kept in the record of
// the folder's lock (OutputFolderLock), written before the move; a copy left
// by a join that was interrupted is found there by the next join.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "join/OutputFolderLock.h"
#include "platform/FileSystem.h"

namespace deckweld {

// The start of a set-aside copy's name beside joined.ppt. Apart from the
// temporary names of saves (".joined.ppt.saving-...") and of conversions
// (".joined.ppt.deckweld-..."), which a join may clear away as leftovers.
// An output of another name has its copies under that name (".NAME.previous-").
inline constexpr const char* kSetAsidePrefix = ".joined.ppt.previous-";
std::string setAsidePrefixOf(const std::string& outputName);

class OutputSetAside {
 public:
  // lock: the folder's lock this join holds, for the record of its copies;
  // without one, a copy left by an interrupted join is not known.
  OutputSetAside(FileSystem& files, std::string outputPath, OutputFolderLock* lock = nullptr);
  ~OutputSetAside();
  OutputSetAside(const OutputSetAside&) = delete;
  OutputSetAside& operator=(const OutputSetAside&) = delete;

  // Moves what is at the output path aside (a folder stays where it is). A
  // set-aside copy left by a join that was interrupted before it wrote an
  // output is taken over as this join's. The entries of the list are first
  // resolved to their files, so that each is read as the file it named before
  // anything moved. Fails silently: what cannot be moved stays in place, and
  // the end of the join finds it was not written anew.
  void setAside(const std::vector<std::string>& entries = {});

  // The path the join must read for the list entry source: the set-aside copy
  // when source named the output file (the same file, or the same cleaned
  // path), source itself otherwise.
  std::string sourceFor(const std::string& source) const;

  // True when path is the place of the output file, of the folder's lock file
  // or of a set-aside copy, once folders are resolved: files a folder added to
  // the list never brings in.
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
  std::string inFolder(const std::string& name) const { return folder_ + name; }
  std::string freshName() const;
  bool isCopyName(const std::string& name) const;
  void takeOverLeftCopies();
  void moveAside(const FileIdentity& present);
  void recordCopies();
  bool removeCopy(const RecordedCopy& copy);
  void removeStaleCopies();
  // Should the program end at once: the end of a join, as far as the files
  // stand (the copy removed when an output was written, else put back).
  void endAtOnce() noexcept;

  FileSystem& files_;
  OutputFolderLock* lock_;
  std::string outputPath_;
  std::string folder_;  // the output's folder as given, with its last "/"
  std::string setAsidePath_;
  std::string canonicalFolder_;  // resolved, with its last "/"
  std::string outputName_;
  std::optional<FileIdentity> original_;     // the old output's file, links followed
  std::optional<FileIdentity> leftInPlace_;  // what stayed at the output path
  bool holding_ = false;                     // the set-aside copy is this join's
  RecordedCopy held_;                        // that copy, as recorded
  std::vector<RecordedCopy> staleCopies_;    // copies of gone joins, removed at the end
  std::map<std::string, bool> resolved_;     // entry -> it named the output before the move
  unsigned long endUndo_ = 0;                // endAtOnce's registration
};

}  // namespace deckweld
