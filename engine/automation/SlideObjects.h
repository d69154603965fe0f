// The slide-level automation objects: the slide collection of a presentation,
// a slide, a slide range, and the design, colour scheme, shape range and
// background handles read from them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/model/SlideModel.h"
#include "platform/Automation.h"

namespace deckweld::engine {

class EngineInstance;
class PresentationObject;

// A slide collection bound to one presentation, which its shared pointer keeps alive while the
// collection is held.
class SlidesObject : public automation::Slides {
 public:
  explicit SlidesObject(std::shared_ptr<PresentationObject> presentation);
  int count() override;
  std::shared_ptr<automation::Slide> item(int index) override;
  std::shared_ptr<automation::SlideRange> range() override;
  std::shared_ptr<automation::SlideRange> paste(int index) override;
  void deleteRange(int first, int last) override;

 private:
  std::shared_ptr<PresentationObject> presentation_;
};

// The design of a slide: its layout and, through it, master and theme.
class DesignObject : public automation::Design {
 public:
  explicit DesignObject(SlideModel slide);
  std::string name() override;
  const SlideModel& slide() const { return slide_; }
  const std::string& layoutPart() const { return layoutPart_; }

 private:
  SlideModel slide_;
  std::string layoutPart_;
};

// The colour scheme of a slide: that of its master's theme.
class ColorSchemeObject : public automation::ColorScheme {
 public:
  explicit ColorSchemeObject(SlideModel slide);
  std::uint32_t color(int index) override;
  const SlideModel& slide() const { return slide_; }
  const std::string& themePart() const { return themePart_; }

 private:
  SlideModel slide_;
  std::string themePart_;
};

// Reports and changes shape visibility over one slide's shapes; visibility is passed as an int.
class ShapeRangeObject : public automation::ShapeRange {
 public:
  explicit ShapeRangeObject(SlideModel slide);
  int count() override;
  int visible() override;
  void setVisible(int value) override;

 private:
  SlideModel slide_;
};

// Reads a slide's background fill as a `FillFormat`.
class BackgroundObject : public automation::Background {
 public:
  explicit BackgroundObject(SlideModel slide);
  std::shared_ptr<automation::FillFormat> fill() override;

 private:
  SlideModel slide_;
};

// What slides and slide ranges share: the formatting members over one or
// more slides.
class SlideFormattingOver {
 public:
  SlideFormattingOver(std::shared_ptr<EngineInstance> instance, std::vector<SlideModel> slides)
      : instance_(std::move(instance)), slides_(std::move(slides)) {}
  void copy();
  std::shared_ptr<automation::Design> design();
  void setDesign(const std::shared_ptr<automation::Design>& design);
  std::shared_ptr<automation::ColorScheme> colorScheme();
  void setColorScheme(const std::shared_ptr<automation::ColorScheme>& scheme);
  int followMasterBackground();
  void setFollowMasterBackground(int value);
  std::shared_ptr<automation::Background> background();
  int displayMasterShapes();
  void setDisplayMasterShapes(int value);

  const std::vector<SlideModel>& slides() const { return slides_; }
  // The slide that single-value queries over the group can read.
  const SlideModel& first() const;
  // Fails unless every slide's presentation is open in a running instance.
  void requireOpen() const;

 private:
  std::shared_ptr<EngineInstance> instance_;
  std::vector<SlideModel> slides_;
};

// Forwards all ten formatting members to its `SlideFormattingOver` and adds the members that
// concern one slide: id, index, shapes and image export.
class SlideObject : public automation::Slide {
 public:
  // Takes one slide, unlike `SlideRangeObject`, which takes a list.
  SlideObject(std::shared_ptr<EngineInstance> instance, SlideModel slide);
  void copy() override { over_.copy(); }
  std::shared_ptr<automation::Design> design() override { return over_.design(); }
  void setDesign(const std::shared_ptr<automation::Design>& design) override { over_.setDesign(design); }
  std::shared_ptr<automation::ColorScheme> colorScheme() override { return over_.colorScheme(); }
  void setColorScheme(const std::shared_ptr<automation::ColorScheme>& scheme) override {
    over_.setColorScheme(scheme);
  }
  int followMasterBackground() override { return over_.followMasterBackground(); }
  void setFollowMasterBackground(int value) override { over_.setFollowMasterBackground(value); }
  std::shared_ptr<automation::Background> background() override { return over_.background(); }
  int displayMasterShapes() override { return over_.displayMasterShapes(); }
  void setDisplayMasterShapes(int value) override { over_.setDisplayMasterShapes(value); }
  long slideId() override;
  int slideIndex() override;
  int shapesCount() override;
  std::shared_ptr<automation::ShapeRange> shapesRange() override;
  // The scale arguments are passed as ints; the file name and filter are strings.
  void exportImage(const std::string& fileName, const std::string& filter, int scaleWidth,
                   int scaleHeight) override;

 private:
  SlideFormattingOver over_;
};

// Forwards the same ten formatting members to `SlideFormattingOver`, and adds only `count()`, so a
// slide and a range format identically.
class SlideRangeObject : public automation::SlideRange {
 public:
  SlideRangeObject(std::shared_ptr<EngineInstance> instance, std::vector<SlideModel> slides);
  int count() override;
  void copy() override { over_.copy(); }
  std::shared_ptr<automation::Design> design() override { return over_.design(); }
  void setDesign(const std::shared_ptr<automation::Design>& design) override { over_.setDesign(design); }
  std::shared_ptr<automation::ColorScheme> colorScheme() override { return over_.colorScheme(); }
  void setColorScheme(const std::shared_ptr<automation::ColorScheme>& scheme) override {
    over_.setColorScheme(scheme);
  }
  int followMasterBackground() override { return over_.followMasterBackground(); }
  void setFollowMasterBackground(int value) override { over_.setFollowMasterBackground(value); }
  std::shared_ptr<automation::Background> background() override { return over_.background(); }
  int displayMasterShapes() override { return over_.displayMasterShapes(); }
  void setDisplayMasterShapes(int value) override { over_.setDisplayMasterShapes(value); }

 private:
  SlideFormattingOver over_;
};

// The number of shapes on a slide's shape tree.
int countShapes(const SlideModel& slide);

}  // namespace deckweld::engine
