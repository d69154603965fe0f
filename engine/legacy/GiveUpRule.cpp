/*
 * Remembers why LibreOffice was given up, but only within a join; requireNotGivenUp then throws
 * OperationAborted until beginJoin or endJoin clears that reason.
 */
#include "engine/legacy/GiveUpRule.h"

#include "engine/legacy/ConversionFailure.h"
#include "platform/Failure.h"

namespace deckweld::engine {

void GiveUpRule::beginJoin() {
  inJoin_ = true;
  reason_.clear();
}

void GiveUpRule::endJoin() {
  inJoin_ = false;
  reason_.clear();
}

void GiveUpRule::requireNotGivenUp() const {
  if (reason_.empty()) return;
  throw Failure(ErrorNumber::OperationAborted,
                "LibreOffice was not asked again in this join: " + reason_ + ".");
}

void GiveUpRule::giveUp(const std::string& reason, const std::string& description) {
  // Outside a join the reason stays empty, so the next conversion asks LibreOffice again.
  if (inJoin_) reason_ = reason;
  failConversion(description);
}

}  // namespace deckweld::engine
