// Quoting input in messages.
#include "screen/quote.h"

#include <cstdio>

#include "screen/cp437.h"

namespace tropf {

std::string EscapeInput(std::string_view bytes, std::size_t maxChars) {
  std::string out;
  std::size_t shown = 0;
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    if (shown == maxChars) {
      out += "\xE2\x80\xA6";  // …
      break;
    }
    ++shown;
    const std::size_t start = pos;
    const auto cp = DecodeUtf8(bytes, pos);
    char escape[16];
    if (!cp) {
      std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned char>(bytes[start]));
      out += escape;
      pos = start + 1;
    } else if (*cp == '\t') {
      out += "\\t";
    } else if (*cp == '\n') {
      out += "\\n";
    } else if (*cp == '\r') {
      out += "\\r";
    } else if (*cp == '\\') {
      out += "\\\\";
    } else if (*cp < 0x20 || *cp == 0x7F) {
      std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned>(*cp));
      out += escape;
    } else if ((*cp >= 0x80 && *cp < 0xA0) || (*cp >= 0x202A && *cp <= 0x202E) || (*cp >= 0x2066 && *cp <= 0x2069)) {
      // C1 controls, and the bidirectional overrides that reorder what follows.
      std::snprintf(escape, sizeof escape, "\\u%04x", static_cast<unsigned>(*cp));
      out += escape;
    } else {
      out.append(bytes.substr(start, pos - start));
    }
  }
  return out;
}

std::string QuoteInput(std::string_view bytes, std::size_t maxChars) {
  // Quotes as chars: GCC 12 at -O3 takes `"\"" + string` for an overlapping
  // copy that cannot happen (a false -Wrestrict).
  return '"' + EscapeInput(bytes, maxChars) + '"';
}

}  // namespace tropf
