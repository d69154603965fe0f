/*
 * Builds three XML fragments of the presentation part: the custom show list, the section list and
 * the default text style. The first two return an empty string when there is nothing to list, so
 * appending them adds nothing. Their slide numbers count from 1 and are turned into indices into
 * vectors the caller supplies, whose sizes stand for the deck's slide count. A number outside that
 * range throws invalid_argument.
 */
#include <cstdio>
#include <stdexcept>

#include "tools/deckbuilder/PartXml.h"

namespace deckweld::deckbuilder::detail {

namespace {

// A slide number as an index into the deck's slides; a number the deck does
// not have is the caller's mistake.
std::size_t slideIndex(int number, std::size_t count, const char* what) {
  // With five slides only 1 to 5 pass, and 3 becomes index 2; 0 or 6 throws.
  if (number < 1 || static_cast<std::size_t>(number) > count) {
    throw std::invalid_argument(std::string(what) + " names a slide the deck does not have");
  }
  return static_cast<std::size_t>(number) - 1;
}

}  // namespace

std::string customShowsXml(const std::vector<CustomShowSpec>& shows,
                           const std::vector<std::string>& slideRelIds) {
  if (shows.empty()) return {};
  std::string xml = "<p:custShowLst>";
  // Each show's id is its position in the list, starting at 0.
  for (std::size_t id = 0; id < shows.size(); ++id) {
    xml +=
        "<p:custShow name=\"" + escapeXml(shows[id].name) + "\" id=\"" + std::to_string(id) + "\"><p:sldLst>";
    for (int number : shows[id].slides) {
      // Custom shows name slides by relationship id and sections by slide id, which is why the two
      // functions take different vectors.
      xml += "<p:sld r:id=\"" + slideRelIds[slideIndex(number, slideRelIds.size(), "a custom show")] + "\"/>";
    }
    xml += "</p:sldLst></p:custShow>";
  }
  return xml + "</p:custShowLst>";
}

std::string sectionsXml(const std::vector<SectionSpec>& sections,
                        const std::vector<std::uint32_t>& slideIds) {
  if (sections.empty()) return {};
  std::string xml =
      "<p:extLst><p:ext uri=\"{521415D9-36F7-43E2-AB2F-B90AF26B5E84}\"><p14:sectionLst "
      "xmlns:p14=\"http://schemas.microsoft.com/office/powerpoint/2010/main\">";
  for (std::size_t n = 0; n < sections.size(); ++n) {
    // Section ids are GUIDs; numbered ones keep the deck's bytes the same on every build.
    char id[64];
    // The last group is the 1-based section number padded to twelve digits, so the second section
    // ends in 000000000002. The modulus wraps the number after 999999.
    std::snprintf(id, sizeof id, "{4D2E9A10-7B3C-4C5D-8E6F-%012u}", static_cast<unsigned>(n + 1) % 1000000u);
    xml += "<p14:section name=\"" + escapeXml(sections[n].name) + "\" id=\"" + id + "\"><p14:sldIdLst>";
    for (int number : sections[n].slides) {
      xml += "<p14:sldId id=\"" + std::to_string(slideIds[slideIndex(number, slideIds.size(), "a section")]) +
             "\"/>";
    }
    xml += "</p14:sldIdLst></p14:section>";
  }
  return xml + "</p14:sectionLst></p:ext></p:extLst>";
}

std::string textDefaultsXml(const std::optional<TextLook>& look, int plainSize) {
  if (!look) {
    return "<p:defaultTextStyle><a:lvl1pPr><a:defRPr sz=\"" + std::to_string(plainSize) +
           "\"><a:solidFill><a:schemeClr val=\"tx1\"/>"
           "</a:solidFill><a:latin typeface=\"+mn-lt\"/></a:defRPr></a:lvl1pPr></p:defaultTextStyle>";
  }
  // An empty align leaves the algn attribute out entirely rather than writing an empty value.
  return "<p:defaultTextStyle><a:lvl1pPr" +
         (look->align.empty() ? std::string() : " algn=\"" + look->align + "\"") + "><a:defRPr sz=\"" +
         std::to_string(look->size) + "\"><a:solidFill><a:srgbClr val=\"" + hexColour(look->colour) +
         "\"/></a:solidFill><a:latin typeface=\"" + escapeXml(look->typeface) +
         "\"/></a:defRPr></a:lvl1pPr></p:defaultTextStyle>";
}

}  // namespace deckweld::deckbuilder::detail
