// The user's request to stop (Ctrl-C). The first SIGINT or SIGTERM sets the request and the
// abort flag of the running host, so that HostUserAborted answers true and the computation
// stops as the module does; a second one ends the program at once.
#pragma once

#include <atomic>

namespace modhost {

// Installs the handlers of SIGINT and SIGTERM.
void InstallAbortHandlers();

// Sets the request (and the host flag given to AbortTarget). Safe in a signal handler.
void RequestAbort();
bool AbortRequested();
// Forgets a request that has been answered, so that another run can begin.
void ClearAbortRequest();
// Throws Aborted when a stop was asked for.
void StopIfAborted();

// The host abort flag that a request also sets (null for none); a request already made is
// passed on at once.
void SetAbortTarget(std::atomic<bool>* hostFlag);

}  // namespace modhost
