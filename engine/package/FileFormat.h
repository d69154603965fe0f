// Telling a presentation file's format by its content, not its name.
#pragma once

#include <string>

namespace deckweld::engine {

enum class FileFormat {
  OpenXml,           // a zip package (.pptx and its family)
  OpenDocument,      // a zip package with an OpenDocument presentation
  LegacyBinary,      // an OLE2 compound file holding a binary presentation
  EncryptedOpenXml,  // an OLE2 compound file holding an encrypted package
  DamagedCompound,   // an OLE2 compound file whose directory cannot be read
  Unknown,
};

// Reads the start of the file (and, for a compound file, its directory).
// Fails with an automation error when the file cannot be read at all.
FileFormat detectFileFormat(const std::string& path);

}  // namespace deckweld::engine
