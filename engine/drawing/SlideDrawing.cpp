// The slide members that concern backgrounds, master shapes, shape visibility
// and slide images (SlideDrawing.h), over the slide's XML and its
// design chain, drawn with the rest of this library.
//
// Slide.Export draws the slide's background only: the slide's shapes and the
// master's shapes are not drawn. The join exports only slides whose shapes and
// master shapes it has hidden, so the image is what such a slide shows.
#include "engine/drawing/SlideDrawing.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <sstream>
#include <unordered_map>
#include <vector>

#include "engine/drawing/BackgroundRenderer.h"
#include "engine/drawing/Colors.h"
#include "engine/drawing/FillFormatXml.h"
#include "engine/drawing/Patterns.h"
#include "engine/drawing/Textures.h"
#include "engine/model/SlideModel.h"
#include "engine/package/EngineFailure.h"
#include "engine/package/Part.h"
#include "engine/package/Xml.h"

namespace deckweld::engine {

namespace {

namespace dr = deckweld::drawing;
namespace mso = deckweld::automation;

// Runs a member and turns the drawing library's failures (invalid argument,
// file errors) into the automation error every engine member raises.
template <typename F>
auto asAutomation(const char* member, F&& body) -> decltype(body()) {
  try {
    return body();
  } catch (const Failure& failure) {
    if (failure.number() == ErrorNumber::AutomationUnspecified) throw;
    failAutomation(std::string(member) + ": " + failure.description());
  }
}

pugi::xml_node rootOf(Part& part) { return rootElement(part.xml()); }
pugi::xml_node commonSlideData(Part& part) { return childNamed(rootOf(part), "cSld"); }
pugi::xml_node ownBackground(Part& part) { return childNamed(commonSlideData(part), "bg"); }

// What was read from a part, kept under the part's generation: a join reads
// and writes every own background several times, each time through the
// colours of the slide's theme and master.
template <typename Value>
const Value& keptFor(Part& part, std::unordered_map<std::uint64_t, Value>& kept,
                     const std::function<Value(Part&)>& read) {
  if (auto found = kept.find(part.generation()); found != kept.end()) return found->second;
  if (kept.size() >= 256) kept.clear();
  return kept.emplace(part.generation(), read(part)).first->second;
}

// The slide's colours: its theme, its master's colour map and its own override.
dr::ColorContext colorContext(const SlideModel& slide) {
  thread_local std::unordered_map<std::uint64_t, dr::ThemeColors> themes;
  thread_local std::unordered_map<std::uint64_t, dr::ColorMap> maps;
  dr::ColorContext context;
  context.theme = keptFor<dr::ThemeColors>(slide.theme(), themes,
                                           [](Part& theme) { return dr::ThemeColors::fromXml(theme.xml()); });
  context.map = keptFor<dr::ColorMap>(slide.master(), maps, [](Part& master) {
                  return dr::ColorMap::fromXml(childNamed(rootOf(master), "clrMap"));
                }).withOverride(childNamed(rootOf(slide.slide()), "clrMapOvr"));
  return context;
}

// The background the slide shows: its own, else its layout's, else its master's.
struct ShownBackground {
  pugi::xml_node bg;  // empty when no part of the chain has one
  Part* holder = nullptr;
};

ShownBackground shownBackground(const SlideModel& slide) {
  for (Part* part : {&slide.slide(), &slide.layout(), &slide.master()}) {
    if (pugi::xml_node bg = ownBackground(*part)) return {bg, part};
  }
  return {pugi::xml_node(), &slide.master()};
}

std::vector<std::uint8_t> mediaBytes(const SlideModel& slide, Part& holder, const std::string& relId) {
  Part* media = slide.related(holder, relId);
  std::vector<std::uint8_t> bytes;
  if (!media) return bytes;
  media->stream([&bytes](const char* data, std::size_t size) {
    bytes.insert(bytes.end(), reinterpret_cast<const std::uint8_t*>(data),
                 reinterpret_cast<const std::uint8_t*>(data) + size);
  });
  return bytes;
}

dr::ImageLookup imagesOf(const SlideModel& slide, Part& holder) {
  return [&slide, &holder](const std::string& relId) { return mediaBytes(slide, holder, relId); };
}

// A background resolved for reading and drawing, with the part its pictures
// belong to (the theme's for a reference to a theme fill style).
struct Shown {
  dr::ResolvedBackground resolved;
  Part* pictures = nullptr;
};

Shown resolveShown(const SlideModel& slide) {
  const ShownBackground shown = shownBackground(slide);
  Shown out;
  out.resolved = dr::resolveBackground(shown.bg, slide.theme().xml(), colorContext(slide));
  out.pictures = out.resolved.fromTheme ? &slide.theme() : shown.holder;
  return out;
}

std::string extensionOf(const std::vector<std::uint8_t>& bytes, const Part& part) {
  std::string extension = dr::imageExtension(bytes);
  if (!extension.empty()) return extension;
  const auto dot = part.name().rfind('.');
  return dot == std::string::npos ? std::string("png") : part.name().substr(dot + 1);
}

// The slide's root declares the prefixes the written background uses.
void declarePrefixes(pugi::xml_node root) {
  if (!root.attribute("xmlns:a")) root.append_attribute("xmlns:a").set_value(ns::kDrawing);
  if (!root.attribute("xmlns:r")) root.append_attribute("xmlns:r").set_value(ns::kRelationships);
}

// Gives the slide its own explicit copy of `bg` (held by `holder`), replacing
// any background of its own: colours literal, pictures related to the slide.
pugi::xml_node giveOwnBackground(const SlideModel& slide, const pugi::xml_node& bg, Part& holder) {
  Part& theme = slide.theme();
  const bool fromTheme = static_cast<bool>(childNamed(bg, "bgRef"));
  Part& pictureHolder = fromTheme ? theme : holder;
  const bool sameHolder = &pictureHolder == &slide.slide();
  auto reembed = [&](const std::string& relId) {
    if (sameHolder) return relId;
    const std::vector<std::uint8_t> bytes = mediaBytes(slide, pictureHolder, relId);
    if (bytes.empty()) return relId;
    Part* media = slide.related(pictureHolder, relId);
    return slide.addSlideImage(std::string(bytes.begin(), bytes.end()), extensionOf(bytes, *media));
  };
  std::string xml = bg ? dr::explicitBackgroundXml(bg, theme.xml(), colorContext(slide), reembed)
                       : std::string("<p:bg><p:bgPr><a:noFill/><a:effectLst/></p:bgPr></p:bg>");

  pugi::xml_node root = rootOf(slide.slide());
  const std::string prefix(prefixOf(root.name()));
  pugi::xml_document fragment;
  if (!fragment.load_string(xml.c_str()))
    failAutomation("FollowMasterBackground: the background could not be copied.");
  pugi::xml_node newBg = fragment.document_element();
  if (prefix != "p") {
    newBg.set_name(qualified(prefix, "bg").c_str());
    childNamed(newBg, "bgPr").set_name(qualified(prefix, "bgPr").c_str());
  }
  declarePrefixes(root);
  pugi::xml_node cSld = commonSlideData(slide.slide());
  if (!cSld) failAutomation("The slide has no common slide data (p:cSld).");
  pugi::xml_node old = childNamed(cSld, "bg");
  pugi::xml_node added = old ? cSld.insert_copy_before(newBg, old) : cSld.prepend_copy(newBg);
  if (old) cSld.remove_child(old);
  slide.markSlideChanged();
  return added;
}

// The slide's own p:bgPr, made first when the slide follows its master or when
// its background is a reference to a theme fill style.
pugi::xml_node ownBackgroundProperties(const SlideModel& slide) {
  pugi::xml_node bg = ownBackground(slide.slide());
  if (bg && childNamed(bg, "bgPr")) return childNamed(bg, "bgPr");
  if (bg) return childNamed(giveOwnBackground(slide, bg, slide.slide()), "bgPr");
  const ShownBackground shown = shownBackground(slide);
  return childNamed(giveOwnBackground(slide, shown.bg, *shown.holder), "bgPr");
}

// The top-level shapes of the slide's shape tree and the cNvPr of each: the
// element that carries a shape's hidden flag. A shape written as alternate
// content has one in each alternative.
std::vector<std::vector<pugi::xml_node>> shapeProperties(const SlideModel& slide) {
  const pugi::xml_node tree = childNamed(commonSlideData(slide.slide()), "spTree");
  std::vector<std::vector<pugi::xml_node>> shapes;
  auto cNvPrOf = [](const pugi::xml_node& shape) {
    for (pugi::xml_node nv = shape.first_child(); nv; nv = nv.next_sibling()) {
      if (nv.type() != pugi::node_element) continue;
      if (const pugi::xml_node c = childNamed(nv, "cNvPr")) return c;
      break;  // the non-visual properties come first
    }
    return pugi::xml_node();
  };
  for (pugi::xml_node child = tree.first_child(); child; child = child.next_sibling()) {
    if (child.type() != pugi::node_element) continue;
    const std::string_view local = localName(child);
    if (local == "nvGrpSpPr" || local == "grpSpPr" || local == "extLst") continue;
    std::vector<pugi::xml_node> properties;
    if (local == "AlternateContent") {
      for (pugi::xml_node alternative : child.children()) {
        for (pugi::xml_node shape : alternative.children()) {
          if (const pugi::xml_node c = cNvPrOf(shape)) properties.push_back(c);
        }
      }
    } else if (const pugi::xml_node c = cNvPrOf(child)) {
      properties.push_back(c);
    }
    shapes.push_back(std::move(properties));
  }
  return shapes;
}

bool isTrue(std::string_view text) { return text == "1" || text == "true" || text == "on"; }

class BackgroundFill : public mso::FillFormat {
 public:
  explicit BackgroundFill(SlideModel slide) : slide_(std::move(slide)) {}

  int visible() override { return read().visible; }
  void setVisible(int value) override {
    edit("Fill.Visible", [value](dr::FillEditor& e) { e.setVisible(value); });
  }
  mso::ColorValue foreColor() override { return read().fore; }
  void setForeColor(const mso::ColorValue& color) override {
    edit("Fill.ForeColor", [&color](dr::FillEditor& e) { e.setForeColor(color); });
  }
  mso::ColorValue backColor() override { return read().back; }
  void setBackColor(const mso::ColorValue& color) override {
    edit("Fill.BackColor", [&color](dr::FillEditor& e) { e.setBackColor(color); });
  }
  int type() override { return read().type; }
  int textureType() override { return read().textureType; }
  int presetTexture() override { return read().presetTexture; }
  int pattern() override { return read().pattern; }
  double transparency() override { return read().transparency; }
  void setTransparency(double value) override {
    if (!(value >= 0.0 && value <= 1.0)) {
      failAutomation("Fill.Transparency: " + std::to_string(value) + " is outside 0 to 1.");
    }
    edit("Fill.Transparency", [value](dr::FillEditor& e) { e.setTransparency(value); });
  }
  void solid() override {
    edit("Fill.Solid", [](dr::FillEditor& e) { e.solid(); });
  }
  void patterned(int pattern) override {
    if (dr::patternName(pattern).empty()) {
      failAutomation("Fill.Patterned: " + std::to_string(pattern) + " is not a pattern (1 to 54).");
    }
    edit("Fill.Patterned", [pattern](dr::FillEditor& e) { e.patterned(pattern); });
  }
  void presetTextured(int presetTexture) override {
    if (presetTexture < 1 || presetTexture > dr::kPresetTextureCount) {
      failAutomation("Fill.PresetTextured: " + std::to_string(presetTexture) +
                     " is not a preset texture (1 to 24).");
    }
    edit("Fill.PresetTextured", [presetTexture](dr::FillEditor& e) { e.presetTextured(presetTexture); });
  }
  void userPicture(const std::string& pictureFile) override {
    edit("Fill.UserPicture", [&pictureFile](dr::FillEditor& e) { e.userPicture(pictureFile); });
  }

 private:
  dr::FillReading read() {
    slide_.requireOpen();
    return asAutomation("Background.Fill", [this] {
      const Shown shown = resolveShown(slide_);
      return dr::readFill(shown.resolved.owner, shown.resolved.context, imagesOf(slide_, *shown.pictures));
    });
  }

  // Changes the slide's own background; a slide that follows its master gets
  // its own copy of what it showed first.
  template <typename F>
  void edit(const char* member, F change) {
    slide_.requireOpen();
    asAutomation(member, [&] {
      const pugi::xml_node bgPr = ownBackgroundProperties(slide_);
      const SlideModel& slide = slide_;
      dr::FillEditor editor(bgPr, colorContext(slide_),
                            [&slide](const std::vector<std::uint8_t>& bytes, const std::string& extension) {
                              return slide.addSlideImage(std::string(bytes.begin(), bytes.end()), extension);
                            });
      change(editor);
      slide_.markSlideChanged();
    });
  }

  SlideModel slide_;
};

}  // namespace

int followMasterBackground(const SlideModel& slide) {
  slide.requireOpen();
  return ownBackground(slide.slide()) ? mso::msoFalse : mso::msoTrue;
}

void setFollowMasterBackground(const SlideModel& slide, int value) {
  slide.requireOpen();
  asAutomation("FollowMasterBackground", [&] {
    pugi::xml_node own = ownBackground(slide.slide());
    if (value == mso::msoFalse) {
      if (own) return;
      // The slide keeps showing what it showed, now as its own background.
      const ShownBackground shown = shownBackground(slide);
      giveOwnBackground(slide, shown.bg, *shown.holder);
      return;
    }
    if (own) {
      own.parent().remove_child(own);
      slide.markSlideChanged();
    }
  });
}

std::shared_ptr<mso::FillFormat> backgroundFill(const SlideModel& slide) {
  slide.requireOpen();
  return std::make_shared<BackgroundFill>(slide);
}

int displayMasterShapes(const SlideModel& slide) {
  slide.requireOpen();
  const pugi::xml_attribute show = attributeNamed(rootOf(slide.slide()), "showMasterSp");
  return !show || isTrue(show.value()) ? mso::msoTrue : mso::msoFalse;
}

void setDisplayMasterShapes(const SlideModel& slide, int value) {
  slide.requireOpen();
  pugi::xml_node root = rootOf(slide.slide());
  pugi::xml_attribute show = root.attribute("showMasterSp");
  if (value == mso::msoFalse) {
    if (!show) show = root.append_attribute("showMasterSp");
    show.set_value("0");
  } else if (show) {
    root.remove_attribute(show);  // shown is the default
  }
  slide.markSlideChanged();
}

int shapesVisible(const SlideModel& slide) {
  slide.requireOpen();
  int shown = 0, hidden = 0;
  for (const auto& properties : shapeProperties(slide)) {
    const bool isHidden = !properties.empty() && isTrue(properties.front().attribute("hidden").value());
    (isHidden ? hidden : shown) += 1;
  }
  if (hidden == 0) return mso::msoTrue;
  return shown == 0 ? mso::msoFalse : mso::msoMixed;
}

void setShapesVisible(const SlideModel& slide, int value) {
  slide.requireOpen();
  for (const auto& properties : shapeProperties(slide)) {
    for (pugi::xml_node cNvPr : properties) {
      pugi::xml_attribute hidden = cNvPr.attribute("hidden");
      if (value == mso::msoFalse) {
        if (!hidden) hidden = cNvPr.append_attribute("hidden");
        hidden.set_value("1");
      } else if (hidden) {
        cNvPr.remove_attribute(hidden);
      }
    }
  }
  slide.markSlideChanged();
}

void exportSlide(const SlideModel& slide, const std::string& fileName, const std::string& filter,
                 int scaleWidth, int scaleHeight) {
  slide.requireOpen();
  std::string upper = filter;
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  if (upper != "PNG")
    failAutomation("Slide.Export: the filter \"" + filter + "\" is not supported; use \"PNG\".");
  if (scaleWidth < 0 || scaleHeight < 0) failAutomation("Slide.Export: the image size cannot be negative.");
  if (fileName.empty()) failAutomation("Slide.Export: no file name was given.");
  asAutomation("Slide.Export", [&] {
    const Shown shown = resolveShown(slide);
    QImage image = dr::renderFill(shown.resolved.owner, shown.resolved.context,
                                  imagesOf(slide, *shown.pictures), slide.slideWidth(), slide.slideHeight());
    // A size of 0 keeps the slide's own size at 96 dpi; one given side keeps the proportions.
    if (scaleWidth > 0 && scaleHeight > 0) {
      image = image.scaled(scaleWidth, scaleHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    } else if (scaleWidth > 0) {
      image = image.scaledToWidth(scaleWidth, Qt::SmoothTransformation);
    } else if (scaleHeight > 0) {
      image = image.scaledToHeight(scaleHeight, Qt::SmoothTransformation);
    }
    dr::savePng(image, fileName);
  });
}

}  // namespace deckweld::engine
