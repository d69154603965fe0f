#include "platform/posix/OpenFileLimit.h"

#include <sys/resource.h>

namespace deckweld {

void raiseOpenFileLimit() {
  struct rlimit limit {};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == limit.rlim_max) return;
  limit.rlim_cur = limit.rlim_max;
  // A refusal (a hard limit above what the kernel allows) keeps the soft
  // limit as it was.
  ::setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace deckweld
