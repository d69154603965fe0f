// What the code above the model keeps for one presentation between its
// calls (the slide transfer's record of what was pasted into it). The
// presentation owns it, so that it lives and ends with the presentation, and
// tells it before every save and after a change was taken back; the model
// knows nothing else of it.
#pragma once

namespace deckweld::engine {

class PresentationDocument;

class DocumentLedger {
 public:
  virtual ~DocumentLedger() = default;
  // Runs first in every save: the last changes the ledger owes the file.
  virtual void beforeSave(PresentationDocument& document) = 0;
  // Runs after an open change was taken back, once the package is as it was:
  // what was derived from parts that are gone is forgotten.
  virtual void afterRollBack(PresentationDocument& document) = 0;
};

}  // namespace deckweld::engine
