/*
 * Reads the descriptor limits and, when there is room, writes them back with the soft value at the
 * hard one.
 */
#include "engine/open_files.h"

#include <sys/resource.h>

namespace modhost {

void AllowTheMostOpenFiles() {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur >= limit.rlim_max) return;
  limit.rlim_cur = limit.rlim_max;
  setrlimit(RLIMIT_NOFILE, &limit);
}

}  // namespace modhost
