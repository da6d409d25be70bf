// The programs' ends when the machine gives out.
#include "screen/process.h"

#include <unistd.h>

#include <cstring>
#include <new>

namespace tropf {

namespace {

const char* outOfMemoryProgram = "tropfmeister";

// Runs where memory is short: writes without allocating, ends without unwinding.
void OutOfMemory() { EndOutOfMemory(); }

}  // namespace

void EndOutOfMemory() {
  const char* const parts[] = {outOfMemoryProgram, ": out of memory\n"};
  for (const char* part : parts) {
    const ssize_t written = write(STDERR_FILENO, part, std::strlen(part));
    (void)written;
  }
  _exit(1);
}

void EndOnOutOfMemory(const char* program) {
  outOfMemoryProgram = program;
  std::set_new_handler(OutOfMemory);
}

}  // namespace tropf
