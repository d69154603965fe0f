// The output of one join, claimed once before anything is done and let go at
// every ending: its folder (held open, so that a folder moved or replaced
// during the join is never followed to another place), the folder's lock for
// that output, and the old output set aside until the new one is written.
// The window and deckweld-join both join through it.
//
// Every write of the join (the engine's saves, LibreOffice's output, the
// lock record, the set-aside copy's moves) goes through writePath(), a path
// that leads to the held folder itself. When the folder's own path no longer
// leads there (renamed, removed, replaced by a link), the join ends after the
// file it is joining: what it wrote is removed and the old output put back in
// the folder, wherever the folder now is.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "join/OutputFolderLock.h"
#include "join/OutputSetAside.h"
#include "platform/FileSystem.h"

namespace deckweld {

class OutputClaim {
 public:
  // output: the output file as the user named it (folder and name).
  OutputClaim(FileSystem& files, std::string output);
  ~OutputClaim();
  OutputClaim(const OutputClaim&) = delete;
  OutputClaim& operator=(const OutputClaim&) = delete;

  // Another join writes this output now.
  bool heldElsewhere() const { return lock_->heldElsewhere(); }
  // What has the lock's name is not a lock of this program: why, naming it.
  std::string refused() const { return shown(lock_->refused()); }

  // The output as the user named it, for messages.
  const std::string& output() const { return output_; }
  // The path every write of the output goes to: in the held folder.
  const std::string& writePath() const { return writePath_; }

  // Moves the old output aside; see OutputSetAside::setAside.
  void setAside(const std::vector<std::string>& entries) { previous_->setAside(entries); }
  // The path to read for a list entry (the set-aside copy when it named the output).
  std::string sourceFor(const std::string& source) const { return previous_->sourceFor(source); }
  // The output path holds a regular file this join wrote.
  bool outputWritten() const { return previous_->outputWritten(); }

  // The output's folder is no longer where it was named (moved, removed or
  // replaced): the join must end. Once true, stays true.
  bool folderMoved();
  // The one report's text for a folder that moved.
  std::string folderMovedDescription() const;

  // The end of a join that wrote the output: the old output goes.
  void keepNewOutput();
  // The end of a join that wrote none, or whose folder moved: what this join
  // wrote is removed and the old output is put back in the folder.
  void restoreOldOutput();
  // The folder is free for the next join (nothing more is written).
  void release();

 private:
  // text with the held folder's path given as the user named the folder.
  std::string shown(std::string text) const;

  FileSystem& files_;
  std::string output_;
  std::string folder_;  // as named, without its last "/"
  std::unique_ptr<HeldFolder> held_;
  std::string writePath_;
  std::optional<OutputFolderLock> lock_;
  std::optional<OutputSetAside> previous_;
  bool moved_ = false;
  bool released_ = false;
};

}  // namespace deckweld
