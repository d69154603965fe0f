// The progress bar as the join sees it: a value from 0 to 100 and one line of text.
#pragma once

#include "app/window/LabelledProgressBar.h"
#include "platform/WindowControls.h"

namespace deckweld {

class ProgressBarDisplay : public ProgressDisplay {
 public:
  explicit ProgressBarDisplay(LabelledProgressBar& bar) : bar_(bar) {}

  int value() const override { return busy_ ? valueBeforeBusy_ : bar_.value(); }
  // Fails with 380 for a value outside 0 to 100.
  void setValue(int value) override;
  std::string text() const override { return bar_.text().toStdString(); }
  void setText(const std::string& text) override { bar_.setLine(QString::fromStdString(text)); }
  void setBusy(bool busy) override;

 private:
  LabelledProgressBar& bar_;
  int valueBeforeBusy_ = 0;
  bool busy_ = false;
};

}  // namespace deckweld
