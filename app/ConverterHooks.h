// The join's hooks into the engine's legacy converter: LibreOffice held for
// one join, and the one conversion of the output into the 97-2003 format.
#pragma once

#include <memory>

#include "engine/legacy/LegacyConverter.h"
#include "join/Ppt97Output.h"

namespace deckweld {

// Without a converter (LibreOffice not installed) the hooks are empty.
inline LegacyOffice legacyOfficeOver(const std::shared_ptr<engine::LegacyConverter>& converter) {
  if (!converter) return {};
  return LegacyOffice{[converter] { converter->beginJoin(); }, [converter] { converter->endJoin(); },
                      [converter](const std::string& file) { converter->toLegacy(file, file); }};
}

}  // namespace deckweld
