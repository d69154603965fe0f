/*
 * Implements the automation objects a presentation's slides are reached through: the Slides
 * collection, a single slide, a slide range, and the design, colour scheme, shape range and
 * background objects taken from a slide. A slide and a slide range both delegate to a
 * SlideFormattingOver that holds the instance and a list of SlideModel. Every call first checks
 * that the instance runs and calls requireOpen on each slide involved. Copy fills the instance's
 * clipboard with each slide's shared document and part name, and Paste on any Slides reads it back
 * and appends the slides through pasteSlides. Tri-state properties combine the per-slide readings
 * into one value, and readBriefly lets go of large slide XML that was parsed only for that
 * reading.
 */
#include "engine/automation/SlideObjects.h"

#include "engine/automation/EngineInstance.h"
#include "engine/automation/PresentationObject.h"
#include "engine/automation/SlideClipboard.h"
#include "engine/drawing/SlideDrawing.h"
#include "engine/model/PresentationDocument.h"
#include "engine/package/EngineFailure.h"
#include "engine/package/Part.h"
#include "engine/package/Xml.h"
#include "engine/transfer/SlideTransfer.h"

namespace deckweld::engine {

namespace {

// One SlideModel per slide, in the document's slide order, each sharing the document.
std::vector<SlideModel> slidesOf(const std::shared_ptr<PresentationDocument>& document) {
  std::vector<SlideModel> list;
  list.reserve(document->slides().size());
  for (const auto& entry : document->slides()) list.emplace_back(document, entry.part);
  return list;
}

// The reading of a tri-state over several slides: the common value, or mixed.
template <typename Read>
int combined(const std::vector<SlideModel>& slides, Read read) {
  // With no slides the result is 0; the callers call first() beforehand so that an empty range
  // fails instead.
  int value = 0;
  for (std::size_t i = 0; i < slides.size(); ++i) {
    const int one = read(slides[i]);
    if (i == 0) {
      value = one;
    } else if (one != value) {
      // Readings 1, 1, 0 give msoMixed at the third slide; readings 1, 1 give 1.
      return automation::msoMixed;
    }
  }
  return value;
}

// Reads slides for a moment: a slide whose XML the read parsed, and which
// takes a large share of its package's budget, is let go again afterwards.
template <typename Read>
auto readBriefly(const std::vector<SlideModel>& slides, Read read) {
  // Records which slides already had parsed XML before the read, so that only XML parsed by the
  // read itself is released, and only when its part reports it as large.
  std::vector<bool> parsed;
  for (const SlideModel& slide : slides) parsed.push_back(slide.slide().xmlLoaded());
  auto release = [&] {
    for (std::size_t i = 0; i < slides.size(); ++i) {
      Part& part = slides[i].slide();
      if (!parsed[i] && part.xmlIsLarge()) part.releaseXml();
    }
  };
  // The release runs whether the read returns or throws; a thrown exception is passed on
  // unchanged.
  try {
    auto value = read();
    release();
    return value;
  } catch (...) {
    release();
    throw;
  }
}

}  // namespace

// --- Slides ---------------------------------------------------------------

SlidesObject::SlidesObject(std::shared_ptr<PresentationObject> presentation)
    : presentation_(std::move(presentation)) {}

int SlidesObject::count() {
  presentation_->requireOpen();
  return static_cast<int>(presentation_->document()->slides().size());
}

std::shared_ptr<automation::Slide> SlidesObject::item(int index) {
  presentation_->requireOpen();
  const auto& document = presentation_->document();
  const auto& slides = document->slides();
  if (index < 1 || static_cast<std::size_t>(index) > slides.size()) {
    failAutomation("Slides.Item: " + presentation_->fullName() + " has no slide number " +
                   std::to_string(index) + " (it has " + std::to_string(slides.size()) + ").");
  }
  return std::make_shared<SlideObject>(
      presentation_->instance(), SlideModel(document, slides[static_cast<std::size_t>(index) - 1].part));
}

std::shared_ptr<automation::SlideRange> SlidesObject::range() {
  presentation_->requireOpen();
  return std::make_shared<SlideRangeObject>(presentation_->instance(), slidesOf(presentation_->document()));
}

std::shared_ptr<automation::SlideRange> SlidesObject::paste(int index) {
  presentation_->requireOpen();
  const auto& document = presentation_->document();
  const int count = static_cast<int>(document->slides().size());
  // Only appending is accepted: with 5 slides, index -1 or 6 pastes after slide 5, while index 3
  // fails.
  if (index != automation::kPasteAtEnd && index != count + 1) {
    failAutomation("Slides.Paste: pasting at position " + std::to_string(index) +
                   " is not supported; slides are pasted after the last slide (index -1).");
  }
  const SlideClipboard& clipboard = presentation_->instance()->clipboard();
  // The clipboard is shared by the whole instance, so slides copied from any presentation of it
  // can be pasted here.
  if (clipboard.empty()) failAutomation("Slides.Paste: the clipboard holds no slides.");
  std::vector<SlideSource> sources;
  // The clipboard holds each source document by shared pointer, so the sources stay readable even
  // when the presentation they were copied from has been closed.
  for (const CopiedSlide& copied : clipboard.slides()) sources.push_back({copied.document, copied.slidePart});
  const std::vector<std::string> pasted = pasteSlides(*document, sources);
  std::vector<SlideModel> slides;
  // The returned range covers only the new slides, in the order pasteSlides reports their parts.
  for (const std::string& part : pasted) slides.emplace_back(document, part);
  return std::make_shared<SlideRangeObject>(presentation_->instance(), std::move(slides));
}

void SlidesObject::deleteRange(int first, int last) {
  presentation_->requireOpen();
  const auto& document = presentation_->document();
  const int count = static_cast<int>(document->slides().size());
  // The range is 1-based and inclusive: with 4 slides, first 2 and last 4 remove three slides,
  // while last 5 or first 0 fail.
  if (first < 1 || last < first || last > count) {
    failAutomation("Slides.Range.Delete: " + presentation_->fullName() + " has no slides " +
                   std::to_string(first) + " to " + std::to_string(last) + " (it has " +
                   std::to_string(count) + ").");
  }
  std::vector<std::string> parts;
  // All the part names are taken before anything is removed, so that every index refers to the
  // slide list as it was.
  for (int index = first; index <= last; ++index)
    parts.push_back(document->slides()[static_cast<std::size_t>(index) - 1].part);
  // Sections, custom shows and jumps that named these slides lose them, and
  // parts no slide left uses go, as for slides that cannot be pasted.
  document->removeSlides(parts);
}

// --- Design and colour scheme -----------------------------------------------

DesignObject::DesignObject(SlideModel slide)
    : slide_(std::move(slide)), layoutPart_(slide_.layout().name()) {}

std::string DesignObject::name() {
  slide_.requireOpen();
  // The layout part name is captured when the object is made, and its master and theme are looked
  // up again on each call; the name reported is the theme element's name attribute.
  Part& layout = slide_.package().part(layoutPart_);
  Part& master = slide_.document().masterOf(layout);
  Part& theme = slide_.document().themeOf(master);
  return theme.xml().document_element().attribute("name").value();
}

ColorSchemeObject::ColorSchemeObject(SlideModel slide)
    : slide_(std::move(slide)), themePart_(slide_.theme().name()) {}

std::uint32_t ColorSchemeObject::color(int index) {
  slide_.requireOpen();
  static const char* const kSlots[] = {"dk1",     "lt1",     "dk2",     "lt2",     "accent1", "accent2",
                                       "accent3", "accent4", "accent5", "accent6", "hlink",   "folHlink"};
  // Index 1 to 12 selects a slot in kSlots: 1 is dk1, 5 is accent1, 12 is folHlink.
  if (index < 1 || index > 12)
    failAutomation("ColorScheme.Colors: there is no scheme colour " + std::to_string(index));
  Part& theme = slide_.package().part(themePart_);
  pugi::xml_node elements = childInNamespace(theme.xml().document_element(), ns::kDrawing, "themeElements");
  pugi::xml_node slot = childInNamespace(childInNamespace(elements, ns::kDrawing, "clrScheme"), ns::kDrawing,
                                         kSlots[index - 1]);
  // The first child that is an srgbClr with a val, or a sysClr with a lastClr, is read as hex:
  // "1F497D" gives 0x1F497D. A missing slot or only other colour kinds give 0.
  for (pugi::xml_node colour = slot.first_child(); colour; colour = colour.next_sibling()) {
    const char* value = nullptr;
    if (localName(colour) == "srgbClr") value = colour.attribute("val").value();
    if (localName(colour) == "sysClr") value = colour.attribute("lastClr").value();
    if (value && *value) return static_cast<std::uint32_t>(std::strtoul(value, nullptr, 16));
  }
  return 0;
}

// --- Shape range and background ---------------------------------------------

int countShapes(const SlideModel& slide) {
  pugi::xml_node tree =
      childInNamespace(childInNamespace(slide.slideXml().document_element(), ns::kPresentation, "cSld"),
                       ns::kPresentation, "spTree");
  int count = 0;
  for (pugi::xml_node child = tree.first_child(); child; child = child.next_sibling()) {
    // Skips non-element nodes and the tree's own property and extension elements; every other
    // child counts as one shape, a group included.
    if (child.type() != pugi::node_element) continue;
    const std::string_view local = localName(child);
    if (local == "nvGrpSpPr" || local == "grpSpPr" || local == "extLst") continue;
    ++count;
  }
  return count;
}

ShapeRangeObject::ShapeRangeObject(SlideModel slide) : slide_(std::move(slide)) {}

int ShapeRangeObject::count() {
  slide_.requireOpen();
  return countShapes(slide_);
}

int ShapeRangeObject::visible() {
  slide_.requireOpen();
  return shapesVisible(slide_);
}

void ShapeRangeObject::setVisible(int value) {
  slide_.requireOpen();
  setShapesVisible(slide_, value);
}

BackgroundObject::BackgroundObject(SlideModel slide) : slide_(std::move(slide)) {}

std::shared_ptr<automation::FillFormat> BackgroundObject::fill() {
  slide_.requireOpen();
  return backgroundFill(slide_);
}

// --- Formatting over slides -----------------------------------------------

const SlideModel& SlideFormattingOver::first() const {
  // Fails on an empty range rather than returning a slide that is not there.
  if (slides_.empty()) failAutomation("The slide range is empty.");
  return slides_.front();
}

void SlideFormattingOver::requireOpen() const {
  instance_->requireRunning();
  for (const SlideModel& slide : slides_) slide.requireOpen();
}

void SlideFormattingOver::copy() {
  requireOpen();
  // Copying replaces whatever the clipboard held.
  if (slides_.empty()) failAutomation("Copy: the slide range is empty; there is nothing to copy.");
  std::vector<CopiedSlide> copied;
  for (const SlideModel& slide : slides_) copied.push_back({slide.sharedDocument(), slide.slidePartName()});
  instance_->clipboard().put(std::move(copied));
}

std::shared_ptr<automation::Design> SlideFormattingOver::design() {
  requireOpen();
  return std::make_shared<DesignObject>(first());
}

void SlideFormattingOver::setDesign(const std::shared_ptr<automation::Design>& design) {
  requireOpen();
  // Only a design made by this engine is accepted, and its slide must still be open, because the
  // layout is read from that slide's package.
  auto* source = dynamic_cast<DesignObject*>(design.get());
  if (!source) failAutomation("Design: the value is not a design of this application.");
  source->slide().requireOpen();
  PresentationDocument& from = source->slide().document();
  Part& layout = from.package().part(source->layoutPart());
  for (const SlideModel& slide : slides_) applyDesign(slide.document(), slide.slide(), from, layout);
}

std::shared_ptr<automation::ColorScheme> SlideFormattingOver::colorScheme() {
  requireOpen();
  return std::make_shared<ColorSchemeObject>(first());
}

void SlideFormattingOver::setColorScheme(const std::shared_ptr<automation::ColorScheme>& scheme) {
  requireOpen();
  auto* source = dynamic_cast<ColorSchemeObject*>(scheme.get());
  if (!source) failAutomation("ColorScheme: the value is not a colour scheme of this application.");
  source->slide().requireOpen();
  PresentationDocument& from = source->slide().document();
  Part& theme = from.package().part(source->themePart());
  for (const SlideModel& slide : slides_) applyColorScheme(slide.document(), slide.slide(), from, theme);
}

int SlideFormattingOver::followMasterBackground() {
  requireOpen();
  // Called only for its failure on an empty range, before the readings are combined.
  first();
  return readBriefly(slides_, [&] {
    return combined(slides_, [](const SlideModel& slide) { return engine::followMasterBackground(slide); });
  });
}

void SlideFormattingOver::setFollowMasterBackground(int value) {
  requireOpen();
  for (const SlideModel& slide : slides_) engine::setFollowMasterBackground(slide, value);
}

std::shared_ptr<automation::Background> SlideFormattingOver::background() {
  requireOpen();
  return std::make_shared<BackgroundObject>(first());
}

int SlideFormattingOver::displayMasterShapes() {
  requireOpen();
  first();
  return readBriefly(slides_, [&] {
    return combined(slides_, [](const SlideModel& slide) { return engine::displayMasterShapes(slide); });
  });
}

void SlideFormattingOver::setDisplayMasterShapes(int value) {
  requireOpen();
  for (const SlideModel& slide : slides_) engine::setDisplayMasterShapes(slide, value);
}

// --- Slide and slide range ------------------------------------------------

SlideObject::SlideObject(std::shared_ptr<EngineInstance> instance, SlideModel slide)
    : over_(std::move(instance), {std::move(slide)}) {}

long SlideObject::slideId() {
  over_.requireOpen();
  return over_.first().slideId();
}

int SlideObject::slideIndex() {
  over_.requireOpen();
  return over_.first().slideIndex();
}

int SlideObject::shapesCount() {
  over_.requireOpen();
  // Counting shapes parses the slide's XML; read briefly, a large slide not parsed before is let
  // go again afterwards.
  return readBriefly(over_.slides(), [&] { return countShapes(over_.first()); });
}

std::shared_ptr<automation::ShapeRange> SlideObject::shapesRange() {
  over_.requireOpen();
  return std::make_shared<ShapeRangeObject>(over_.first());
}

void SlideObject::exportImage(const std::string& fileName, const std::string& filter, int scaleWidth,
                              int scaleHeight) {
  over_.requireOpen();
  exportSlide(over_.first(), fileName, filter, scaleWidth, scaleHeight);
}

// The range keeps the slides it is given, in that order, as one formatting target.
SlideRangeObject::SlideRangeObject(std::shared_ptr<EngineInstance> instance, std::vector<SlideModel> slides)
    : over_(std::move(instance), std::move(slides)) {}

int SlideRangeObject::count() {
  over_.requireOpen();
  // The count is the number of slides held, read without parsing any slide.
  return static_cast<int>(over_.slides().size());
}

}  // namespace deckweld::engine
