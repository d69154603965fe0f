// Shapes whose look depends on values measured apart from their frame: text
// sized by the presentation's defaults, effects with distances and radii,
// and a motion path in fractions of the page.
#include <string>

#include "tools/deckbuilder/PartXml.h"

namespace deckweld::deckbuilder::detail {
namespace {

// Writes the offset and extent exactly as the frame holds them, with no scaling or clamping.
std::string frameXml(const ShapeFrame& f) {
  return "<a:xfrm><a:off x=\"" + std::to_string(f.x) + "\" y=\"" + std::to_string(f.y) + "\"/><a:ext cx=\"" +
         std::to_string(f.cx) + "\" cy=\"" + std::to_string(f.cy) + "\"/></a:xfrm>";
}

// The shape's name is the given word plus its id, so id 7 under "TextBox" is named "TextBox 7".
// The word is not escaped; each caller in this file passes a plain word. This id is the one that
// motionTimingXml's shapeId must match for the animation to target the shape.
std::string shapeStart(int id, const std::string& name, const std::string& nonVisual) {
  return "<p:sp><p:nvSpPr><p:cNvPr id=\"" + std::to_string(id) + "\" name=\"" + name + " " +
         std::to_string(id) + "\"/>" + nonVisual + "<p:nvPr/></p:nvSpPr>";
}

}  // namespace

std::string plainTextShape(int id, const ShapeFrame& frame, const PlainTextSpec& text) {
  // A positive level adds a paragraph property with that list level; a level of 0 or less writes
  // no pPr.
  const std::string level = text.level > 0 ? "<a:pPr lvl=\"" + std::to_string(text.level) + "\"/>" : "";
  // One paragraph holding one run. Bold and italic appear only when set, a latin element only when
  // a typeface is named, and the text is escaped.
  return shapeStart(id, "TextBox", "<p:cNvSpPr txBox=\"1\"/>") + "<p:spPr>" + frameXml(frame) +
         "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:noFill/></p:spPr><p:txBody><a:bodyPr "
         "wrap=\"square\"/><a:lstStyle/><a:p>" +
         level + "<a:r><a:rPr lang=\"en-GB\"" + (text.bold ? " b=\"1\"" : "") +
         (text.italic ? " i=\"1\"" : "") + " dirty=\"0\">" +
         (text.typeface.empty() ? "" : "<a:latin typeface=\"" + escapeXml(text.typeface) + "\"/>") +
         "</a:rPr><a:t>" + escapeXml(text.text) + "</a:t></a:r></a:p></p:txBody></p:sp>";
}

std::string freeformShapeXml(int id, const ShapeFrame& frame) {
  const std::string cx = std::to_string(frame.cx);
  const std::string cy = std::to_string(frame.cy);
  // Integer halves, thirds and eighths of the frame truncate. A frame 800 wide and 600 high gives
  // half 400, a corner guide of 200, and arc radii 100 and 75.
  const std::string half = std::to_string(frame.cx / 2);
  // The filled path runs from the bottom-left corner to (half, corner), arcs from 180 degrees
  // through a 90-degree sweep (angles are in 60000ths of a degree), then lines to the bottom-right
  // corner and closes. The second path has its own 100 by 100 space and is an unfilled line from
  // the top-left to the middle of the right edge.
  return shapeStart(id, "Freeform", "<p:cNvSpPr/>") + "<p:spPr>" + frameXml(frame) +
         "<a:custGeom><a:avLst/><a:gdLst><a:gd name=\"corner\" fmla=\"val " + std::to_string(frame.cy / 3) +
         "\"/></a:gdLst><a:ahLst/><a:cxnLst/><a:rect l=\"l\" t=\"t\" r=\"r\" b=\"b\"/><a:pathLst><a:path>"
         "<a:moveTo><a:pt x=\"0\" y=\"" +
         cy + "\"/></a:moveTo><a:lnTo><a:pt x=\"" + half + "\" y=\"corner\"/></a:lnTo><a:arcTo wR=\"" +
         std::to_string(frame.cx / 8) + "\" hR=\"" + std::to_string(frame.cy / 8) +
         "\" stAng=\"10800000\" swAng=\"5400000\"/><a:lnTo><a:pt x=\"" + cx + "\" y=\"" + cy +
         "\"/></a:lnTo><a:close/></a:path><a:path w=\"100\" h=\"100\" fill=\"none\"><a:moveTo><a:pt "
         "x=\"0\" y=\"0\"/></a:moveTo><a:lnTo><a:pt x=\"100\" "
         "y=\"50\"/></a:lnTo></a:path></a:pathLst></a:custGeom>"
         "<a:solidFill><a:schemeClr val=\"accent3\"/></a:solidFill><a:ln "
         "w=\"12700\"><a:solidFill><a:schemeClr "
         "val=\"accent1\"/></a:solidFill></a:ln></p:spPr></p:sp>";
}

// The style indexes into the theme's format scheme. lnRef 3 takes the third line style (19050 wide
// in themeXml's list), fillRef 1 takes the solid fill, and effectRef 3 takes the third effect
// style, which is a shadow only when the design sets shadowEffectStyle. Each phClr becomes the
// scheme colour named here.
std::string themeStyledShapeXml(int id, const ShapeFrame& frame) {
  return shapeStart(id, "Styled", "<p:cNvSpPr/>") + "<p:spPr>" + frameXml(frame) +
         "<a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom></p:spPr><p:style><a:lnRef idx=\"3\"><a:schemeClr "
         "val=\"accent1\"/></a:lnRef><a:fillRef idx=\"1\"><a:schemeClr "
         "val=\"accent2\"/></a:fillRef><a:effectRef "
         "idx=\"3\"><a:schemeClr val=\"accent1\"/></a:effectRef><a:fontRef idx=\"minor\"><a:schemeClr "
         "val=\"lt1\"/></a:fontRef></p:style></p:sp>";
}

// Every effect length is fixed in EMUs (12700 per point) and every angle in 60000ths of a degree.
// The glow, shadow, reflection, soft edge and bevel therefore keep the same size whatever the
// frame.
std::string effectsShapeXml(int id, const ShapeFrame& frame) {
  return shapeStart(id, "Shadowed", "<p:cNvSpPr/>") + "<p:spPr>" + frameXml(frame) +
         "<a:prstGeom prst=\"roundRect\"><a:avLst/></a:prstGeom><a:solidFill><a:schemeClr val=\"accent2\"/>"
         "</a:solidFill><a:ln w=\"38100\"><a:solidFill><a:schemeClr val=\"accent1\"/></a:solidFill></a:ln>"
         "<a:effectLst><a:glow rad=\"63500\"><a:schemeClr val=\"accent4\"><a:alpha "
         "val=\"40000\"/></a:schemeClr>"
         "</a:glow><a:outerShdw blurRad=\"152400\" dist=\"114300\" dir=\"2700000\" algn=\"tl\" "
         "rotWithShape=\"0\"><a:srgbClr val=\"000000\"><a:alpha val=\"60000\"/></a:srgbClr></a:outerShdw>"
         "<a:reflection blurRad=\"12700\" stA=\"50000\" endA=\"300\" endPos=\"40000\" dist=\"25400\" "
         "dir=\"5400000\" sy=\"-100000\" algn=\"bl\" rotWithShape=\"0\"/><a:softEdge rad=\"31750\"/>"
         "</a:effectLst><a:scene3d><a:camera prst=\"orthographicFront\"/><a:lightRig rig=\"threePt\" "
         "dir=\"t\"/></a:scene3d><a:sp3d z=\"12700\" extrusionH=\"76200\" contourW=\"12700\"><a:bevelT "
         "w=\"101600\" h=\"25400\"/><a:bevelB w=\"50800\" "
         "h=\"12700\"/></a:sp3d></p:spPr><p:txBody><a:bodyPr/>"
         "<a:lstStyle/><a:p><a:r><a:rPr lang=\"en-GB\" sz=\"1600\"/><a:t>Shadow</a:t></a:r></a:p></p:txBody>"
         "</p:sp>";
}

// A plain ellipse with no motion of its own; it moves only when motionTimingXml is given the same
// id.
std::string movingShapeXml(int id, const ShapeFrame& frame) {
  return shapeStart(id, "Moving", "<p:cNvSpPr/>") + "<p:spPr>" + frameXml(frame) +
         "<a:prstGeom prst=\"ellipse\"><a:avLst/></a:prstGeom><a:solidFill><a:schemeClr val=\"accent6\"/>"
         "</a:solidFill></p:spPr></p:sp>";
}

// A click sequence of one effect: the shape moves along the path, relative
// to where it stands, in two seconds, and stays there.
std::string motionTimingXml(int shapeId, const std::string& path) {
  // The tree waits for a click (delay indefinite) inside the main sequence before its single
  // effect starts, and the cTn ids 1 to 6 need to be unique only within this tree. The path is
  // escaped into the attribute as given. The onPrev and onNext conditions tie the sequence to the
  // slide's previous and next events.
  const std::string shape = std::to_string(shapeId);
  return "<p:timing><p:tnLst><p:par><p:cTn id=\"1\" dur=\"indefinite\" restart=\"never\" nodeType=\"tmRoot\">"
         "<p:childTnLst><p:seq concurrent=\"1\" nextAc=\"seek\"><p:cTn id=\"2\" dur=\"indefinite\" "
         "nodeType=\"mainSeq\"><p:childTnLst><p:par><p:cTn id=\"3\" fill=\"hold\"><p:stCondLst><p:cond "
         "delay=\"indefinite\"/></p:stCondLst><p:childTnLst><p:par><p:cTn id=\"4\" "
         "fill=\"hold\"><p:stCondLst>"
         "<p:cond delay=\"0\"/></p:stCondLst><p:childTnLst><p:par><p:cTn id=\"5\" presetID=\"42\" "
         "presetClass=\"path\" presetSubtype=\"0\" accel=\"50000\" decel=\"50000\" fill=\"hold\" "
         "nodeType=\"clickEffect\"><p:stCondLst><p:cond delay=\"0\"/></p:stCondLst><p:childTnLst>"
         "<p:animMotion origin=\"layout\" path=\"" +
         escapeXml(path) +
         "\" pathEditMode=\"relative\" rAng=\"0\" ptsTypes=\"AA\"><p:cBhvr><p:cTn id=\"6\" dur=\"2000\" "
         "fill=\"hold\"/><p:tgtEl><p:spTgt spid=\"" +
         shape +
         "\"/></p:tgtEl><p:attrNameLst><p:attrName>ppt_x</p:attrName><p:attrName>ppt_y</p:attrName>"
         "</p:attrNameLst></p:cBhvr><p:rCtr x=\"12500\" y=\"5000\"/></p:animMotion></p:childTnLst></p:cTn>"
         "</p:par></p:childTnLst></p:cTn></p:par></p:childTnLst></p:cTn></p:par></p:childTnLst></p:cTn>"
         "<p:prevCondLst><p:cond evt=\"onPrev\" delay=\"0\"><p:tgtEl><p:sldTgt/></p:tgtEl></p:cond>"
         "</p:prevCondLst><p:nextCondLst><p:cond evt=\"onNext\" delay=\"0\"><p:tgtEl><p:sldTgt/></p:tgtEl>"
         "</p:cond></p:nextCondLst></p:seq></p:childTnLst></p:cTn></p:par></p:tnLst></p:timing>";
}

}  // namespace deckweld::deckbuilder::detail
