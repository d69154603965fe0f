/*
 * Implements presentation-server objects that log each member call as text through
 * FakeAutomationServer::record, which throws a Failure when a test rule matches. All objects
 * reached from one application share a State holding the server pointer, the ended flag, the open
 * presentations and the clipboard. Slide objects alias specs inside a presentation's deck, so
 * their setters change the deck itself. The usual path runs from instance() creating a
 * FakeApplication, through Presentations.Open copying a deck from decks or saved, and Slides.Item
 * or Paste handing out slides, to SaveAs writing a file and recording the deck under its resolved
 * path.
 */
#include "FakeAutomation.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/Failure.h"

namespace deckweld::test {

using namespace automation;

namespace {

// A file named through a folder the join holds open (/proc/self/fd/N/name)
// is kept under the path the folder has, so that tests find what was saved
// by the path they know once the folder is let go.
std::string placeOf(const std::string& fileName) {
  // Only names with this prefix are resolved: for /proc/self/fd/7/out.pptx the part up to the next
  // slash, /proc/self/fd/7, is read as a link, and if it points at /tmp/run the result is
  // /tmp/run/out.pptx.
  const std::string held = "/proc/self/fd/";
  if (fileName.rfind(held, 0) != 0) return fileName;
  const auto slash = fileName.find('/', held.size());
  // A bare descriptor path with no file name after it is returned as given.
  if (slash == std::string::npos) return fileName;
  std::error_code error;
  const auto folder = std::filesystem::read_symlink(fileName.substr(0, slash), error);
  // When the link cannot be read, the name is kept unchanged so the save is still recorded under
  // something.
  return error ? fileName : folder.string() + fileName.substr(slash);
}

std::string folderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return "";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Text after the last slash, so /d/a.pptx gives a.pptx; logged calls name presentations this way.
std::string nameOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

struct State;

// One instance per opened presentation, shared by State::open and by every object reached from
// that presentation; close() removes it from the list by pointer identity.
struct FakePresentationData {
  std::string fullName;
  FakeDeck deck;
  // Id given to the next pasted slide; open() raises it above every loaded id, and it only ever
  // grows.
  long nextSlideId = 256;
};

// Holds a raw pointer to the server, so the server must outlive the application and every object
// made from it.
struct State {
  FakeAutomationServer* server;
  bool ended = false;
  // Starts hidden; Application.Visible reads it back without logging.
  int visible = msoFalse;
  std::vector<std::shared_ptr<FakePresentationData>> open;
  // Set only by Slide.Copy, as a copy of the spec; Paste fails while it is null.
  std::shared_ptr<FakeSlideSpec> clipboard;

  // Each logged member call passes through here: after Quit the text is recorded with an [ended]
  // suffix and a Failure is thrown, otherwise record may still throw when a rule matches.
  void call(const std::string& text) {
    if (ended) {
      server->record(text + " [ended]");
      throw Failure(ErrorNumber::AutomationUnspecified, "The presentation server has ended");
    }
    server->record(text);
  }
};

// name() answers the label of the slide the design was read from, so handing it to another slide
// logs Design=solid256, for example.
class FakeDesign : public Design {
 public:
  explicit FakeDesign(std::string label) : label_(std::move(label)) {}
  std::string name() override { return label_; }

 private:
  std::string label_;
};

class FakeScheme : public ColorScheme {
 public:
  // Every scheme color reads as 0.
  std::uint32_t color(int) override { return 0; }
};

// Getters log text such as Fill.Type of solid256 and then return the spec's value; the setters
// that pick a fill kind also update the spec, so a later Type read sees the change.
class FakeFill : public FillFormat {
 public:
  FakeFill(std::shared_ptr<State> state, std::shared_ptr<FakeSlideSpec> slide)
      : state_(std::move(state)), slide_(std::move(slide)) {}
  int visible() override { return get("Fill.Visible", msoTrue); }
  void setVisible(int value) override { set("Fill.Visible=" + std::to_string(value)); }
  // Logs a read, then answers fixed colors; the setters log only the color's element string.
  ColorValue foreColor() override {
    get("Fill.ForeColor", 0);
    return {0x112233, "fore"};
  }
  void setForeColor(const ColorValue& color) override { set("Fill.ForeColor=" + color.element); }
  ColorValue backColor() override {
    get("Fill.BackColor", 0);
    return {0x445566, "back"};
  }
  void setBackColor(const ColorValue& color) override { set("Fill.BackColor=" + color.element); }
  int type() override { return get("Fill.Type", slide_->fillType); }
  int textureType() override { return get("Fill.TextureType", slide_->textureType); }
  int presetTexture() override { return get("Fill.PresetTexture", slide_->presetTexture); }
  int pattern() override { return get("Fill.Pattern", slide_->pattern); }
  // Reads as 0 after logging; the setter logs the value truncated to an int, so 0.5 is logged as
  // 0.
  double transparency() override { return get("Fill.Transparency", 0); }
  void setTransparency(double value) override {
    set("Fill.Transparency=" + std::to_string(static_cast<int>(value)));
  }
  void solid() override {
    set("Fill.Solid");
    slide_->fillType = msoFillSolid;
  }
  void patterned(int pattern) override {
    set("Fill.Patterned(" + std::to_string(pattern) + ")");
    slide_->fillType = msoFillPatterned;
    slide_->pattern = pattern;
  }
  void presetTextured(int preset) override {
    set("Fill.PresetTextured(" + std::to_string(preset) + ")");
    slide_->fillType = msoFillTextured;
    slide_->presetTexture = preset;
  }
  // The file is only probed: if it cannot be opened the logged text ends in [missing], and the
  // fill type becomes picture either way.
  void userPicture(const std::string& file) override {
    std::ifstream in(file, std::ios::binary);
    set("Fill.UserPicture(" + file + (in ? ")" : ") [missing]"));
    slide_->fillType = msoFillPicture;
  }

 private:
  // The call is logged before returning, so a matching failure rule throws and the value is never
  // returned.
  int get(const std::string& what, int value) {
    state_->call(what + " of " + slide_->label);
    return value;
  }
  void set(const std::string& what) { state_->call(what + " on " + slide_->label); }
  std::shared_ptr<State> state_;
  std::shared_ptr<FakeSlideSpec> slide_;
};

class FakeBackground : public Background {
 public:
  FakeBackground(std::shared_ptr<State> state, std::shared_ptr<FakeSlideSpec> slide)
      : state_(std::move(state)), slide_(std::move(slide)) {}
  // Each call builds a new fill over the same spec, so fills from separate calls see each other's
  // changes.
  std::shared_ptr<FillFormat> fill() override {
    state_->call("Background.Fill of " + slide_->label);
    return std::make_shared<FakeFill>(state_, slide_);
  }

 private:
  std::shared_ptr<State> state_;
  std::shared_ptr<FakeSlideSpec> slide_;
};

class FakeShapeRange : public ShapeRange {
 public:
  FakeShapeRange(std::shared_ptr<State> state, std::shared_ptr<FakeSlideSpec> slide)
      : state_(std::move(state)), slide_(std::move(slide)) {}
  // Count and Visible answer without logging; the Visible setter is logged but changes nothing.
  int count() override { return slide_->shapes; }
  int visible() override { return msoTrue; }
  void setVisible(int value) override {
    state_->call("Shapes.Range.Visible=" + std::to_string(value) + " on " + slide_->label);
  }

 private:
  std::shared_ptr<State> state_;
  std::shared_ptr<FakeSlideSpec> slide_;
};

// One class serves as both the slide and the range of one pasted slide.
class FakeSlide : public Slide {
 public:
  // kind_ prefixes logged text: Slides.Item passes Slide and Paste passes SlideRange, so the same
  // member logs as Slide.Design or SlideRange.Design.
  FakeSlide(std::shared_ptr<State> state, std::shared_ptr<FakePresentationData> owner,
            std::shared_ptr<FakeSlideSpec> slide, std::string kind)
      : state_(std::move(state)),
        owner_(std::move(owner)),
        slide_(std::move(slide)),
        kind_(std::move(kind)) {}

  void copy() override {
    call("Copy");
    // The spec is copied by value, so later edits to this slide do not reach the clipboard; the
    // label travels with the copy, and Paste assigns a new id.
    state_->clipboard = std::make_shared<FakeSlideSpec>(*slide_);
  }
  std::shared_ptr<Design> design() override {
    call("Design");
    return std::make_shared<FakeDesign>(slide_->label);
  }
  void setDesign(const std::shared_ptr<Design>& design) override {
    // A null design is logged as Design=nothing; the setter only logs.
    call("Design=" + (design ? design->name() : std::string("nothing")));
  }
  std::shared_ptr<ColorScheme> colorScheme() override {
    call("ColorScheme");
    return std::make_shared<FakeScheme>();
  }
  void setColorScheme(const std::shared_ptr<ColorScheme>&) override { call("ColorScheme="); }
  int followMasterBackground() override {
    call("FollowMasterBackground");
    return slide_->followMasterBackground;
  }
  void setFollowMasterBackground(int value) override {
    call("FollowMasterBackground=" + std::to_string(value));
    slide_->followMasterBackground = value;
  }
  std::shared_ptr<Background> background() override {
    call("Background");
    return std::make_shared<FakeBackground>(state_, slide_);
  }
  int displayMasterShapes() override {
    call("DisplayMasterShapes");
    return slide_->displayMasterShapes;
  }
  void setDisplayMasterShapes(int value) override {
    call("DisplayMasterShapes=" + std::to_string(value));
    slide_->displayMasterShapes = value;
  }
  long slideId() override {
    call("SlideID");
    return slide_->slideId;
  }
  // Searches the deck by slide id each call, so the 1-based position follows deletions of other
  // slides: with ids 256, 257, 258 and the first deleted, id 258 answers 2; no match answers 0.
  int slideIndex() override {
    call("SlideIndex");
    for (std::size_t i = 0; i < owner_->deck.slides.size(); ++i) {
      if (owner_->deck.slides[i].slideId == slide_->slideId) return static_cast<int>(i) + 1;
    }
    return 0;
  }
  int shapesCount() override {
    call("Shapes.Count");
    return slide_->shapes;
  }
  std::shared_ptr<ShapeRange> shapesRange() override {
    call("Shapes.Range");
    return std::make_shared<FakeShapeRange>(state_, slide_);
  }
  // Width and height are ignored; a short marker with the slide label is written, and an
  // unwritable path throws after the call was already logged.
  void exportImage(const std::string& fileName, const std::string& filter, int, int) override {
    call("Export(" + fileName + "," + filter + ")");
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    if (!out) throw Failure(ErrorNumber::PathFileAccessError, "Export failed: cannot write " + fileName);
    out << "\x89PNG exported background of " << slide_->label;
  }

 private:
  void call(const std::string& what) { state_->call(kind_ + "." + what + " of " + slide_->label); }
  std::shared_ptr<State> state_;
  std::shared_ptr<FakePresentationData> owner_;
  std::shared_ptr<FakeSlideSpec> slide_;
  std::string kind_;
};

// Forwards every member to one FakeSlide, so logs read SlideRange.* of that slide; count is fixed
// when built, 1 for a paste.
class FakeSlideRange : public SlideRange {
 public:
  explicit FakeSlideRange(std::shared_ptr<FakeSlide> slide, int count)
      : slide_(std::move(slide)), count_(count) {}
  int count() override { return count_; }
  void copy() override { slide_->copy(); }
  std::shared_ptr<Design> design() override { return slide_->design(); }
  void setDesign(const std::shared_ptr<Design>& d) override { slide_->setDesign(d); }
  std::shared_ptr<ColorScheme> colorScheme() override { return slide_->colorScheme(); }
  void setColorScheme(const std::shared_ptr<ColorScheme>& s) override { slide_->setColorScheme(s); }
  int followMasterBackground() override { return slide_->followMasterBackground(); }
  void setFollowMasterBackground(int v) override { slide_->setFollowMasterBackground(v); }
  std::shared_ptr<Background> background() override { return slide_->background(); }
  int displayMasterShapes() override { return slide_->displayMasterShapes(); }
  void setDisplayMasterShapes(int v) override { slide_->setDisplayMasterShapes(v); }

 private:
  std::shared_ptr<FakeSlide> slide_;
  int count_;
};

// The range of every slide of a presentation: only Copy is used.
class FakeAllSlides : public SlideRange {
 public:
  FakeAllSlides(std::shared_ptr<State> state, std::shared_ptr<FakePresentationData> owner)
      : state_(std::move(state)), owner_(std::move(owner)) {}
  int count() override { return static_cast<int>(owner_->deck.slides.size()); }
  // The call is logged first, then an empty deck throws Nothing to copy.
  void copy() override {
    state_->call("Slides.Range.Copy of " + nameOf(owner_->fullName));
    if (owner_->deck.slides.empty()) throw Failure(ErrorNumber::AutomationUnspecified, "Nothing to copy");
  }
  // Every remaining member throws InvalidArgument without logging.
  std::shared_ptr<Design> design() override { throw Failure(ErrorNumber::InvalidArgument); }
  void setDesign(const std::shared_ptr<Design>&) override { throw Failure(ErrorNumber::InvalidArgument); }
  std::shared_ptr<ColorScheme> colorScheme() override { throw Failure(ErrorNumber::InvalidArgument); }
  void setColorScheme(const std::shared_ptr<ColorScheme>&) override {
    throw Failure(ErrorNumber::InvalidArgument);
  }
  int followMasterBackground() override { throw Failure(ErrorNumber::InvalidArgument); }
  void setFollowMasterBackground(int) override { throw Failure(ErrorNumber::InvalidArgument); }
  std::shared_ptr<Background> background() override { throw Failure(ErrorNumber::InvalidArgument); }
  int displayMasterShapes() override { throw Failure(ErrorNumber::InvalidArgument); }
  void setDisplayMasterShapes(int) override { throw Failure(ErrorNumber::InvalidArgument); }

 private:
  std::shared_ptr<State> state_;
  std::shared_ptr<FakePresentationData> owner_;
};

class FakeSlides : public Slides {
 public:
  FakeSlides(std::shared_ptr<State> state, std::shared_ptr<FakePresentationData> owner)
      : state_(std::move(state)), owner_(std::move(owner)) {}
  int count() override {
    state_->call("Slides.Count of " + nameOf(owner_->fullName));
    return static_cast<int>(owner_->deck.slides.size());
  }
  // index is 1-based; 0 or count+1 throws SubscriptOutOfRange after the call is logged.
  std::shared_ptr<Slide> item(int index) override {
    state_->call("Slides.Item(" + std::to_string(index) + ") of " + nameOf(owner_->fullName));
    if (index < 1 || index > static_cast<int>(owner_->deck.slides.size())) {
      throw Failure(ErrorNumber::SubscriptOutOfRange);
    }
    // Slides are shared with the deck so that changes stay with it.
    auto& spec = owner_->deck.slides[static_cast<std::size_t>(index - 1)];
    // The aliasing constructor keeps the presentation data alive as long as the slide object and
    // points into its deque element.
    auto shared = std::shared_ptr<FakeSlideSpec>(owner_, &spec);
    return std::make_shared<FakeSlide>(state_, owner_, shared, "Slide");
  }
  std::shared_ptr<SlideRange> range() override { return std::make_shared<FakeAllSlides>(state_, owner_); }
  // The index is only logged: the copy is appended at the end of the deck with the next id, so on
  // a deck opened with highest id 258 the pasted slide gets 259.
  std::shared_ptr<SlideRange> paste(int index) override {
    state_->call("Slides.Paste(" + std::to_string(index) + ") into " + nameOf(owner_->fullName));
    if (!state_->clipboard) throw Failure(ErrorNumber::AutomationUnspecified, "The clipboard is empty");
    FakeSlideSpec pasted = *state_->clipboard;
    pasted.slideId = owner_->nextSlideId++;
    owner_->deck.slides.push_back(pasted);
    auto shared = std::shared_ptr<FakeSlideSpec>(owner_, &owner_->deck.slides.back());
    return std::make_shared<FakeSlideRange>(std::make_shared<FakeSlide>(state_, owner_, shared, "SlideRange"),
                                            1);
  }
  // Bounds are 1-based and inclusive: deleting 2-3 from five slides erases elements 1 and 2,
  // leaving three; last below first or past the end throws.
  void deleteRange(int first, int last) override {
    state_->call("Slides.Range(" + std::to_string(first) + "-" + std::to_string(last) + ").Delete of " +
                 nameOf(owner_->fullName));
    auto& slides = owner_->deck.slides;
    if (first < 1 || last < first || last > static_cast<int>(slides.size()))
      throw Failure(ErrorNumber::SubscriptOutOfRange);
    slides.erase(slides.begin() + (first - 1), slides.begin() + last);
  }

 private:
  std::shared_ptr<State> state_;
  std::shared_ptr<FakePresentationData> owner_;
};

class FakePresentation : public Presentation {
 public:
  FakePresentation(std::shared_ptr<State> state, std::shared_ptr<FakePresentationData> data)
      : state_(std::move(state)), data_(std::move(data)) {}
  std::shared_ptr<Slides> slides() override {
    state_->call("Presentation.Slides of " + name());
    return std::make_shared<FakeSlides>(state_, data_);
  }
  // Path is logged, while fullName and name below read the data without logging.
  std::string path() override {
    state_->call("Presentation.Path of " + name());
    return folderOf(data_->fullName);
  }
  std::string fullName() override { return data_->fullName; }
  std::string name() override { return nameOf(data_->fullName); }
  // The file is written first; only if that succeeds is the deck stored in saved and fullName
  // switched, so later logs use the new file name. The last argument is ignored.
  void saveAs(const std::string& fileName, int fileFormat, int) override {
    state_->call("Presentation.SaveAs(" + fileName + "," + std::to_string(fileFormat) + ") of " + name());
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    if (!out) throw Failure(ErrorNumber::PathFileAccessError, "Cannot write " + fileName);
    out << "fake presentation, format " << fileFormat << ", " << data_->deck.slides.size() << " slides\n";
    for (const auto& slide : data_->deck.slides) out << slide.label << "\n";
    // A copy of the deck is stored, so later edits to the open presentation do not change what was
    // saved; the key is resolved by placeOf.
    state_->server->saved[placeOf(fileName)] = {data_->deck, fileFormat};
    data_->fullName = fileName;
  }
  void close() override {
    state_->call("Presentation.Close of " + name());
    // Removes the data from the open list by pointer; objects still holding it are not disabled.
    std::erase(state_->open, data_);
  }

 private:
  std::shared_ptr<State> state_;
  std::shared_ptr<FakePresentationData> data_;
};

class FakePresentations : public Presentations {
 public:
  explicit FakePresentations(std::shared_ptr<State> state) : state_(std::move(state)) {}
  int count() override {
    state_->call("Presentations.Count");
    return static_cast<int>(state_->open.size());
  }
  // 1-based over open presentations in the order they were opened.
  std::shared_ptr<Presentation> item(int index) override {
    state_->call("Presentations.Item(" + std::to_string(index) + ")");
    if (index < 1 || index > static_cast<int>(state_->open.size()))
      throw Failure(ErrorNumber::SubscriptOutOfRange);
    return std::make_shared<FakePresentation>(state_, state_->open[static_cast<std::size_t>(index - 1)]);
  }
  // Extra arguments are ignored. A path in decks wins; a deck in saved is used only while its file
  // still opens on disk, so removing a saved output makes it unopenable; anything else throws
  // after logging.
  std::shared_ptr<Presentation> open(const std::string& fileName, int, int, int) override {
    state_->call("Presentations.Open(" + fileName + ")");
    auto data = std::make_shared<FakePresentationData>();
    data->fullName = fileName;
    auto server = state_->server;
    if (auto deck = server->decks.find(fileName); deck != server->decks.end()) {
      data->deck = deck->second;
    } else if (auto saved = server->saved.find(placeOf(fileName));
               saved != server->saved.end() && std::ifstream(fileName)) {
      data->deck = saved->second.deck;
    } else {
      throw Failure(ErrorNumber::AutomationUnspecified, "The presentation " + fileName + " cannot be opened");
    }
    // nextSlideId ends above every loaded id: with ids 256 and 300 it becomes 301.
    for (const auto& slide : data->deck.slides)
      data->nextSlideId = std::max(data->nextSlideId, slide.slideId + 1);
    // Opening the same path twice adds two entries, each with its own copy of the deck.
    state_->open.push_back(data);
    return std::make_shared<FakePresentation>(state_, data);
  }

 private:
  std::shared_ptr<State> state_;
};

class FakeApplication : public Application {
 public:
  explicit FakeApplication(std::shared_ptr<State> state) : state_(std::move(state)) {}
  std::string name() override { return state_->server->applicationName; }
  // Read without logging, so no rule can make it fail and it still answers after Quit.
  int visible() override { return state_->visible; }
  void setVisible(int value) override {
    state_->call("Application.Visible=" + std::to_string(value));
    state_->visible = value;
  }
  std::shared_ptr<Presentations> presentations() override {
    state_->call("Application.Presentations");
    return std::make_shared<FakePresentations>(state_);
  }
  // Answers the most recently opened presentation still in the list.
  std::shared_ptr<Presentation> activePresentation() override {
    state_->call("Application.ActivePresentation");
    if (state_->open.empty()) throw Failure(ErrorNumber::AutomationUnspecified, "No presentation is open");
    return std::make_shared<FakePresentation>(state_, state_->open.back());
  }
  // A repeated Quit is recorded with [ended] and returns without throwing; if a rule makes the
  // first Quit fail, the open list is kept and the state stays live.
  void quit() override {
    if (state_->ended) {
      state_->server->record("Application.Quit [ended]");
      return;
    }
    state_->call("Application.Quit");
    state_->open.clear();
    state_->ended = true;
  }
  // Lets the server tell a quit instance from a live one.
  bool ended() const { return state_->ended; }

 private:
  std::shared_ptr<State> state_;
};

}  // namespace

// An empty description is filled from standardDescription(number) when the rule is added.
void FakeAutomationServer::failWhen(std::function<bool(const std::string&)> matches, long number,
                                    std::string description, int times) {
  if (description.empty()) description = standardDescription(number);
  rules_.push_back({std::move(matches), number, std::move(description), times});
}

void FakeAutomationServer::failCallsStartingWith(const std::string& prefix, long number,
                                                 std::string description, int times) {
  failWhen([prefix](const std::string& call) { return call.rfind(prefix, 0) == 0; }, number,
           std::move(description), times);
}

// The call is recorded first, then rules are checked in the order added; the first matching rule
// with times other than 0 decrements a positive count, marks the text [failed] and throws, so
// times 2 fails two matching calls and -1 fails all.
void FakeAutomationServer::record(const std::string& call) {
  calls.push_back(call);
  for (auto& rule : rules_) {
    if (rule.times != 0 && rule.matches(call)) {
      if (rule.times > 0) --rule.times;
      calls.back() += " [failed]";
      throw Failure(rule.number, rule.description);
    }
  }
}

// Answers the stored application only while it has not quit; anything that is not a
// FakeApplication also counts as none.
std::shared_ptr<Application> FakeAutomationServer::liveInstance() const {
  auto app = std::dynamic_pointer_cast<FakeApplication>(instance_);
  return app && !app->ended() ? instance_ : nullptr;
}

// When not installed, answers null and records nothing; otherwise it reuses a live instance or
// builds one with fresh State, so after Quit a new instance starts with nothing open and an empty
// clipboard.
std::shared_ptr<Application> FakeAutomationServer::instance() {
  if (!installed) return nullptr;
  if (!liveInstance()) {
    auto state = std::make_shared<State>();
    state->server = this;
    instance_ = std::make_shared<FakeApplication>(state);
    calls.push_back("CreateObject (new instance)");
  } else {
    calls.push_back("CreateObject (running instance)");
  }
  return instance_;
}

bool FakeAutomationServer::running() const { return liveInstance() != nullptr; }

void FakeAutomationServer::registerIn(ProcessAutomationRegistry& registry) {
  // Both callbacks capture this, so the server must outlive their use: the first creates or reuses
  // an instance, the second only looks for a running one.
  registry.registerServer(kApplicationClass,
                          AutomationServer{[this] { return instance(); }, [this] { return liveInstance(); }});
}

// Returns matching calls in recorded order, including any [failed] or [ended] suffixes.
std::vector<std::string> FakeAutomationServer::callsStartingWith(const std::string& prefix) const {
  std::vector<std::string> found;
  for (const auto& call : calls) {
    if (call.rfind(prefix, 0) == 0) found.push_back(call);
  }
  return found;
}

// Ids count up from firstSlideId and each label is kind plus id, so {"solid","master"} gives
// solid256 and master257; only master follows the master background, and unknown kinds keep the
// spec defaults.
FakeDeck fakeDeck(const std::vector<std::string>& slideKinds, long firstSlideId, int shapes) {
  FakeDeck deck;
  long id = firstSlideId;
  for (const auto& kind : slideKinds) {
    FakeSlideSpec slide;
    slide.slideId = id++;
    slide.shapes = shapes;
    slide.label = kind + std::to_string(slide.slideId);
    slide.followMasterBackground = kind == "master" ? msoTrue : msoFalse;
    if (kind == "solid") slide.fillType = msoFillSolid;
    if (kind == "gradient") slide.fillType = msoFillGradient;
    // The comma operator makes both assignments apply for this kind only.
    if (kind == "pattern") slide.fillType = msoFillPatterned, slide.pattern = 5;
    if (kind == "texture") slide.fillType = msoFillTextured, slide.presetTexture = 7;
    if (kind == "usertexture") slide.fillType = msoFillTextured, slide.textureType = msoTextureUserDefined;
    if (kind == "picture") slide.fillType = msoFillPicture;
    deck.slides.push_back(slide);
  }
  return deck;
}

}  // namespace deckweld::test
