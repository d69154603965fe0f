// Animations measure where a shape goes in fractions of the slide's width
// and height. On a page of another shape those fractions name other
// distances, so a slide fitted into the centred region of such a page has
// them converted: the shape covers its source distance, scaled.
#pragma once

#include <pugixml.hpp>
#include <string>

namespace deckweld::engine {

class SlideScale;

// A motion path ("M 0 0 L 0.25 0.1 E": commands, then x y pairs in fractions
// of the page) with every x multiplied by `horizontal` and every y by
// `vertical`; everything else stays as written.
std::string refitMotionPath(const std::string& path, double horizontal, double vertical);

// Converts a p:animMotion (its path, rotation centre and by/from/to points)
// or a p:anim of a shape's position or size (ppt_x, ppt_y, ppt_w, ppt_h, when
// its values are plain numbers) to the fitted page.
void refitAnimation(const SlideScale& scale, pugi::xml_node animation);

}  // namespace deckweld::engine
