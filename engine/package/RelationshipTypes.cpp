/*
 * Maps relationship types between their URIs and the RelType enum, and file extensions to content
 * types. Each lookup is a linear scan of a constant table where the first exact, case-sensitive
 * match wins. kTypes lists each enumerator except Other once, each with a distinct URI, so
 * relTypeUri and relTypeOf invert each other for listed types. The content-type helpers compare
 * against fixed strings: the presentation main types declared with the enum, the extension table
 * and the '+xml' suffix rule.
 */
#include "engine/package/RelationshipTypes.h"

namespace deckweld::engine {

namespace {

// The shared prefix of the transitional officeDocument types. relTypeUri returns it bare for a
// type with no table entry, which among the current enumerators is only Other.
constexpr const char* kOd = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

struct TypeUri {
  RelType type;
  const char* uri;
};

// Holds the URIs that are written out. The two further spellings accepted on reading are tested in
// relTypeOf after this table misses. An enumerator added without an entry here would make
// relTypeUri return the bare prefix for it.
const TypeUri kTypes[] = {
    {RelType::OfficeDocument,
     "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument"},
    {RelType::ExtendedProperties,
     "http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties"},
    {RelType::CoreProperties,
     "http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties"},
    {RelType::Slide, "http://schemas.openxmlformats.org/officeDocument/2006/relationships/slide"},
    {RelType::SlideLayout, "http://schemas.openxmlformats.org/officeDocument/2006/relationships/slideLayout"},
    {RelType::SlideMaster, "http://schemas.openxmlformats.org/officeDocument/2006/relationships/slideMaster"},
    {RelType::NotesSlide, "http://schemas.openxmlformats.org/officeDocument/2006/relationships/notesSlide"},
    {RelType::NotesMaster, "http://schemas.openxmlformats.org/officeDocument/2006/relationships/notesMaster"},
    {RelType::HandoutMaster,
     "http://schemas.openxmlformats.org/officeDocument/2006/relationships/handoutMaster"},
    {RelType::Theme, "http://schemas.openxmlformats.org/officeDocument/2006/relationships/theme"},
    {RelType::ThemeOverride,
     "http://schemas.openxmlformats.org/officeDocument/2006/relationships/themeOverride"},
    {RelType::Image, "http://schemas.openxmlformats.org/officeDocument/2006/relationships/image"},
    {RelType::Audio, "http://schemas.openxmlformats.org/officeDocument/2006/relationships/audio"},
    {RelType::Video, "http://schemas.openxmlformats.org/officeDocument/2006/relationships/video"},
    {RelType::Media, "http://schemas.microsoft.com/office/2007/relationships/media"},
    {RelType::Chart, "http://schemas.openxmlformats.org/officeDocument/2006/relationships/chart"},
    {RelType::ChartEx, "http://schemas.microsoft.com/office/2014/relationships/chartEx"},
    {RelType::ChartStyle, "http://schemas.microsoft.com/office/2011/relationships/chartStyle"},
    {RelType::ChartColorStyle, "http://schemas.microsoft.com/office/2011/relationships/chartColorStyle"},
    {RelType::ChartUserShapes,
     "http://schemas.openxmlformats.org/officeDocument/2006/relationships/chartUserShapes"},
    {RelType::Package, "http://schemas.openxmlformats.org/officeDocument/2006/relationships/package"},
    {RelType::OleObject, "http://schemas.openxmlformats.org/officeDocument/2006/relationships/oleObject"},
    {RelType::Control, "http://schemas.openxmlformats.org/officeDocument/2006/relationships/control"},
    {RelType::DiagramData, "http://schemas.openxmlformats.org/officeDocument/2006/relationships/diagramData"},
    {RelType::DiagramLayout,
     "http://schemas.openxmlformats.org/officeDocument/2006/relationships/diagramLayout"},
    {RelType::DiagramQuickStyle,
     "http://schemas.openxmlformats.org/officeDocument/2006/relationships/diagramQuickStyle"},
    {RelType::DiagramColors,
     "http://schemas.openxmlformats.org/officeDocument/2006/relationships/diagramColors"},
    {RelType::DiagramDrawing, "http://schemas.microsoft.com/office/2007/relationships/diagramDrawing"},
    {RelType::Comments, "http://schemas.openxmlformats.org/officeDocument/2006/relationships/comments"},
    {RelType::CommentAuthors,
     "http://schemas.openxmlformats.org/officeDocument/2006/relationships/commentAuthors"},
    {RelType::ModernComments, "http://schemas.microsoft.com/office/2018/10/relationships/comments"},
    {RelType::Authors, "http://schemas.microsoft.com/office/2018/10/relationships/authors"},
    {RelType::Tags, "http://schemas.openxmlformats.org/officeDocument/2006/relationships/tags"},
    {RelType::CustomXml, "http://schemas.openxmlformats.org/officeDocument/2006/relationships/customXml"},
    {RelType::Hyperlink, "http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink"},
    {RelType::VmlDrawing, "http://schemas.openxmlformats.org/officeDocument/2006/relationships/vmlDrawing"},
    {RelType::VbaProject, "http://schemas.microsoft.com/office/2006/relationships/vbaProject"},
    {RelType::PresProps, "http://schemas.openxmlformats.org/officeDocument/2006/relationships/presProps"},
    {RelType::ViewProps, "http://schemas.openxmlformats.org/officeDocument/2006/relationships/viewProps"},
    {RelType::TableStyles, "http://schemas.openxmlformats.org/officeDocument/2006/relationships/tableStyles"},
    {RelType::Font, "http://schemas.openxmlformats.org/officeDocument/2006/relationships/font"},
    {RelType::Thumbnail, "http://schemas.openxmlformats.org/package/2006/relationships/metadata/thumbnail"},
};

struct ExtensionType {
  const char* extension;
  const char* contentType;
};

// Keys are lower-case extensions without the dot, as extensionOf produces them. Several keys share
// a type: jpg, jpeg and jpe give image/jpeg, and wdp and jpegxr give image/vnd.ms-photo.
const ExtensionType kExtensions[] = {
    {"xml", "application/xml"},
    {"rels", "application/vnd.openxmlformats-package.relationships+xml"},
    {"png", "image/png"},
    {"jpeg", "image/jpeg"},
    {"jpg", "image/jpeg"},
    {"jpe", "image/jpeg"},
    {"gif", "image/gif"},
    {"bmp", "image/bmp"},
    {"tif", "image/tiff"},
    {"tiff", "image/tiff"},
    {"emf", "image/x-emf"},
    {"wmf", "image/x-wmf"},
    {"svg", "image/svg+xml"},
    {"wdp", "image/vnd.ms-photo"},
    {"mp4", "video/mp4"},
    {"m4v", "video/mp4"},
    {"mov", "video/quicktime"},
    {"avi", "video/avi"},
    {"wmv", "video/x-ms-wmv"},
    {"mpg", "video/mpeg"},
    {"mpeg", "video/mpeg"},
    {"m4a", "audio/mp4"},
    {"mp3", "audio/mpeg"},
    {"wav", "audio/wav"},
    {"wma", "audio/x-ms-wma"},
    {"mid", "audio/midi"},
    {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
    {"xlsm", "application/vnd.ms-excel.sheet.macroEnabled.12"},
    {"xls", "application/vnd.ms-excel"},
    {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
    {"doc", "application/msword"},
    {"pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
    {"bin", "application/vnd.openxmlformats-officedocument.oleObject"},
    {"vml", "application/vnd.openxmlformats-officedocument.vmlDrawing"},
    {"fntdata", "application/x-fontdata"},
    {"odttf", "application/vnd.openxmlformats-officedocument.obfuscatedFont"},
    {"jpegxr", "image/vnd.ms-photo"},
};

}  // namespace

const char* relTypeUri(RelType type) {
  // Each type appears once in the table, so the first hit is the only one.
  for (const auto& entry : kTypes) {
    if (entry.type == type) return entry.uri;
  }
  return kOd;
}

RelType relTypeOf(std::string_view uri) {
  for (const auto& entry : kTypes) {
    // Exact byte comparison, so a URI differing in letter case or carrying trailing spaces falls
    // through to Other.
    if (uri == entry.uri) return entry.type;
  }
  // PowerPoint 2010 and later write the 2007 "image" type for some pictures
  // under the Microsoft namespace; the rest are unknown to the engine.
  if (uri == "http://schemas.microsoft.com/office/2007/relationships/hdphoto") return RelType::Image;
  // This other image URI also maps to Image; converting back with relTypeUri yields the table's
  // transitional URI, not this one.
  if (uri == "http://purl.oclc.org/ooxml/officeDocument/relationships/image") return RelType::Image;
  return RelType::Other;
}

bool isPresentationMainType(std::string_view contentType) {
  // Exact comparison against the seven presentation-family main types, including the template,
  // slideshow, macro-enabled and add-in ones. The plain XML type, or a type with a parameter such
  // as '; charset', does not match.
  for (const char* type : {contenttype::kPresentation, contenttype::kSlideShow, contenttype::kTemplate,
                           contenttype::kMacroPresentation, contenttype::kMacroSlideShow,
                           contenttype::kMacroTemplate, contenttype::kAddIn}) {
    if (contentType == type) return true;
  }
  return false;
}

std::string contentTypeForExtension(std::string_view extension) {
  for (const auto& entry : kExtensions) {
    if (extension == entry.extension) return entry.contentType;
  }
  // Extensions absent from the table, or given in upper case, get the generic binary type: 'PNG'
  // returns application/octet-stream while 'png' returns image/png.
  return "application/octet-stream";
}

bool isParsableXml(std::string_view contentType) {
  // Any type mentioning vmlDrawing is refused first, whatever its suffix, so VML stays unparsed
  // even when written with '+xml'.
  if (contentType.find("vmlDrawing") != std::string_view::npos) return false;
  // Otherwise a '+xml' suffix is enough: the theme type and 'image/svg+xml' both count as
  // parsable, while the oleObject type does not.
  if (contentType.size() >= 4 && contentType.substr(contentType.size() - 4) == "+xml") return true;
  return contentType == "application/xml" || contentType == "text/xml";
}

}  // namespace deckweld::engine
