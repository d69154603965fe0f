// Conversion between the legacy binary presentation format (and OpenDocument
// presentations) and Open XML packages. The engine opens a legacy file by
// converting it into a private Open XML package first, and writes the 97-2003
// format by converting the package it wrote. The LibreOffice implementation is
// in LibreOfficeConverter; without it these conversions fail.
#pragma once

#include <string>

namespace deckweld::engine {

class LegacyConverter {
 public:
  virtual ~LegacyConverter() = default;
  // Converts a legacy (or OpenDocument) presentation into an Open XML package in
  // a private temporary folder and returns that package's path. Fails with a
  // deckweld::Failure (-2147467259) whose description says why.
  virtual std::string toOpenXml(const std::string& sourceFile) = 0;
  // Converts an Open XML package into a 97-2003 presentation written at
  // targetFile (atomically: beside, then renamed). Fails like toOpenXml.
  virtual void toLegacy(const std::string& openXmlFile, const std::string& targetFile) = 0;
  // Called when the engine instance ends (removes temporary folders, ends
  // the processes it started).
  virtual void shutdown() = 0;

  // A join begins: what failed in an earlier join is tried again, and the
  // converter keeps LibreOffice running between the join's files.
  virtual void beginJoin() {}
  // The join has ended: LibreOffice is ended and every private folder and
  // profile removed.
  virtual void endJoin() {}
  // The program ends at once (any thread, a signal's thread included): the
  // processes started are killed and the private folders removed without
  // waiting for a conversion under way.
  virtual void abandon() noexcept {}
};

}  // namespace deckweld::engine
