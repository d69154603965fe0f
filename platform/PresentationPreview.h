// A quick look at a presentation file, taken without opening it for a join:
// what the file list shows when the pointer rests on an entry. The engine
// reads it (engine/preview); the window asks for it on a thread of its own so
// that the list never waits for a large or slow file.
#pragma once

#include <cstdint>
#include <string>

namespace deckweld {

struct PresentationFacts {
  enum class Kind {
    Unreadable,         // not a presentation the system can read; see errorNumber
    OpenXml,            // a zip package (.pptx and its family)
    OpenDocument,       // an OpenDocument presentation (.odp)
    Legacy97,           // a PowerPoint 97-2003 file; read through LibreOffice at a join
    PasswordProtected,  // an encrypted package
  };
  Kind kind = Kind::Unreadable;
  int slides = -1;             // -1: not known without converting the file
  std::int64_t widthEmu = 0;   // the slide size; 0 x 0: not known
  std::int64_t heightEmu = 0;  //
  // The picture of the first slide the file carries (JPEG, PNG, ... as
  // stored), at most kMaxThumbnailBytes; empty when there is none.
  std::string thumbnail;
  std::uint64_t fileSize = 0;
  // Why the file could not be read (Unreadable only): a run-time error number
  // and a short description without the file's name.
  long errorNumber = 0;
  std::string errorDescription;
};

// A stored thumbnail larger than this is left out rather than read: it is
// shown at a few hundred pixels, and a picture that size never needs more.
inline constexpr std::uint64_t kMaxThumbnailBytes = 2u << 20;

class PresentationPreview {
 public:
  virtual ~PresentationPreview() = default;
  // The facts of the file at `path`; never fails (an unreadable file comes
  // back as Kind::Unreadable). Called on worker threads, several at once.
  virtual PresentationFacts read(const std::string& path) const = 0;
};

}  // namespace deckweld
