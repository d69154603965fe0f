// Keeps the second click of a double click from answering a message box that
// opened under it. A click on OK lets the join go on, and its next box opens
// in the same place within a tenth of a second; the second click of a double
// click on the first box then answered the second before it could be read.
#pragma once

#include <QObject>

class QEvent;

namespace deckweld {

class CarriedClickFilter : public QObject {
 public:
  // One filter for each box, on the box and its buttons.
  CarriedClickFilter();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  unsigned long box_;
};

// Whether a press at `pressAt` on box `box` is the second click of a double
// click whose first click ended at `releasedAt` on box `releasedOn` (times in
// milliseconds of the events' own clock; 0 when unknown).
bool isCarriedClick(unsigned long box, unsigned long long pressAt, unsigned long releasedOn,
                    unsigned long long releasedAt, int doubleClickInterval);

}  // namespace deckweld
