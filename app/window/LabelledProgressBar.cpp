/*
 * A 0–100 progress bar whose painted text is the last line given to setLine, repainted when it is
 * set.
 */
#include "app/window/LabelledProgressBar.h"

namespace deckweld {

LabelledProgressBar::LabelledProgressBar(QWidget* parent) : QProgressBar(parent) {
  setRange(0, 100);
  setValue(0);
  setTextVisible(true);
  setAlignment(Qt::AlignCenter);
}

void LabelledProgressBar::setLine(const QString& line) {
  line_ = line;
  update();
}

}  // namespace deckweld
