// How the two programs (the window and the replay tool) end when the machine
// they run on gives out: memory that cannot be had ends the program with one
// line on stderr and status 1, never with an abort.
#pragma once

namespace tropf {

// From now on a failed allocation anywhere writes "PROGRAM: out of memory" on
// stderr and ends the process with status 1. `program` must outlive the process.
void EndOnOutOfMemory(const char* program);

// The same line and status, for a main that caught std::bad_alloc.
[[noreturn]] void EndOutOfMemory();

}  // namespace tropf
