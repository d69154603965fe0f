// need(): the object behind a reference, or the failure of a reference that
// holds none, as the join's steps meet it when an earlier step failed.
#pragma once

#include <memory>

#include "platform/Failure.h"

namespace deckweld {

template <class T>
const std::shared_ptr<T>& need(const std::shared_ptr<T>& reference) {
  if (!reference) throw Failure(ErrorNumber::ObjectVariableNotSet);
  return reference;
}

}  // namespace deckweld
