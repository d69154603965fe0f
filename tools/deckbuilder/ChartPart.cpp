// The chart part (a clustered column chart of one series) and the small
// spreadsheet package embedded beside it that holds the chart's data.
#include <cstdio>
#include <stdexcept>

#include "tools/deckbuilder/PartXml.h"

namespace deckweld::deckbuilder::detail {
namespace {

// Formats with up to 15 significant digits and no trailing zeros: 3 gives "3", 0.25 gives "0.25"
// and 1e20 gives "1e+20". The same text goes into the chart's cache and the workbook cell, so both
// hold one value.
std::string number(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.15g", value);
  return buffer;
}

// Column letter of a zero-based column (A, B, ... enough for two columns).
std::string cellName(int column, int row) {
  // Adds the column to 'A' and appends the row, so cellName(1, 3) is "B3"; a column past 25 leaves
  // the letters.
  return std::string(1, static_cast<char>('A' + column)) + std::to_string(row);
}

std::string stringCache(const std::vector<std::string>& values) {
  // Lists each string with its zero-based idx, escaped for XML, after a ptCount of their number,
  // so stringCache({"Sales"}) holds one point at idx 0.
  std::string out = "<c:strCache><c:ptCount val=\"" + std::to_string(values.size()) + "\"/>";
  for (std::size_t i = 0; i < values.size(); ++i) {
    out += "<c:pt idx=\"" + std::to_string(i) + "\"><c:v>" + escapeXml(values[i]) + "</c:v></c:pt>";
  }
  return out + "</c:strCache>";
}

// Text properties stating a size: c:txPr of an axis, the legend, data labels.
std::string textProperties(int size) {
  // Zero or a negative size writes no c:txPr at all, so the reader's default size applies.
  if (size <= 0) return {};
  return "<c:txPr><a:bodyPr/><a:lstStyle/><a:p><a:pPr><a:defRPr sz=\"" + std::to_string(size) +
         "\"/></a:pPr><a:endParaRPr lang=\"en-GB\"/></a:p></c:txPr>";
}

std::string titleXml(const ChartSpec& chart) {
  // An empty title deletes the automatic title instead of writing an empty one.
  if (chart.title.empty()) return "<c:autoTitleDeleted val=\"1\"/>";
  // The same size goes into both the paragraph's default run properties and the run itself.
  const std::string size = std::to_string(chart.titleSize);
  return "<c:title><c:tx><c:rich><a:bodyPr/><a:lstStyle/><a:p><a:pPr><a:defRPr sz=\"" + size +
         "\"/></a:pPr><a:r><a:rPr lang=\"en-GB\" sz=\"" + size + "\"/><a:t>" + escapeXml(chart.title) +
         "</a:t></a:r></a:p></c:rich></c:tx><c:overlay val=\"0\"/></c:title><c:autoTitleDeleted val=\"0\"/>";
}

std::string dataLabelsXml(const ChartSpec& chart) {
  // Data labels are written only when a label size is set, and then they show the value and
  // nothing else.
  if (chart.dataLabelSize <= 0) return {};
  return "<c:dLbls>" + textProperties(chart.dataLabelSize) +
         "<c:showLegendKey val=\"0\"/><c:showVal val=\"1\"/><c:showCatName val=\"0\"/>"
         "<c:showSerName val=\"0\"/><c:showPercent val=\"0\"/><c:showBubbleSize val=\"0\"/></c:dLbls>";
}

std::string seriesLook(const ChartSpec& chart) {
  // An accent2 outline is written only for a positive lineWidth; on a line chart that outline is
  // the line itself.
  const std::string line = chart.lineWidth > 0
                               ? "<a:ln w=\"" + std::to_string(chart.lineWidth) +
                                     "\"><a:solidFill><a:schemeClr val=\"accent2\"/></a:solidFill></a:ln>"
                               : std::string();
  // A line chart gets circle markers of markerSize; a column chart gets an accent1 fill and does
  // not invert negative bars.
  if (chart.lines) {
    return "<c:spPr>" + line + "</c:spPr><c:marker><c:symbol val=\"circle\"/><c:size val=\"" +
           std::to_string(chart.markerSize) + "\"/></c:marker>";
  }
  return "<c:spPr><a:solidFill><a:schemeClr val=\"accent1\"/></a:solidFill>" + line +
         "</c:spPr><c:invertIfNegative val=\"0\"/>";
}

}  // namespace

std::string chartXml(const ChartSpec& chart, const std::string& workbookRelId) {
  // Categories and values pair one to one and at least one pair is needed; an empty or mismatched
  // spec throws before any XML is built.
  if (chart.categories.size() != chart.values.size() || chart.values.empty()) {
    throw std::invalid_argument("a chart needs one value per category");
  }
  // The data sits in rows 2 to n+1 of the sheet, below a header row. Three values give last "4"
  // and ranges $A$2:$A$4 and $B$2:$B$4, matching the cells workbookBytes writes.
  const std::string last = std::to_string(chart.values.size() + 1);
  std::string out = kXmlDeclaration;
  out += std::string("<c:chartSpace xmlns:c=\"") + kNsC + "\" xmlns:a=\"" + kNsA + "\" xmlns:r=\"" + kNsR +
         "\">";
  out += "<c:date1904 val=\"0\"/><c:roundedCorners val=\"0\"/><c:chart>" + titleXml(chart);
  // The lines flag picks the chart element; the series, axes and legend that follow are shared by
  // both kinds.
  out += chart.lines
             ? "<c:plotArea><c:layout/><c:lineChart><c:grouping val=\"standard\"/>"
             : "<c:plotArea><c:layout/><c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>";
  out += "<c:varyColors val=\"0\"/><c:ser><c:idx val=\"0\"/><c:order val=\"0\"/>";
  // The series name is read from B1, the header cell that workbookBytes fills with seriesName.
  out += "<c:tx><c:strRef><c:f>Sheet1!$B$1</c:f>" + stringCache({chart.seriesName}) + "</c:strRef></c:tx>";
  out += seriesLook(chart) + dataLabelsXml(chart);
  out += "<c:cat><c:strRef><c:f>Sheet1!$A$2:$A$" + last + "</c:f>" + stringCache(chart.categories) +
         "</c:strRef></c:cat>";
  out += "<c:val><c:numRef><c:f>Sheet1!$B$2:$B$" + last +
         "</c:f><c:numCache><c:formatCode>General</c:formatCode>"
         "<c:ptCount val=\"" +
         std::to_string(chart.values.size()) + "\"/>";
  // Each value gets a zero-based idx in the number cache, formatted by number() in the same way as
  // its worksheet cell.
  for (std::size_t i = 0; i < chart.values.size(); ++i) {
    out += "<c:pt idx=\"" + std::to_string(i) + "\"><c:v>" + number(chart.values[i]) + "</c:v></c:pt>";
  }
  out += "</c:numCache></c:numRef></c:val>";
  // A line series ends with smoothing off and the chart then shows markers; a column chart closes
  // with a gap width of 150.
  out += chart.lines ? "<c:smooth val=\"0\"/></c:ser><c:marker val=\"1\"/>"
                     : "</c:ser><c:gapWidth val=\"150\"/>";
  // These two ids tie the chart to the category and value axes defined below, and each axis names
  // the other in crossAx. Changing one id means changing every use of it.
  out += "<c:axId val=\"50010001\"/><c:axId val=\"50010002\"/>";
  out += chart.lines ? "</c:lineChart>" : "</c:barChart>";
  out +=
      "<c:catAx><c:axId val=\"50010001\"/><c:scaling><c:orientation val=\"minMax\"/></c:scaling>"
      "<c:delete val=\"0\"/><c:axPos val=\"b\"/><c:numFmt formatCode=\"General\" sourceLinked=\"1\"/>"
      "<c:majorTickMark val=\"out\"/><c:minorTickMark val=\"none\"/><c:tickLblPos val=\"nextTo\"/>" +
      textProperties(chart.axisTextSize) +
      "<c:crossAx val=\"50010002\"/><c:crosses val=\"autoZero\"/><c:auto val=\"1\"/><c:lblAlgn val=\"ctr\"/>"
      "<c:lblOffset val=\"100\"/><c:noMultiLvlLbl val=\"0\"/></c:catAx>";
  out +=
      "<c:valAx><c:axId val=\"50010002\"/><c:scaling><c:orientation val=\"minMax\"/></c:scaling>"
      "<c:delete val=\"0\"/><c:axPos val=\"l\"/><c:majorGridlines/>"
      "<c:numFmt formatCode=\"General\" sourceLinked=\"1\"/><c:majorTickMark val=\"out\"/>"
      "<c:minorTickMark val=\"none\"/><c:tickLblPos val=\"nextTo\"/>" +
      textProperties(chart.axisTextSize) +
      "<c:crossAx val=\"50010001\"/>"
      "<c:crosses val=\"autoZero\"/><c:crossBetween val=\"between\"/></c:valAx>";
  out += "</c:plotArea><c:legend><c:legendPos val=\"b\"/><c:overlay val=\"0\"/>" +
         textProperties(chart.axisTextSize) +
         "</c:legend>"
         "<c:plotVisOnly val=\"1\"/><c:dispBlanksAs val=\"gap\"/></c:chart>";
  // The chart's data points to the embedded workbook through the relationship id the caller
  // passes.
  out += "<c:externalData r:id=\"" + workbookRelId + "\"><c:autoUpdate val=\"0\"/></c:externalData>";
  out += "</c:chartSpace>";
  return out;
}

// Builds a one-sheet workbook package in memory and zips it. It holds the content types, the
// package relationship to the workbook, the workbook naming Sheet1, that workbook's relationship
// and the sheet itself.
std::string workbookBytes(const ChartSpec& chart) {
  const std::string ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  const std::string contentTypes =
      std::string(kXmlDeclaration) +
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
      "<Override PartName=\"/xl/workbook.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
      "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
      "</Types>";
  Relationships packageRels;
  packageRels.add(RelType::OfficeDocument, "xl/workbook.xml");
  // The sheet's r:id must match the Id of the single relationship in workbookRels below.
  const std::string workbook =
      std::string(kXmlDeclaration) + "<workbook xmlns=\"" + ns + "\" xmlns:r=\"" + kNsR +
      "\"><sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
  const std::string workbookRels =
      std::string(kXmlDeclaration) +
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" "
      "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
      "Target=\"worksheets/sheet1.xml\"/></Relationships>";

  // Writes an inline-string cell, so the package needs no shared-strings part.
  auto text = [](int column, int row, const std::string& value) {
    return "<c r=\"" + cellName(column, row) + "\" t=\"inlineStr\"><is><t>" + escapeXml(value) +
           "</t></is></c>";
  };
  std::string sheet = std::string(kXmlDeclaration) + "<worksheet xmlns=\"" + ns + "\"><sheetData>";
  sheet += "<row r=\"1\">" + text(1, 1, chart.seriesName) + "</row>";
  // Row i+2 holds category i in column A and value i in column B, under the series name in B1.
  for (std::size_t i = 0; i < chart.values.size(); ++i) {
    const int row = static_cast<int>(i) + 2;
    sheet += "<row r=\"" + std::to_string(row) + "\">" + text(0, row, chart.categories[i]) + "<c r=\"" +
             cellName(1, row) + "\"><v>" + number(chart.values[i]) + "</v></c></row>";
  }
  sheet += "</sheetData></worksheet>";

  return zipParts({{"[Content_Types].xml", contentTypes},
                   {"_rels/.rels", packageRels.xml()},
                   {"xl/workbook.xml", workbook},
                   {"xl/_rels/workbook.xml.rels", workbookRels},
                   {"xl/worksheets/sheet1.xml", sheet}});
}

std::string chartStyleXml() {
  // An entry of the style: references to the theme, its own text size and
  // outline.
  auto entry = [](const char* name, int size, int line) {
    // Every entry refers to the theme's minor font in text colour tx1.
    std::string xml = std::string("<cs:") + name +
                      "><cs:lnRef idx=\"0\"/><cs:fillRef idx=\"0\"/><cs:effectRef idx=\"0\"/><cs:fontRef "
                      "idx=\"minor\"><a:schemeClr val=\"tx1\"/></cs:fontRef>";
    // A zero line width writes no outline and a zero size writes no defRPr, as for axisTitle and
    // dataPoint below.
    if (line > 0) {
      xml += "<cs:spPr><a:ln w=\"" + std::to_string(line) +
             "\" cap=\"flat\"><a:solidFill><a:schemeClr val=\"tx1\"/></a:solidFill></a:ln></cs:spPr>";
    }
    if (size > 0) xml += "<cs:defRPr sz=\"" + std::to_string(size) + "\"/>";
    return xml + "</cs:" + name + ">";
  };
  return std::string(kXmlDeclaration) +
         "<cs:chartStyle xmlns:cs=\"http://schemas.microsoft.com/office/drawing/2012/chartStyle\" "
         "xmlns:a=\"" +
         kNsA + "\" id=\"201\">" + entry("axisTitle", 1330, 0) + entry("categoryAxis", 1197, 9525) +
         entry("chartArea", 1330, 9525) + entry("dataLabel", 1197, 0) + entry("dataPoint", 0, 19050) +
         entry("title", 1862, 0) + "</cs:chartStyle>";
}

std::string chartColorsXml() {
  // A fixed colour style cycling accent1 and accent2, with a second variation that modulates
  // luminance.
  return std::string(kXmlDeclaration) +
         "<cs:colorStyle xmlns:cs=\"http://schemas.microsoft.com/office/drawing/2012/chartStyle\" "
         "xmlns:a=\"" +
         kNsA +
         "\" meth=\"cycle\" id=\"10\"><a:schemeClr val=\"accent1\"/><a:schemeClr val=\"accent2\"/>"
         "<cs:variation/><cs:variation><a:lumMod val=\"60000\"/></cs:variation></cs:colorStyle>";
}

// A fixed waterfall chart titled Flow over four values, whose formula reads B2 to B5; only the
// relationship id to the workbook comes from the caller.
std::string chartExXml(const std::string& workbookRelId) {
  // Text properties of a given size, used for the title (1862) and the category axis (1197).
  auto text = [](int size) {
    return "<cx:txPr><a:bodyPr/><a:lstStyle/><a:p><a:pPr><a:defRPr sz=\"" + std::to_string(size) +
           "\"/></a:pPr><a:endParaRPr lang=\"en-US\"/></a:p></cx:txPr>";
  };
  std::string points;
  // Four fixed points, one of them negative, written with idx 0 to 3.
  const int values[] = {12, -4, 7, 15};
  for (int i = 0; i < 4; ++i)
    points += "<cx:pt idx=\"" + std::to_string(i) + "\">" + std::to_string(values[i]) + "</cx:pt>";
  return std::string(kXmlDeclaration) + "<cx:chartSpace xmlns:a=\"" + kNsA + "\" xmlns:r=\"" + kNsR +
         "\" xmlns:cx=\"http://schemas.microsoft.com/office/drawing/2014/chartex\"><cx:chartData>"
         "<cx:externalData r:id=\"" +
         workbookRelId +
         "\" cx:autoUpdate=\"0\"/><cx:data id=\"0\"><cx:numDim type=\"val\"><cx:f>Sheet1!$B$2:$B$5</cx:f>"
         "<cx:lvl ptCount=\"4\" formatCode=\"General\">" +
         points +
         "</cx:lvl></cx:numDim></cx:data></cx:chartData><cx:chart><cx:title pos=\"t\" align=\"ctr\" "
         "overlay=\"0\"><cx:tx><cx:txData><cx:v>Flow</cx:v></cx:txData></cx:tx>" +
         text(1862) +
         "</cx:title><cx:plotArea><cx:plotAreaRegion><cx:series layoutId=\"waterfall\" "
         "uniqueId=\"{6F1D2E3A-0B4C-4D5E-8F60-718293A4B5C6}\"><cx:spPr><a:ln w=\"19050\"><a:solidFill>"
         "<a:schemeClr val=\"accent1\"/></a:solidFill></a:ln></cx:spPr><cx:dataId val=\"0\"/></cx:series>"
         "</cx:plotAreaRegion><cx:axis id=\"0\"><cx:catScaling gapWidth=\"0.5\"/>" +
         text(1197) +
         "</cx:axis><cx:axis id=\"1\"><cx:valScaling/><cx:majorGridlines><cx:spPr><a:ln "
         "w=\"9525\"/></cx:spPr>"
         "</cx:majorGridlines></cx:axis></cx:plotArea></cx:chart></cx:chartSpace>";
}

}  // namespace deckweld::deckbuilder::detail
