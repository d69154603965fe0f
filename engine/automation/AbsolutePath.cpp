/*
 * Uses the error_code overload so that a failure becomes an automation error, and lexical
 * normalization so that "dir/./a.ppt" and "dir/x/../a.ppt" name the same file.
 */
#include "engine/automation/AbsolutePath.h"

#include <filesystem>

#include "engine/package/EngineFailure.h"

namespace deckweld::engine {

std::string absolutePath(const std::string& fileName) {
  if (fileName.empty()) failAutomation("No file name was given.");
  std::error_code error;
  const std::filesystem::path path = std::filesystem::absolute(fileName, error);
  if (error) failAutomation(fileName + ": " + error.message());
  return path.lexically_normal().string();
}

}  // namespace deckweld::engine
