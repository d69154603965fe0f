// The parts of a SmartArt list: the data model (what the diagram says), the
// layout, style and colour definitions it names, and the drawing that
// applications render it from, one box per item.
#include <algorithm>
#include <string>
#include <vector>

#include "tools/deckbuilder/PartXml.h"

namespace deckweld::deckbuilder::detail {
namespace {

// The three definition ids go into the data model's doc point and, through definitionHead, into
// the uniqueId of the layout, style and colour parts, so each pair stays equal.
constexpr const char* kLayoutId = "urn:microsoft.com/office/officeart/2005/8/layout/default";
constexpr const char* kStyleId = "urn:microsoft.com/office/officeart/2005/8/quickstyle/simple1";
constexpr const char* kColoursId = "urn:microsoft.com/office/officeart/2005/8/colors/accent1_2";

// Model ids: the document point is 0, item i is i + 1, the connection to
// item i is 100 + i.
std::string modelId(int n) {
  // Decimal digits are left-padded with zeros to twelve, so modelId(101) ends in 000000000101. Ids
  // stay distinct only while there are at most 99 items, because item 100 would share its id with
  // connection 100.
  std::string digits = std::to_string(n);
  return "{0000DEC0-0000-4000-8000-" + std::string(12 - digits.size(), '0') + digits + "}";
}

// Opens a definition part with its namespaces, its uniqueId and an empty title and description.
// Each caller appends the body and the closing tag of the same element.
std::string definitionHead(const char* element, const char* id) {
  return std::string(kXmlDeclaration) + "<dgm:" + element + " xmlns:dgm=\"" + kNsDgm + "\" xmlns:a=\"" +
         kNsA + "\" uniqueId=\"" + id + "\"><dgm:title val=\"\"/><dgm:desc val=\"\"/>";
}

}  // namespace

std::string diagramDataXml(const std::vector<std::string>& items, const std::string& drawingRelId) {
  // The doc point comes first and carries the layout, style and colour ids with their categories.
  // Its text body holds one empty paragraph.
  std::string out = std::string(kXmlDeclaration) + "<dgm:dataModel xmlns:dgm=\"" + kNsDgm + "\" xmlns:a=\"" +
                    kNsA + "\"><dgm:ptLst><dgm:pt modelId=\"" + modelId(0) +
                    "\" type=\"doc\"><dgm:prSet loTypeId=\"" + kLayoutId + "\" loCatId=\"list\" qsTypeId=\"" +
                    kStyleId + "\" qsCatId=\"simple\" csTypeId=\"" + kColoursId +
                    "\" csCatId=\"accent1\"/><dgm:spPr/><dgm:t><a:bodyPr/><a:lstStyle/><a:p><a:endParaRPr "
                    "lang=\"en-GB\"/></a:p></dgm:t></dgm:pt>";
  // One point per item, with ids 1 to n in item order and the item's text escaped for XML.
  for (std::size_t i = 0; i < items.size(); ++i) {
    out += "<dgm:pt modelId=\"" + modelId(static_cast<int>(i) + 1) +
           "\"><dgm:prSet phldrT=\"[Text]\"/><dgm:spPr/><dgm:t><a:bodyPr/><a:lstStyle/><a:p><a:r><a:rPr "
           "lang=\"en-GB\"/><a:t>" +
           escapeXml(items[i]) + "</a:t></a:r></a:p></dgm:t></dgm:pt>";
  }
  out += "</dgm:ptLst><dgm:cxnLst>";
  // Each item hangs from the doc point, and srcOrd i fixes its place among its siblings, so the
  // list keeps the vector's order.
  for (std::size_t i = 0; i < items.size(); ++i) {
    out += "<dgm:cxn modelId=\"" + modelId(100 + static_cast<int>(i)) + "\" srcId=\"" + modelId(0) +
           "\" destId=\"" + modelId(static_cast<int>(i) + 1) + "\" srcOrd=\"" + std::to_string(i) +
           "\" destOrd=\"0\"/>";
  }
  // The extension names the drawing part by the caller's relationship id, so drawingRelId must be
  // the id under which that drawing is related.
  out +=
      "</dgm:cxnLst><dgm:bg/><dgm:whole/><dgm:extLst><a:ext "
      "uri=\"http://schemas.microsoft.com/office/drawing/2008/diagram\"><dsp:dataModelExt xmlns:dsp=\"" +
      std::string(kNsDsp) + "\" relId=\"" + drawingRelId + "\" minVer=\"" + kNsDgm +
      "\"/></a:ext></dgm:extLst></dgm:dataModel>";
  return out;
}

std::string diagramLayoutXml() {
  // A single list layout: the root lays its child nodes out with the snake algorithm, and each
  // child becomes a text rectangle that shows its own text.
  return definitionHead("layoutDef", kLayoutId) +
         "<dgm:catLst><dgm:cat type=\"list\" pri=\"400\"/></dgm:catLst><dgm:layoutNode name=\"diagram\">"
         "<dgm:alg type=\"snake\"/><dgm:shape/><dgm:forEach name=\"nodes\" axis=\"ch\" ptType=\"node\">"
         "<dgm:layoutNode name=\"node\"><dgm:alg type=\"tx\"/><dgm:shape type=\"rect\"/>"
         "<dgm:presOf axis=\"desOrSelf\" ptType=\"node\"/></dgm:layoutNode></dgm:forEach></dgm:layoutNode>"
         "</dgm:layoutDef>";
}

std::string diagramStyleXml() {
  return definitionHead("styleDef", kStyleId) +
         "<dgm:catLst><dgm:cat type=\"simple\" pri=\"10100\"/></dgm:catLst><dgm:styleLbl name=\"node1\"/>"
         "</dgm:styleDef>";
}

std::string diagramColoursXml() {
  return definitionHead("colorsDef", kColoursId) +
         "<dgm:catLst><dgm:cat type=\"accent1\" pri=\"11200\"/></dgm:catLst></dgm:colorsDef>";
}

// The boxes side by side with a gap of a tenth of a box, as tall as the frame
// allows for a 3:2 box; their text is set in 24 pt with stated insets.
std::string diagramDrawingXml(const std::vector<std::string>& items, std::int64_t cx, std::int64_t cy) {
  const auto n = static_cast<std::int64_t>(items.size());
  // Solves n·w + (n−1)·w/10 = cx for w. With cx = 3,200,000 and three items, width = 32,000,000/32
  // = 1,000,000 and gaps are 100,000, so offsets are 0, 1,100,000 and 2,200,000. With no items,
  // width stays cx and no box is drawn.
  const std::int64_t width = n > 0 ? cx * 10 / (11 * n - 1) : cx;
  // Height is two thirds of the width unless the frame is shorter, and top centres the boxes
  // vertically. For example, cy = 2,000,000 gives height 666,666 and top 666,667.
  const std::int64_t height = std::min(cy, width * 2 / 3);
  const std::int64_t top = (cy - height) / 2;
  std::string out = std::string(kXmlDeclaration) + "<dsp:drawing xmlns:dgm=\"" + kNsDgm + "\" xmlns:dsp=\"" +
                    kNsDsp + "\" xmlns:a=\"" + kNsA +
                    "\"><dsp:spTree><dsp:nvGrpSpPr><dsp:cNvPr id=\"0\" name=\"\"/><dsp:cNvGrpSpPr/>"
                    "</dsp:nvGrpSpPr><dsp:grpSpPr/>";
  for (std::int64_t i = 0; i < n; ++i) {
    // Integer division can leave the last box a few EMU short of cx.
    const std::string frame = "<a:off x=\"" + std::to_string(i * (width + width / 10)) + "\" y=\"" +
                              std::to_string(top) + "\"/><a:ext cx=\"" + std::to_string(width) + "\" cy=\"" +
                              std::to_string(height) + "\"/>";
    // Shape ids start at 200 to stay clear of the data model's ids. The same frame goes into
    // txXfrm so the text area matches the box, and the 25400 EMU outline is 2 pt.
    out += "<dsp:sp modelId=\"" + modelId(200 + static_cast<int>(i)) +
           "\"><dsp:nvSpPr><dsp:cNvPr id=\"0\" name=\"\"/><dsp:cNvSpPr/></dsp:nvSpPr><dsp:spPr><a:xfrm>" +
           frame +
           "</a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom><a:solidFill><a:schemeClr "
           "val=\"accent1\"/></a:solidFill><a:ln w=\"25400\"><a:solidFill><a:schemeClr val=\"lt1\"/>"
           "</a:solidFill></a:ln></dsp:spPr><dsp:txBody><a:bodyPr spcFirstLastPara=\"0\" vert=\"horz\" "
           "wrap=\"square\" lIns=\"91440\" tIns=\"91440\" rIns=\"91440\" bIns=\"91440\" numCol=\"1\" "
           "spcCol=\"1270\" anchor=\"ctr\" anchorCtr=\"0\"><a:noAutofit/></a:bodyPr><a:lstStyle/><a:p><a:pPr "
           "algn=\"ctr\"/><a:r><a:rPr lang=\"en-GB\" sz=\"2400\" kern=\"1200\"><a:solidFill><a:schemeClr "
           "val=\"lt1\"/></a:solidFill></a:rPr><a:t>" +
           escapeXml(items[static_cast<std::size_t>(i)]) + "</a:t></a:r></a:p></dsp:txBody><dsp:txXfrm>" +
           frame + "</dsp:txXfrm></dsp:sp>";
  }
  return out + "</dsp:spTree></dsp:drawing>";
}

}  // namespace deckweld::deckbuilder::detail
