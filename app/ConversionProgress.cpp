#include "app/ConversionProgress.h"

#include <chrono>
#include <future>

#include "core/PathHelpers.h"
#include "platform/WindowControls.h"

namespace deckweld {

namespace {

// How often the window's events are pumped while a conversion runs.
constexpr auto kPumpInterval = std::chrono::milliseconds(20);

}  // namespace

template <class Work>
auto ConversionProgress::shown(const std::string& file, Work work) {
  const std::string before = progress_.text();
  // Whatever the conversion does, the bar shows what it showed before.
  struct Restore {
    ProgressDisplay& progress;
    const std::string& text;
    ~Restore() {
      try {
        progress.setBusy(false);
        progress.setText(text);
      } catch (...) {
        // The bar is only a view of the work.
      }
    }
  } restore{progress_, before};
  progress_.setText(kConvertingPrefix + GetFileName(file));
  progress_.setBusy(true);
  auto result = std::async(std::launch::async, std::move(work));
  while (result.wait_for(kPumpInterval) != std::future_status::ready) events_.pumpEvents();
  return result.get();
}

std::string ConversionProgress::toOpenXml(const std::string& sourceFile) {
  return shown(sourceFile, [this, sourceFile] { return converter_->toOpenXml(sourceFile); });
}

void ConversionProgress::toLegacy(const std::string& openXmlFile, const std::string& targetFile) {
  shown(targetFile, [this, openXmlFile, targetFile] { converter_->toLegacy(openXmlFile, targetFile); });
}

}  // namespace deckweld
