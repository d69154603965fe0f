// Content identity of designs: a fingerprint of a master with its layouts,
// its theme and their pictures, independent of part names, relationship ids
// and master/layout ids. Two designs with equal fingerprints are the same
// design, so a join stores each design once however many inputs carry it.
#pragma once

#include <cstdint>
#include <optional>
#include <pugixml.hpp>

namespace deckweld::engine {

class Part;
class PresentationDocument;
class SlideScale;

// The fingerprint of the design headed by `master`. With `schemeOverride`,
// the fingerprint the design would have with that colour scheme in its theme;
// with `scale`, the one its copy fitted to another slide size has (a design
// at another scale is another design); with `textDefaults`, the one its copy
// has with those text defaults written into it.
std::uint64_t designFingerprint(PresentationDocument& document, Part& master,
                                std::optional<std::uint64_t> schemeOverride = std::nullopt,
                                const SlideScale* scale = nullptr, pugi::xml_node textDefaults = {});

// The fingerprint of the colour scheme (a:clrScheme) of a theme part.
std::uint64_t schemeFingerprint(PresentationDocument& document, Part& theme);

}  // namespace deckweld::engine
