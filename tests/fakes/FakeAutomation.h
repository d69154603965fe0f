// A recording stand-in for the presentation server. Every member call is logged
// as text ("Presentations.Open(/d/a.pptx)", "Fill.Solid", ...); a rule can make
// chosen calls fail with a chosen number and description. Decks are described
// in code; SaveAs writes a small marker file so that the output exists on disk
// and can be opened again by the same server.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Automation.h"
#include "platform/AutomationRegistry.h"

namespace deckweld::test {

struct FakeSlideSpec {
  long slideId = 256;
  int followMasterBackground = automation::msoTrue;
  int fillType = automation::msoFillSolid;
  int textureType = automation::msoTexturePreset;
  int presetTexture = 1;
  int pattern = 1;
  int shapes = 0;
  int displayMasterShapes = automation::msoTrue;
  std::string label;  // travels with copies, so tests can follow a slide
};

struct FakeDeck {
  std::deque<FakeSlideSpec> slides;  // a deque: pasting never moves the slides already there
};

class FakeAutomationServer : public std::enable_shared_from_this<FakeAutomationServer> {
 public:
  // Decks the server can open, by path.
  std::map<std::string, FakeDeck> decks;
  // Every call, in order.
  std::vector<std::string> calls;
  // Decks written by SaveAs, by path, with the format used.
  struct Saved {
    FakeDeck deck;
    int format;
  };
  std::map<std::string, Saved> saved;
  // Whether the server counts as installed (createObject succeeds).
  bool installed = true;
  // The name the application answers with.
  std::string applicationName = automation::kApplicationName;

  // Calls for which `matches` holds fail with number and description, `times`
  // times (-1: always).
  void failWhen(std::function<bool(const std::string&)> matches, long number, std::string description,
                int times = -1);
  // Calls whose text starts with prefix fail.
  void failCallsStartingWith(const std::string& prefix, long number, std::string description = "",
                             int times = -1);

  // Registers this server under "PowerPoint.Application".
  void registerIn(ProcessAutomationRegistry& registry);

  // Whether an instance is running (created and not quit).
  bool running() const;
  std::vector<std::string> callsStartingWith(const std::string& prefix) const;

  // Used by the fake objects.
  void record(const std::string& call);
  std::shared_ptr<automation::Application> instance();
  std::shared_ptr<automation::Application> liveInstance() const;

 private:
  struct Rule {
    std::function<bool(const std::string&)> matches;
    long number;
    std::string description;
    int times;
  };
  std::vector<Rule> rules_;
  std::shared_ptr<automation::Application> instance_;
};

// The fill's slide kinds of a quick deck: "solid", "gradient", "pattern",
// "texture" (preset), "usertexture", "picture", "master" (follows the master).
FakeDeck fakeDeck(const std::vector<std::string>& slideKinds, long firstSlideId = 256, int shapes = 1);

}  // namespace deckweld::test
