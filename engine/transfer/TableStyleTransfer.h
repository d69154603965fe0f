// Custom table styles of pasted slides: a table names its style by id
// (a:tableStyleId); a style defined in the source's ppt/tableStyles.xml must
// be defined in the target's too, or the table loses its fills and borders.
#pragma once

#include <pugixml.hpp>

namespace deckweld::engine {

class Part;
class PresentationDocument;
class SlideScale;

// Brings the custom table styles that the tables of `slide` (a pasted copy
// of a slide of `source`) name into the target's table styles. A style the
// target defines alike is used as it is; the same id with another
// definition gets a new id, and the slide's tables name that one. A slide
// fitted by `scale` names a copy of the style with its borders fitted.
void carryTableStyles(PresentationDocument& target, PresentationDocument& source, Part& slide,
                      const SlideScale& scale);

// Whether a slide's XML names any table style (cheap: no part is read).
bool namesTableStyle(const pugi::xml_node& slideRoot);

}  // namespace deckweld::engine
