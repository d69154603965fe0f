// The text the file list shows for an entry the pointer rests on, made from
// the facts of its file (platform/PresentationPreview.h): one short line per
// fact known, so that the same words serve a tooltip and a test.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/MeasureText.h"  // pageSizeText, the size a line names
#include "platform/PresentationPreview.h"

namespace deckweld {

// Shown until the facts of a file have been read.
inline constexpr const char* kPreviewReadingText = "Reading\xE2\x80\xA6";

// "Slides: 12", "Page: 25.4 x 19.05 cm (4:3)", "File size: 1.2 MB"; a legacy
// or protected file says what it is instead of what cannot be known without
// converting it, and an unreadable one says so with the reason.
std::vector<std::string> previewLines(const PresentationFacts& facts);

// "512 bytes", "820 KB", "1.2 MB", "3.4 GB" (units of 1024).
std::string fileSizeText(std::uint64_t bytes);

}  // namespace deckweld
