// The relationship types and content types the engine acts on, in one table
// each. Everything else is carried along as it is.
#pragma once

#include <string>
#include <string_view>

namespace deckweld::engine {

enum class RelType {
  Other,
  OfficeDocument,
  ExtendedProperties,
  CoreProperties,
  Slide,
  SlideLayout,
  SlideMaster,
  NotesSlide,
  NotesMaster,
  HandoutMaster,
  Theme,
  ThemeOverride,
  Image,
  Audio,
  Video,
  Media,
  Chart,
  ChartEx,
  ChartStyle,
  ChartColorStyle,
  ChartUserShapes,
  Package,
  OleObject,
  Control,
  DiagramData,
  DiagramLayout,
  DiagramQuickStyle,
  DiagramColors,
  DiagramDrawing,
  Comments,
  CommentAuthors,
  ModernComments,
  Authors,
  Tags,
  CustomXml,
  Hyperlink,
  VmlDrawing,
  VbaProject,
  PresProps,
  ViewProps,
  TableStyles,
  Font,
  Thumbnail,
};

// The transitional URI of a type.
const char* relTypeUri(RelType type);
// The type of a relationship type URI (Strict URIs already translated).
RelType relTypeOf(std::string_view uri);

namespace contenttype {
inline constexpr const char* kPresentation =
    "application/vnd.openxmlformats-officedocument.presentationml.presentation.main+xml";
inline constexpr const char* kSlideShow =
    "application/vnd.openxmlformats-officedocument.presentationml.slideshow.main+xml";
inline constexpr const char* kTemplate =
    "application/vnd.openxmlformats-officedocument.presentationml.template.main+xml";
inline constexpr const char* kMacroPresentation =
    "application/vnd.ms-powerpoint.presentation.macroEnabled.main+xml";
inline constexpr const char* kMacroSlideShow =
    "application/vnd.ms-powerpoint.slideshow.macroEnabled.main+xml";
inline constexpr const char* kMacroTemplate = "application/vnd.ms-powerpoint.template.macroEnabled.main+xml";
inline constexpr const char* kAddIn = "application/vnd.ms-powerpoint.addin.macroEnabled.main+xml";
inline constexpr const char* kSlide =
    "application/vnd.openxmlformats-officedocument.presentationml.slide+xml";
inline constexpr const char* kSlideLayout =
    "application/vnd.openxmlformats-officedocument.presentationml.slideLayout+xml";
inline constexpr const char* kSlideMaster =
    "application/vnd.openxmlformats-officedocument.presentationml.slideMaster+xml";
inline constexpr const char* kNotesSlide =
    "application/vnd.openxmlformats-officedocument.presentationml.notesSlide+xml";
inline constexpr const char* kNotesMaster =
    "application/vnd.openxmlformats-officedocument.presentationml.notesMaster+xml";
inline constexpr const char* kTheme = "application/vnd.openxmlformats-officedocument.theme+xml";
inline constexpr const char* kCommentAuthors =
    "application/vnd.openxmlformats-officedocument.presentationml.commentAuthors+xml";
inline constexpr const char* kAuthors = "application/vnd.ms-powerpoint.authors+xml";
inline constexpr const char* kRelationships = "application/vnd.openxmlformats-package.relationships+xml";
inline constexpr const char* kXml = "application/xml";
inline constexpr const char* kExtendedProperties =
    "application/vnd.openxmlformats-officedocument.extended-properties+xml";
}  // namespace contenttype

// Whether the main content type is one of the presentation family.
bool isPresentationMainType(std::string_view contentType);

// A content type for a file extension, for Defaults of new extensions.
std::string contentTypeForExtension(std::string_view extension);

// Whether a part of this content type is XML that the engine may parse (VML
// and binary parts are never parsed).
bool isParsableXml(std::string_view contentType);

}  // namespace deckweld::engine
