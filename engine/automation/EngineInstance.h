// The state of one running presentation engine instance: whether it still
// runs, its window flag, the open presentations in opening order, the slide
// clipboard and the legacy converter. Every automation object holds the
// instance it belongs to and refuses to work once the instance has quit.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace deckweld::engine {

class KeptPresentations;
class LegacyConverter;
class PresentationObject;
class SlideClipboard;

class EngineInstance : public std::enable_shared_from_this<EngineInstance> {
 public:
  // `kept`: the presentations saved in this process, shared by the
  // instances that follow one another.
  EngineInstance(std::shared_ptr<LegacyConverter> converter, std::shared_ptr<KeptPresentations> kept);
  ~EngineInstance();
  EngineInstance(const EngineInstance&) = delete;
  EngineInstance& operator=(const EngineInstance&) = delete;

  bool running() const { return running_; }
  // Fails with an automation error when the instance has quit.
  void requireRunning() const;

  bool visible() const { return visible_; }
  void setVisible(bool value) { visible_ = value; }

  const std::shared_ptr<LegacyConverter>& legacyConverter() const { return converter_; }
  void setLegacyConverter(std::shared_ptr<LegacyConverter> converter) { converter_ = std::move(converter); }

  // Open presentations, 1 = opened first; the last one is active.
  const std::vector<std::shared_ptr<PresentationObject>>& presentations() const { return presentations_; }
  std::shared_ptr<PresentationObject> open(const std::string& fileName, bool readOnly, bool untitled);
  void closed(const PresentationObject* presentation);

  SlideClipboard& clipboard() { return *clipboard_; }
  KeptPresentations& kept() { return *kept_; }

  // Closes every presentation without saving and ends the instance.
  void quit();

 private:
  bool running_ = true;
  bool visible_ = false;
  std::shared_ptr<LegacyConverter> converter_;
  std::vector<std::shared_ptr<PresentationObject>> presentations_;
  std::unique_ptr<SlideClipboard> clipboard_;
  std::shared_ptr<KeptPresentations> kept_;
};

}  // namespace deckweld::engine
