// Input quoted in a message for a terminal: whatever bytes a script, a file
// name or an option holds, the message shows them without letting them act on
// the terminal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tropf {

inline constexpr std::size_t kQuotedChars = 60;

// `bytes` in double quotes. Control characters (C0, DEL and C1, and the
// bidirectional overrides) and bytes that are not UTF-8 are written as escapes
// (\t, \n, \r, \x1b, \u009b), a backslash as \\; printable UTF-8 stays as it is. At most `maxChars` characters of the
// input are shown; a longer input ends in "…" inside the quotes.
std::string QuoteInput(std::string_view bytes, std::size_t maxChars = kQuotedChars);
// The same without the quotes and, by default, without a length limit (a file
// name at the start of a message).
std::string EscapeInput(std::string_view bytes, std::size_t maxChars = std::string_view::npos);

}  // namespace tropf
