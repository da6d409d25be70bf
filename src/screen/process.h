// How the two programs (the window and the replay tool) end from outside: when
// the machine they run on gives out (memory that cannot be had ends the program
// with one line on stderr and status 1, never with an abort), and when they are
// told to by a signal (status 128 + the signal, as a shell reports a program
// the signal ended: 130 for SIGINT, 143 for SIGTERM, 129 for SIGHUP).
#pragma once

namespace tropf {

// From now on a failed allocation anywhere writes "PROGRAM: out of memory" on
// stderr and ends the process with status 1. `program` must outlive the process.
void EndOnOutOfMemory(const char* program);

// The same line and status, for a main that caught std::bad_alloc.
[[noreturn]] void EndOutOfMemory();

// From now on SIGINT, SIGTERM and SIGHUP ask the program to end: the hosts
// look at EndSignal() at their sync points and end the program with status
// EndStatus(). A second such signal ends the process at once with its status.
// A signal that was ignored when the program started (nohup) stays ignored.
void CatchEndSignals();
// The signal that asked the program to end, 0 while none came.
int EndSignal();
inline int EndStatus(int signal) { return 128 + signal; }

}  // namespace tropf
