// The slide members that concern backgrounds, master shapes, shape visibility
// and slide images. The automation objects of the engine delegate to these;
// SlideDrawing.cpp implements them.
// Every function fails with a deckweld::Failure (an automation error).
#pragma once

#include <memory>
#include <string>

#include "platform/Automation.h"

namespace deckweld::engine {

class SlideModel;

// FollowMasterBackground: msoTrue when the slide has no background of its own.
int followMasterBackground(const SlideModel& slide);
void setFollowMasterBackground(const SlideModel& slide, int value);

// Background.Fill of the slide: a fill format that reads and writes the
// slide's own background (p:bg).
std::shared_ptr<automation::FillFormat> backgroundFill(const SlideModel& slide);

// DisplayMasterShapes: whether the master's shapes show on the slide.
int displayMasterShapes(const SlideModel& slide);
void setDisplayMasterShapes(const SlideModel& slide, int value);

// Shapes.Range().Visible over every shape of the slide: msoTrue, msoFalse or
// msoMixed when read.
int shapesVisible(const SlideModel& slide);
void setShapesVisible(const SlideModel& slide, int value);

// Slide.Export: writes an image of the slide to `fileName`.
void exportSlide(const SlideModel& slide, const std::string& fileName, const std::string& filter,
                 int scaleWidth, int scaleHeight);

}  // namespace deckweld::engine
