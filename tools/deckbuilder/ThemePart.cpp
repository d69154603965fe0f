// The theme part of a design: colour scheme, font scheme and format scheme
// (fill, line, effect and background fill style lists).
#include <stdexcept>

#include "tools/deckbuilder/PartXml.h"

namespace deckweld::deckbuilder::detail {
namespace {

// Only the Latin face is named; the east Asian and complex-script faces are written with empty
// typefaces.
std::string fontXml(const char* element, const std::string& latin) {
  return std::string("<a:") + element + "><a:latin typeface=\"" + escapeXml(latin) +
         "\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:" + element + ">";
}

// Three fill styles, chosen by fillRef 1 to 3. phClr takes the colour of whatever refers to the
// style, and tint and shade are in thousandths of a percent, so 67000 is 67%.
const char* kFillStyles =
    "<a:fillStyleLst>"
    "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>"
    "<a:gradFill rotWithShape=\"1\"><a:gsLst>"
    "<a:gs pos=\"0\"><a:schemeClr val=\"phClr\"><a:tint val=\"67000\"/></a:schemeClr></a:gs>"
    "<a:gs pos=\"100000\"><a:schemeClr val=\"phClr\"><a:shade val=\"85000\"/></a:schemeClr></a:gs>"
    "</a:gsLst><a:lin ang=\"5400000\" scaled=\"0\"/></a:gradFill>"
    "<a:gradFill rotWithShape=\"1\"><a:gsLst>"
    "<a:gs pos=\"0\"><a:schemeClr val=\"phClr\"><a:tint val=\"94000\"/></a:schemeClr></a:gs>"
    "<a:gs pos=\"100000\"><a:schemeClr val=\"phClr\"><a:shade val=\"78000\"/></a:schemeClr></a:gs>"
    "</a:gsLst><a:lin ang=\"5400000\" scaled=\"0\"/></a:gradFill>"
    "</a:fillStyleLst>";

// Three line styles for lnRef 1 to 3, at 6350, 12700 and 19050 EMUs: half a point, one point and a
// point and a half.
const char* kLineStyles =
    "<a:lnStyleLst>"
    "<a:ln w=\"6350\" cap=\"flat\" cmpd=\"sng\" algn=\"ctr\"><a:solidFill><a:schemeClr "
    "val=\"phClr\"/></a:solidFill>"
    "<a:prstDash val=\"solid\"/><a:miter lim=\"800000\"/></a:ln>"
    "<a:ln w=\"12700\" cap=\"flat\" cmpd=\"sng\" algn=\"ctr\"><a:solidFill><a:schemeClr "
    "val=\"phClr\"/></a:solidFill>"
    "<a:prstDash val=\"solid\"/><a:miter lim=\"800000\"/></a:ln>"
    "<a:ln w=\"19050\" cap=\"flat\" cmpd=\"sng\" algn=\"ctr\"><a:solidFill><a:schemeClr "
    "val=\"phClr\"/></a:solidFill>"
    "<a:prstDash val=\"solid\"/><a:miter lim=\"800000\"/></a:ln>"
    "</a:lnStyleLst>";

// Three empty effect styles, so any effectRef from 1 to 3 draws no effect.
const char* kEffectStyles =
    "<a:effectStyleLst>"
    "<a:effectStyle><a:effectLst/></a:effectStyle>"
    "<a:effectStyle><a:effectLst/></a:effectStyle>"
    "<a:effectStyle><a:effectLst/></a:effectStyle>"
    "</a:effectStyleLst>";

// The effect styles of recent Office themes: the third a soft shadow with a
// bevelled 3-D edge.
const char* kShadowEffectStyles =
    "<a:effectStyleLst>"
    "<a:effectStyle><a:effectLst/></a:effectStyle>"
    "<a:effectStyle><a:effectLst/></a:effectStyle>"
    "<a:effectStyle><a:effectLst><a:outerShdw blurRad=\"57150\" dist=\"19050\" dir=\"5400000\" "
    "algn=\"ctr\" rotWithShape=\"0\"><a:srgbClr val=\"000000\"><a:alpha val=\"63000\"/></a:srgbClr>"
    "</a:outerShdw></a:effectLst><a:scene3d><a:camera prst=\"orthographicFront\"/><a:lightRig "
    "rig=\"threePt\" dir=\"t\"/></a:scene3d><a:sp3d><a:bevelT w=\"63500\" h=\"25400\"/></a:sp3d>"
    "</a:effectStyle>"
    "</a:effectStyleLst>";

// Solid placeholder colour; a light-to-dark linear gradient; a path gradient.
const char* kBackgroundStyles =
    "<a:bgFillStyleLst>"
    "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>"
    "<a:gradFill rotWithShape=\"1\"><a:gsLst>"
    "<a:gs pos=\"0\"><a:schemeClr val=\"phClr\"><a:tint val=\"40000\"/></a:schemeClr></a:gs>"
    "<a:gs pos=\"100000\"><a:schemeClr val=\"phClr\"><a:shade val=\"60000\"/></a:schemeClr></a:gs>"
    "</a:gsLst><a:lin ang=\"5400000\" scaled=\"0\"/></a:gradFill>"
    "<a:gradFill rotWithShape=\"1\"><a:gsLst>"
    "<a:gs pos=\"0\"><a:schemeClr val=\"phClr\"><a:tint val=\"80000\"/></a:schemeClr></a:gs>"
    "<a:gs pos=\"100000\"><a:schemeClr val=\"phClr\"><a:shade val=\"30000\"/></a:schemeClr></a:gs>"
    "</a:gsLst><a:path path=\"circle\"><a:fillToRect l=\"50000\" t=\"50000\" r=\"50000\" "
    "b=\"50000\"/></a:path>"
    "</a:gradFill>"
    "</a:bgFillStyleLst>";

}  // namespace

std::string themeXml(const DesignSpec& design, const PictureLink& link) {
  std::string out = kXmlDeclaration;
  out += std::string("<a:theme xmlns:a=\"") + kNsA + "\" xmlns:r=\"" + kNsR + "\" name=\"" +
         escapeXml(design.name) + "\"><a:themeElements>";
  out += "<a:clrScheme name=\"" + escapeXml(design.colors.name) + "\">";
  // One element per kSchemeSlots entry, taking the colour at the same position of
  // design.colors.colors, so the two lists must line up slot by slot.
  for (std::size_t i = 0; i < kSchemeSlots.size(); ++i) {
    out += std::string("<a:") + kSchemeSlots[i] + "><a:srgbClr val=\"" + hexColour(design.colors.colors[i]) +
           "\"/></a:" + kSchemeSlots[i] + ">";
  }
  out += "</a:clrScheme>";
  out += "<a:fontScheme name=\"" + escapeXml(design.name) + "\">" + fontXml("majorFont", design.majorFont) +
         fontXml("minorFont", design.minorFont) + "</a:fontScheme>";
  // The format scheme's lists are appended in the fixed order fill, line, effect, background, the
  // sequence the schema expects.
  out += "<a:fmtScheme name=\"" + escapeXml(design.name) + "\">";
  out += kFillStyles;
  out += kLineStyles;
  // The shadow set differs only in its third style, so only effectRef 3 draws differently.
  out += design.shadowEffectStyle ? kShadowEffectStyles : kEffectStyles;
  // With no background styles the built-in three are written. One or two styles throw, and three
  // or more are all written in order through fillXml, each with the same picture link.
  if (design.backgroundStyles.empty()) {
    out += kBackgroundStyles;
  } else {
    if (design.backgroundStyles.size() < 3)
      throw std::invalid_argument("a theme needs three background styles");
    out += "<a:bgFillStyleLst>";
    for (const Background& style : design.backgroundStyles) out += fillXml(style, link);
    out += "</a:bgFillStyleLst>";
  }
  // Object defaults and extra colour schemes are written as empty elements.
  out += "</a:fmtScheme></a:themeElements><a:objectDefaults/><a:extraClrSchemeLst/></a:theme>";
  return out;
}

}  // namespace deckweld::deckbuilder::detail
