// Stands in for the drawing code until engine/drawing/SlideDrawing.cpp lands:
// every member fails with an automation error that names it.
#include "engine/EngineFailure.h"
#include "engine/SlideDrawing.h"

namespace deckweld::engine {

namespace {
[[noreturn]] void pending(const char* member) { failAutomation(std::string(member) + " is not available yet"); }
}  // namespace

int followMasterBackground(const SlideModel&) { pending("FollowMasterBackground"); }
void setFollowMasterBackground(const SlideModel&, int) { pending("FollowMasterBackground"); }
std::shared_ptr<automation::FillFormat> backgroundFill(const SlideModel&) { pending("Background.Fill"); }
int displayMasterShapes(const SlideModel&) { pending("DisplayMasterShapes"); }
void setDisplayMasterShapes(const SlideModel&, int) { pending("DisplayMasterShapes"); }
int shapesVisible(const SlideModel&) { pending("ShapeRange.Visible"); }
void setShapesVisible(const SlideModel&, int) { pending("ShapeRange.Visible"); }
void exportSlide(const SlideModel&, const std::string&, const std::string&, int, int) { pending("Slide.Export"); }

}  // namespace deckweld::engine
