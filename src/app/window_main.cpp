// The program in a window: tropfmeister [options]. Without options it is the
// program as it always was; the options only touch the window.
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "experiment/experiment.h"
#include "screen/process.h"
#include "screen/screen.h"
#include "screen/sdl/options.h"
#include "screen/sdl/sdl_host.h"
#include "version.h"

int main(int argc, char** argv) {
  using namespace tropf::sdl;
  tropf::EndOnOutOfMemory("tropfmeister");
  tropf::CatchEndSignals();
  const std::vector<std::string> args(argv + 1, argv + argc);
  const ParsedOptions parsed = ParseOptions(args);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "tropfmeister: %s; see tropfmeister --help\n", parsed.error.c_str());
    return 2;
  }
  if (parsed.options.help) {
    std::fputs(UsageText().c_str(), stdout);
    return 0;
  }
  if (parsed.options.version) {
    std::printf("tropfmeister %s\n", tropf::kVersion);
    return 0;
  }
  try {
    SdlHost host(parsed.options);
    tropf::ResetProgramState(host);
    return tropf::RunProgram(host);
  } catch (const HostError& e) {
    std::fprintf(stderr, "tropfmeister: %s\n", e.what());
    return 1;
  } catch (const std::bad_alloc&) {
    tropf::EndOutOfMemory();
  }
}
