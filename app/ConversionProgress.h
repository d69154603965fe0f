// The window's view of LibreOffice's conversions: a legacy file being read and
// the final 97-2003 output take long, so the progress bar says
// "Converting: <file>" and moves while they run. The conversion runs on a
// worker thread and the window's events are pumped meanwhile, so the window
// still answers (Escape, closing it).
#pragma once

#include <memory>
#include <string>

#include "engine/legacy/LegacyConverter.h"

namespace deckweld {

class EventPump;
class ProgressDisplay;

inline constexpr const char* kConvertingPrefix = "Converting: ";

class ConversionProgress : public engine::LegacyConverter {
 public:
  ConversionProgress(std::shared_ptr<engine::LegacyConverter> converter, ProgressDisplay& progress,
                     EventPump& events)
      : converter_(std::move(converter)), progress_(progress), events_(events) {}

  std::string toOpenXml(const std::string& sourceFile) override;
  void toLegacy(const std::string& openXmlFile, const std::string& targetFile) override;
  void shutdown() override { converter_->shutdown(); }
  void beginJoin() override { converter_->beginJoin(); }
  void endJoin() override { converter_->endJoin(); }
  void abandon() noexcept override { converter_->abandon(); }

 private:
  template <class Work>
  auto shown(const std::string& file, Work work);

  std::shared_ptr<engine::LegacyConverter> converter_;
  ProgressDisplay& progress_;
  EventPump& events_;
};

}  // namespace deckweld
