// libFuzzer target for the replay script reader (clang: -DTROPF_FUZZ=ON). Any
// bytes read as a script must give events in order of time, texts and names
// the host can act on, and messages without a control byte in them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include "screen/headless/script.h"
#include "screen/out_file.h"

namespace {

void Require(bool holds) {
  if (!holds) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::stringbuf input(text);
  tropf::ScriptReader reader(input);
  tropf::ScriptEvent event;
  std::int64_t lastNs = 0;
  int events = 0;
  while (tropf::NextScriptEvent(reader, event)) {
    ++events;
    Require(event.atNs >= lastNs);
    lastNs = event.atNs;
    std::string why;
    switch (event.kind) {
      case tropf::ScriptEvent::Kind::Type:
        Require(!event.text.empty() && event.text.find('\0') == std::string::npos);
        break;
      case tropf::ScriptEvent::Kind::Shot: Require(tropf::IsPlainFileName(event.path, why)); break;
      default: break;
    }
  }
  // One event at most for each line read, and the line of an error among them.
  const auto lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
  Require(events <= reader.lineNumber && reader.lineNumber <= lines);
  if (reader.errorLine != 0) {
    Require(reader.errorLine == reader.lineNumber && !reader.error.empty());
    for (const char c : reader.error) {
      const auto b = static_cast<unsigned char>(c);
      Require(b >= 0x20 && b != 0x7F);
    }
  }
  return 0;
}
