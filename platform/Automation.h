// The presentation automation object model the join drives: application,
// presentations, presentation, slides, slide, slide range, shape range, fill
// format and colour values. The presentation engine (engine/) implements it;
// tests use a recording fake (tests/fakes). Every member may fail with a
// deckweld::Failure carrying an automation error number and description.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace deckweld::automation {

// Tri-state values.
constexpr int msoTrue = -1;
constexpr int msoFalse = 0;
constexpr int msoMixed = -2;

// Fill types.
constexpr int msoFillSolid = 1;
constexpr int msoFillPatterned = 2;
constexpr int msoFillGradient = 3;
constexpr int msoFillTextured = 4;
constexpr int msoFillBackground = 5;
constexpr int msoFillPicture = 6;
constexpr int msoFillMixed = -2;

// Texture types.
constexpr int msoTexturePreset = 1;
constexpr int msoTextureUserDefined = 2;

// Save formats.
constexpr int ppSaveAsPresentation = 1;          // PowerPoint 97-2003 presentation
constexpr int ppSaveAsOpenXMLPresentation = 24;  // Open XML presentation

// Paste index that means "after the last slide".
constexpr int kPasteAtEnd = -1;

// The class name under which the presentation server is registered, and the
// name (default value) its application object answers with.
inline constexpr const char* kApplicationClass = "PowerPoint.Application";
inline constexpr const char* kApplicationName = "Microsoft PowerPoint";

// A colour read from a fill. It can be assigned to a fill of another
// presentation: `rgb` is what the colour showed where it was read, `element`
// is the engine's own description of it (opaque to the join), which keeps an
// explicit colour explicit.
struct ColorValue {
  std::uint32_t rgb = 0;  // 0xRRGGBB
  std::string element;
};

// Opaque handles to a slide's design (master, layouts and theme) and colour
// scheme, read from one slide and assigned to another, possibly in another
// presentation of the same application.
class Design {
 public:
  virtual ~Design() = default;
  virtual std::string name() = 0;
};

class ColorScheme {
 public:
  virtual ~ColorScheme() = default;
  virtual std::uint32_t color(int index) = 0;  // 1..12 as the scheme colour indexes
};

class FillFormat {
 public:
  virtual ~FillFormat() = default;
  virtual int visible() = 0;
  virtual void setVisible(int value) = 0;
  virtual ColorValue foreColor() = 0;
  virtual void setForeColor(const ColorValue& color) = 0;
  virtual ColorValue backColor() = 0;
  virtual void setBackColor(const ColorValue& color) = 0;
  virtual int type() = 0;
  virtual int textureType() = 0;
  virtual int presetTexture() = 0;
  virtual int pattern() = 0;
  virtual double transparency() = 0;
  virtual void setTransparency(double value) = 0;
  virtual void solid() = 0;
  virtual void patterned(int pattern) = 0;
  virtual void presetTextured(int presetTexture) = 0;
  virtual void userPicture(const std::string& pictureFile) = 0;
};

class Background {
 public:
  virtual ~Background() = default;
  virtual std::shared_ptr<FillFormat> fill() = 0;
};

class ShapeRange {
 public:
  virtual ~ShapeRange() = default;
  virtual int count() = 0;
  virtual int visible() = 0;
  virtual void setVisible(int value) = 0;
};

// What a slide and a slide range have in common.
class SlideFormatting {
 public:
  virtual ~SlideFormatting() = default;
  virtual void copy() = 0;
  virtual std::shared_ptr<Design> design() = 0;
  virtual void setDesign(const std::shared_ptr<Design>& design) = 0;
  virtual std::shared_ptr<ColorScheme> colorScheme() = 0;
  virtual void setColorScheme(const std::shared_ptr<ColorScheme>& scheme) = 0;
  virtual int followMasterBackground() = 0;
  virtual void setFollowMasterBackground(int value) = 0;
  virtual std::shared_ptr<Background> background() = 0;
  virtual int displayMasterShapes() = 0;
  virtual void setDisplayMasterShapes(int value) = 0;
};

class SlideRange : public SlideFormatting {
 public:
  virtual int count() = 0;
};

class Slide : public SlideFormatting {
 public:
  virtual long slideId() = 0;
  virtual int slideIndex() = 0;
  virtual int shapesCount() = 0;
  virtual std::shared_ptr<ShapeRange> shapesRange() = 0;  // every shape of the slide
  // Writes an image of the slide; filter "PNG"; 0 x 0 means the default size.
  virtual void exportImage(const std::string& fileName, const std::string& filter, int scaleWidth,
                           int scaleHeight) = 0;
};

class Slides {
 public:
  virtual ~Slides() = default;
  virtual int count() = 0;
  virtual std::shared_ptr<Slide> item(int index) = 0;  // 1-based
  virtual std::shared_ptr<SlideRange> range() = 0;     // every slide
  virtual std::shared_ptr<SlideRange> paste(int index) = 0;
  // Range(first..last).Delete: the slides first to last (1-based) leave the
  // presentation, with what only they used.
  virtual void deleteRange(int first, int last) = 0;
};

// A presentation's slide size in EMU (914400 to the inch); 0 x 0 when the
// server cannot tell.
struct SlideSize {
  long long width = 0;
  long long height = 0;
  bool known() const { return width > 0 && height > 0; }
  bool operator==(const SlideSize&) const = default;
};

class Presentation {
 public:
  virtual ~Presentation() = default;
  virtual std::shared_ptr<Slides> slides() = 0;
  virtual std::string path() = 0;      // folder, no trailing separator except the root
  virtual std::string fullName() = 0;  // folder and name
  virtual std::string name() = 0;
  virtual void saveAs(const std::string& fileName, int fileFormat, int embedTrueTypeFonts = msoMixed) = 0;
  virtual void close() = 0;
  // Whether the last saveAs was held back in memory rather than written (see
  // Application::holdBackSaves); it reaches the file at a later save or at
  // completeSaves, or is lost when that fails.
  virtual bool lastSaveHeldBack() { return false; }
  // What the join reports about each input. A server that cannot tell
  // answers with an unknown size, not converted, and nothing lost.
  virtual SlideSize slideSize() { return {}; }
  // Whether the file was read through a converter (LibreOffice for 97-2003
  // and OpenDocument files) rather than as it is.
  virtual bool convertedOnOpen() { return false; }
  // What the presentation holds that a plain Open XML output cannot carry,
  // one short description each ("macros (vbaProject)").
  virtual std::vector<std::string> notCarriedOver() { return {}; }
};

class Presentations {
 public:
  virtual ~Presentations() = default;
  virtual int count() = 0;
  virtual std::shared_ptr<Presentation> item(int index) = 0;  // 1 = opened first
  virtual std::shared_ptr<Presentation> open(const std::string& fileName, int readOnly = msoFalse,
                                             int untitled = msoFalse, int withWindow = msoTrue) = 0;
};

class Application {
 public:
  virtual ~Application() = default;
  virtual std::string name() = 0;  // the default value
  virtual int visible() = 0;
  virtual void setVisible(int value) = 0;
  virtual std::shared_ptr<Presentations> presentations() = 0;
  virtual std::shared_ptr<Presentation> activePresentation() = 0;
  virtual void quit() = 0;

  // A caller that saves one file many times over (the join's output) lets
  // the application hold those saves back in memory and write them at
  // checkpoints, as long as it completes them at its end: the file is a whole
  // presentation as of some save at every moment. Completing writes the last
  // save, flushes the file to the disk with its folder and fails when either
  // cannot be done (the file then holds the last save that was written).
  // Both last beyond quit(). An application without checkpoints writes every
  // save at once.
  virtual void holdBackSaves(const std::string& /*fileName*/) {}
  virtual void completeSaves(const std::string& /*fileName*/) {}
};

}  // namespace deckweld::automation
