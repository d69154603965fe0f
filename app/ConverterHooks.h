// The join's hooks into the engine's legacy converter: LibreOffice held for
// one join, and the one conversion of the output into the 97-2003 format.
#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "engine/legacy/LegacyConverter.h"
#include "join/Ppt97Output.h"
#include "platform/EndAtOnce.h"

namespace deckweld {

// Without a converter (LibreOffice not installed) the hooks are empty.
inline LegacyOffice legacyOfficeOver(const std::shared_ptr<engine::LegacyConverter>& converter) {
  if (!converter) return {};
  return LegacyOffice{[converter] { converter->beginJoin(); }, [converter] { converter->endJoin(); },
                      [converter](const std::string& file) { converter->toLegacy(file, file); }};
}

// What closing the window does: the program ends at once, also in the middle
// of a join, after LibreOffice and the converter's private folders (copies of
// the user's slides) are gone, and with them the join's temporary files; the
// old output goes back when no save was made (EndAtOnce).
inline std::function<void()> endProgramAfter(
    std::shared_ptr<engine::LegacyConverter> converter,
    std::function<void()> end = [] { EndAtOnce::endProcess(0); }) {
  return [converter = std::move(converter), end = std::move(end)] {
    if (converter) converter->abandon();
    end();
  };
}

}  // namespace deckweld
