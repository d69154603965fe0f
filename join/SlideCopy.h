// CopyWithSourceFormating: appends every slide of one open presentation (or
// the slides a selection names, in its order) to the end of another, giving
// each pasted slide the design, colour scheme and background it had in its
// source.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/Automation.h"

namespace deckweld {

struct Platform;

// selection: the 1-based numbers of the source slides to copy, in the order
// they are pasted (a number may repeat); every slide when null.
void CopyWithSourceFormating(Platform& platform, const std::shared_ptr<automation::Presentation>& source,
                             const std::shared_ptr<automation::Presentation>& target,
                             const std::vector<int>* selection = nullptr);

// The image a gradient background is carried over in: the source's folder text
// directly followed by the slide id and ".png" (no separator between them).
std::string slideImagePath(const std::string& sourceFolder, long slideId);

// The first name of the form slideImagePath, then "<folder><id>-2.png",
// "-3", ... that no file has, reserved by creating it empty, so that the image
// never replaces a file that was there before.
std::string reserveSlideImagePath(const std::string& sourceFolder, long slideId);

}  // namespace deckweld
