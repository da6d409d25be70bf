// The programs' ends when the machine gives out.
#include "screen/process.h"

#include <unistd.h>

#include <csignal>
#include <cstring>
#include <initializer_list>
#include <new>

namespace tropf {

namespace {

const char* outOfMemoryProgram = "tropfmeister";

volatile std::sig_atomic_t endSignal = 0;

void OnEndSignal(int signal) {
  if (endSignal != 0) _exit(EndStatus(signal));  // asked twice: the program did not end in time
  endSignal = signal;
}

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

void CatchEndSignals() {
  struct sigaction action {};
  action.sa_handler = OnEndSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocking wait returns to look at the signal
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    // A signal ignored from the start stays ignored (nohup, a shell's background job).
    struct sigaction before {};
    if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
    sigaction(signal, &action, nullptr);
  }
}

int EndSignal() { return endSignal; }

void EndOnOutOfMemory(const char* program) {
  outOfMemoryProgram = program;
  std::set_new_handler(OutOfMemory);
}

}  // namespace tropf
