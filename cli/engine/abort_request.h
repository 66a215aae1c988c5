// The user's request to stop: Ctrl-C (SIGINT), a closed terminal (SIGHUP) or SIGTERM. The first
// such signal sets the request and the abort flag of the running host, so that HostUserAborted
// answers true and the computation stops as the module does; the run then removes its
// unfinished outputs and exits with 128 + the signal's number. A second signal removes the
// unfinished outputs at once and ends the program with that status.
#pragma once

#include <atomic>

namespace modhost {

// Installs the handlers of SIGINT, SIGHUP and SIGTERM.
void InstallAbortHandlers();

// Sets the request (and the host flag given to AbortTarget). Safe in a signal handler.
void RequestAbort(int signal = 0);
// Cheap enough to call per block of reading or writing: one atomic load.
bool AbortRequested();
// The exit status of a stopped run: 128 + the number of the signal that asked for the stop
// (130, as for Ctrl-C, when the stop came another way).
int AbortExitStatus();
// Forgets a request that has been answered, so that another run can begin.
void ClearAbortRequest();
// Throws Aborted when a stop was asked for.
void StopIfAborted();

// The host abort flag that a request also sets (null for none); a request already made is
// passed on at once.
void SetAbortTarget(std::atomic<bool>* hostFlag);

// Unfinished files that a second signal removes before the program ends. The text must stay
// alive and unchanged until it is forgotten. Answers false when too many are kept already (the
// file is then still removed by its owner, just not by a second signal).
bool KeepForRemovalOnSignal(const char* path);
void ForgetForRemovalOnSignal(const char* path);

}  // namespace modhost
