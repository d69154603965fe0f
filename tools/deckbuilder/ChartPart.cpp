// The chart part (a clustered column chart of one series) and the small
// spreadsheet package embedded beside it that holds the chart's data.
#include <cstdio>
#include <stdexcept>

#include "tools/deckbuilder/PartXml.h"

namespace deckweld::deckbuilder::detail {
namespace {

std::string number(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.15g", value);
  return buffer;
}

// Column letter of a zero-based column (A, B, ... enough for two columns).
std::string cellName(int column, int row) {
  return std::string(1, static_cast<char>('A' + column)) + std::to_string(row);
}

std::string stringCache(const std::vector<std::string>& values) {
  std::string out = "<c:strCache><c:ptCount val=\"" + std::to_string(values.size()) + "\"/>";
  for (std::size_t i = 0; i < values.size(); ++i) {
    out += "<c:pt idx=\"" + std::to_string(i) + "\"><c:v>" + escapeXml(values[i]) + "</c:v></c:pt>";
  }
  return out + "</c:strCache>";
}

// Text properties stating a size: c:txPr of an axis, the legend, data labels.
std::string textProperties(int size) {
  if (size <= 0) return {};
  return "<c:txPr><a:bodyPr/><a:lstStyle/><a:p><a:pPr><a:defRPr sz=\"" + std::to_string(size) +
         "\"/></a:pPr><a:endParaRPr lang=\"en-GB\"/></a:p></c:txPr>";
}

std::string titleXml(const ChartSpec& chart) {
  if (chart.title.empty()) return "<c:autoTitleDeleted val=\"1\"/>";
  const std::string size = std::to_string(chart.titleSize);
  return "<c:title><c:tx><c:rich><a:bodyPr/><a:lstStyle/><a:p><a:pPr><a:defRPr sz=\"" + size +
         "\"/></a:pPr><a:r><a:rPr lang=\"en-GB\" sz=\"" + size + "\"/><a:t>" + escapeXml(chart.title) +
         "</a:t></a:r></a:p></c:rich></c:tx><c:overlay val=\"0\"/></c:title><c:autoTitleDeleted val=\"0\"/>";
}

std::string dataLabelsXml(const ChartSpec& chart) {
  if (chart.dataLabelSize <= 0) return {};
  return "<c:dLbls>" + textProperties(chart.dataLabelSize) +
         "<c:showLegendKey val=\"0\"/><c:showVal val=\"1\"/><c:showCatName val=\"0\"/>"
         "<c:showSerName val=\"0\"/><c:showPercent val=\"0\"/><c:showBubbleSize val=\"0\"/></c:dLbls>";
}

std::string seriesLook(const ChartSpec& chart) {
  const std::string line = chart.lineWidth > 0
                               ? "<a:ln w=\"" + std::to_string(chart.lineWidth) +
                                     "\"><a:solidFill><a:schemeClr val=\"accent2\"/></a:solidFill></a:ln>"
                               : std::string();
  if (chart.lines) {
    return "<c:spPr>" + line + "</c:spPr><c:marker><c:symbol val=\"circle\"/><c:size val=\"" +
           std::to_string(chart.markerSize) + "\"/></c:marker>";
  }
  return "<c:spPr><a:solidFill><a:schemeClr val=\"accent1\"/></a:solidFill>" + line +
         "</c:spPr><c:invertIfNegative val=\"0\"/>";
}

}  // namespace

std::string chartXml(const ChartSpec& chart, const std::string& workbookRelId) {
  if (chart.categories.size() != chart.values.size() || chart.values.empty()) {
    throw std::invalid_argument("a chart needs one value per category");
  }
  const std::string last = std::to_string(chart.values.size() + 1);
  std::string out = kXmlDeclaration;
  out += std::string("<c:chartSpace xmlns:c=\"") + kNsC + "\" xmlns:a=\"" + kNsA + "\" xmlns:r=\"" + kNsR +
         "\">";
  out += "<c:date1904 val=\"0\"/><c:roundedCorners val=\"0\"/><c:chart>" + titleXml(chart);
  out += chart.lines
             ? "<c:plotArea><c:layout/><c:lineChart><c:grouping val=\"standard\"/>"
             : "<c:plotArea><c:layout/><c:barChart><c:barDir val=\"col\"/><c:grouping val=\"clustered\"/>";
  out += "<c:varyColors val=\"0\"/><c:ser><c:idx val=\"0\"/><c:order val=\"0\"/>";
  out += "<c:tx><c:strRef><c:f>Sheet1!$B$1</c:f>" + stringCache({chart.seriesName}) + "</c:strRef></c:tx>";
  out += seriesLook(chart) + dataLabelsXml(chart);
  out += "<c:cat><c:strRef><c:f>Sheet1!$A$2:$A$" + last + "</c:f>" + stringCache(chart.categories) +
         "</c:strRef></c:cat>";
  out += "<c:val><c:numRef><c:f>Sheet1!$B$2:$B$" + last +
         "</c:f><c:numCache><c:formatCode>General</c:formatCode>"
         "<c:ptCount val=\"" +
         std::to_string(chart.values.size()) + "\"/>";
  for (std::size_t i = 0; i < chart.values.size(); ++i) {
    out += "<c:pt idx=\"" + std::to_string(i) + "\"><c:v>" + number(chart.values[i]) + "</c:v></c:pt>";
  }
  out += "</c:numCache></c:numRef></c:val>";
  out += chart.lines ? "<c:smooth val=\"0\"/></c:ser><c:marker val=\"1\"/>"
                     : "</c:ser><c:gapWidth val=\"150\"/>";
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
  out += "<c:externalData r:id=\"" + workbookRelId + "\"><c:autoUpdate val=\"0\"/></c:externalData>";
  out += "</c:chartSpace>";
  return out;
}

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
  const std::string workbook =
      std::string(kXmlDeclaration) + "<workbook xmlns=\"" + ns + "\" xmlns:r=\"" + kNsR +
      "\"><sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
  const std::string workbookRels =
      std::string(kXmlDeclaration) +
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" "
      "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
      "Target=\"worksheets/sheet1.xml\"/></Relationships>";

  auto text = [](int column, int row, const std::string& value) {
    return "<c r=\"" + cellName(column, row) + "\" t=\"inlineStr\"><is><t>" + escapeXml(value) +
           "</t></is></c>";
  };
  std::string sheet = std::string(kXmlDeclaration) + "<worksheet xmlns=\"" + ns + "\"><sheetData>";
  sheet += "<row r=\"1\">" + text(1, 1, chart.seriesName) + "</row>";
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

}  // namespace deckweld::deckbuilder::detail
