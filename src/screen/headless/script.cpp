// The replay script reader.
#include "screen/headless/script.h"

#include <cmath>

#include "screen/cp437.h"
#include "screen/decimal.h"
#include "screen/keys.h"

namespace tropf {

namespace {

// Program times beyond this (about 31 years) are refused: they would not fit
// the nanosecond clock and no replay runs that long.
constexpr double kMaxSeconds = 1e9;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view TrimFront(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  return s;
}
std::string_view TrimBack(std::string_view s) {
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}
std::string_view Trim(std::string_view s) { return TrimBack(TrimFront(s)); }

// Splits off the first word of s (s must not start with a blank).
std::string_view TakeWord(std::string_view& s) {
  std::size_t n = 0;
  while (n < s.size() && !IsBlank(s[n])) ++n;
  const std::string_view word = s.substr(0, n);
  s.remove_prefix(n);
  return word;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

// Quotes are chars, not one-character strings: GCC 12 at -O3 takes `"\"" + string`
// for an overlapping copy that cannot happen (a false -Wrestrict).
std::string Quoted(std::string_view s) { return '"' + std::string(s) + '"'; }

// Seconds: digits with an optional fraction; nothing else.
std::optional<double> ParseSeconds(std::string_view word) {
  if (word.empty()) return std::nullopt;
  int digits = 0, points = 0;
  for (const char c : word) {
    if (c >= '0' && c <= '9') {
      ++digits;
    } else if (c == '.') {
      ++points;
    } else {
      return std::nullopt;
    }
  }
  if (digits == 0 || points > 1) return std::nullopt;
  return ReadDecimal(word);
}

}  // namespace

bool IsModifierName(std::string_view name) {
  const std::string lower = Lower(name);
  return lower == "shift" || lower == "ctrl" || lower == "alt";
}

std::optional<KeyCode> ScriptKey(std::string_view name) { return KeyByName(name); }

std::optional<std::int64_t> ParseTimeOfDay(std::string_view text) {
  // HH:MM:SS or HH:MM:SS.cc, each field one or two digits; one digit after the
  // point counts tenths (12:00:00.5 is half a second past noon).
  int fields[4] = {0, 0, 0, 0};
  int digits[4] = {0, 0, 0, 0};
  int field = 0;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      if (digits[field] == 2) return std::nullopt;
      fields[field] = fields[field] * 10 + (c - '0');
      ++digits[field];
    } else if ((c == ':' && field < 2) || (c == '.' && field == 2)) {
      if (digits[field] == 0) return std::nullopt;
      ++field;
    } else {
      return std::nullopt;
    }
  }
  if (field < 2 || digits[field] == 0) return std::nullopt;
  if (digits[3] == 1) fields[3] *= 10;
  if (fields[0] > 23 || fields[1] > 59 || fields[2] > 59) return std::nullopt;
  return ((static_cast<std::int64_t>(fields[0]) * 60 + fields[1]) * 60 + fields[2]) * 100 + fields[3];
}

ScriptParse ParseScript(std::string_view text) {
  ScriptParse result;
  std::int64_t lastNs = 0;
  int lineNumber = 0;
  const auto fail = [&](std::string message) {
    result.events.clear();
    result.errorLine = lineNumber;
    result.error = std::move(message);
    return result;
  };

  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t newline = text.find('\n', pos);
    const std::size_t lineEnd = newline == std::string_view::npos ? text.size() : newline;
    std::string_view line = text.substr(pos, lineEnd - pos);
    pos = lineEnd + 1;
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    std::string_view rest = TrimFront(line);
    if (rest.empty() || rest.front() == '#') continue;

    const std::string_view timeWord = TakeWord(rest);
    const auto seconds = ParseSeconds(timeWord);
    if (!seconds) return fail("the time " + Quoted(timeWord) + " is not a number of seconds");
    if (*seconds > kMaxSeconds) return fail("the time " + Quoted(timeWord) + " is too large");
    const auto atNs = static_cast<std::int64_t>(std::llround(*seconds * 1e9));
    if (atNs < lastNs) return fail("the time " + Quoted(timeWord) + " is earlier than the line before");
    lastNs = atNs;

    rest = TrimFront(rest);
    const std::string command = Lower(TakeWord(rest));
    const std::string_view argument = TrimFront(rest);

    ScriptEvent event;
    event.atNs = atNs;
    if (command == "key") {
      const std::string_view name = TrimBack(argument);
      if (name.empty()) return fail("key needs a key name");
      if (IsModifierName(name)) {
        event.kind = ScriptEvent::Kind::KeyDown;
      } else if (const auto key = ScriptKey(name)) {
        event.kind = ScriptEvent::Kind::Key;
        event.key = *key;
      } else {
        return fail("unknown key name " + Quoted(name));
      }
      result.events.push_back(event);
    } else if (command == "type") {
      if (argument.empty()) return fail("type needs the characters to type");
      const auto bytes = Utf8ToCp437(argument);
      if (!bytes) return fail("type: a character has no code page 437 form");
      for (const char c : *bytes) {
        event.kind = ScriptEvent::Kind::Key;
        event.key = KeyCode{static_cast<std::uint8_t>(c), 0};
        event.waitsForRoom = true;
        if (event.key.ch == 0) return fail("type: the character NUL cannot be typed");
        result.events.push_back(event);
      }
    } else if (command == "shot") {
      const std::string_view path = Trim(argument);
      if (path.empty()) return fail("shot needs a file name");
      event.kind = ScriptEvent::Kind::Shot;
      event.path = std::string(path);
      result.events.push_back(event);
    } else if (command == "quit") {
      if (!Trim(argument).empty()) return fail("quit takes nothing after it");
      event.kind = ScriptEvent::Kind::Quit;
      result.events.push_back(event);
    } else if (command.empty()) {
      return fail("a command (key, type, shot or quit) must follow the time");
    } else {
      return fail("unknown command " + Quoted(command) + " (key, type, shot or quit)");
    }
  }
  return result;
}

}  // namespace tropf
