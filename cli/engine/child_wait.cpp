/*
 * Waits for one child, calling waitpid again whenever a signal interrupts the wait.
 */
#include "engine/child_wait.h"

#include <sys/wait.h>

#include <cerrno>

namespace modhost {

pid_t WaitForChild(pid_t pid, int* status) {
  pid_t ended = -1;
  do {
    ended = ::waitpid(pid, status, 0);
  } while (ended < 0 && errno == EINTR);
  return ended;
}

}  // namespace modhost
