// Waiting for a child process to end. A stop signal (Ctrl-C) interrupts waitpid, whose status
// then says nothing: taken as it stands, it would read as a child that ended well.
#pragma once

#include <sys/types.h>

namespace modhost {

// Waits for `pid` to end, through interruptions; answers waitpid's answer, with the status in
// `status` when it is not null.
pid_t WaitForChild(pid_t pid, int* status);

}  // namespace modhost
