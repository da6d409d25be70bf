// Keeps stderr quiet for a while: some system libraries behind SDL (sound,
// display servers) report what they do not find on stderr by themselves,
// where the host reports a failure in its own words, or not at all.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace tropf::sdl {

class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
    if (null >= 0) close(null);
  }
  ~QuietStderr() {
    std::fflush(stderr);
    if (saved_ >= 0) {
      dup2(saved_, STDERR_FILENO);
      close(saved_);
    }
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

}  // namespace tropf::sdl
