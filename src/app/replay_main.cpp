// tropfmeister-replay: runs the program on the headless host from a script.
#include <iostream>
#include <new>

#include "app/replay.h"
#include "screen/process.h"

int main(int argc, char** argv) {
  tropf::EndOnOutOfMemory("tropfmeister-replay");
  tropf::CatchEndSignals();
  try {
    return tropf::ReplayMain(argc, argv, std::cin, std::cout, std::cerr);
  } catch (const std::bad_alloc&) {
    tropf::EndOutOfMemory();
  }
}
