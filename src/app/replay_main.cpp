// tropfmeister-replay: runs the program on the headless host from a script.
#include <iostream>

#include "app/replay.h"

int main(int argc, char** argv) { return tropf::ReplayMain(argc, argv, std::cin, std::cout, std::cerr); }
