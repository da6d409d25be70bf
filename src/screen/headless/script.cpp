// The replay script reader.
#include "screen/headless/script.h"

#include <cmath>

#include "screen/cp437.h"
#include "screen/decimal.h"
#include "screen/keys.h"
#include "screen/out_file.h"
#include "screen/quote.h"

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

}  // namespace

std::optional<std::int64_t> ParseTimeOfDay(std::string_view text) {
  // HH:MM:SS or HH:MM:SS.cc, each field one or two digits; one digit after the
  // point counts tenths (12:00:00.5 is half a second past noon).
  int fields[4] = {0, 0, 0, 0};
  int digits[4] = {0, 0, 0, 0};
  int field = 0;
  for (const char c : text) {
    if (c >= '0' && c <= '9') {
      // Refusing a third digit also keeps each field at 99 or below, so the sums cannot overflow.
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
  // The seconds must be there, and a text ending in a colon or a point leaves its last field empty
  // and is refused.
  if (field < 2 || digits[field] == 0) return std::nullopt;
  if (digits[3] == 1) fields[3] *= 10;
  if (fields[0] > 23 || fields[1] > 59 || fields[2] > 59) return std::nullopt;
  // Hundredths of a second since midnight: 12:00:00.5 has 50 in its last field by now and gives
  // 43200 x 100 + 50 = 4320050.
  return ((static_cast<std::int64_t>(fields[0]) * 60 + fields[1]) * 60 + fields[2]) * 100 + fields[3];
}

namespace {

constexpr const char* kCommands = "key, type, shot, record, stop or quit";

enum class LineRead { Line, End, TooLong };

// The next line into reader.line, without its line end.
LineRead ReadLine(ScriptReader& r) {
  r.line.clear();
  bool any = false;
  for (;;) {
    // Takes bytes from the stream buffer if there is one, otherwise from the text. The cast to
    // unsigned char keeps the byte 0xFF from looking like the end of input.
    const int c = r.in != nullptr             ? r.in->sbumpc()
                  : r.textPos < r.text.size() ? static_cast<unsigned char>(r.text[r.textPos++])
                                              : std::char_traits<char>::eof();
    // A last line without a line end still counts as a line, but nothing after a final line end
    // does not.
    if (c == std::char_traits<char>::eof()) return any ? LineRead::Line : LineRead::End;
    any = true;
    if (c == '\n') return LineRead::Line;
    // A line of exactly kMaxScriptLine bytes passes; one byte more stops here with the rest of the
    // line unread, so the caller must not go on reading.
    if (r.line.size() == kMaxScriptLine) return LineRead::TooLong;
    r.line.push_back(static_cast<char>(c));
  }
}

// A type line's text in code page 437; the tab is the Tab key.
std::optional<std::string> TypedBytes(std::string_view text, std::string& why) {
  std::string out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    // DecodeUtf8 moves pos past the character, so its start is kept to quote the character in a
    // message.
    const std::size_t start = pos;
    const auto cp = DecodeUtf8(text, pos);
    if (!cp) {
      why = "type: " + QuoteInput(text) + " is not UTF-8";
      return std::nullopt;
    }
    const std::string_view character = text.substr(start, pos - start);
    // ScriptEvent promises a text without NUL bytes.
    if (*cp == 0) {
      why = "type: the character NUL cannot be typed";
      return std::nullopt;
    }
    const auto b = *cp == '\t' ? std::optional<std::uint8_t>(9) : Cp437FromUnicode(*cp);
    if (!b) {
      why = "type: the character " + QuoteInput(character) + " has no code page 437 form";
      return std::nullopt;
    }
    out += static_cast<char>(*b);
  }
  return out;
}

}  // namespace

// Reads on until a line yields an event. False means the end of the script or an error, and
// errorLine tells which: 0 for the end. An error sticks, so later calls return false at once. The
// last time and the running recording are kept in the reader, so the order of times and the
// pairing of record and stop are checked across the whole script. After false, the event may be
// partly filled in.
bool NextScriptEvent(ScriptReader& r, ScriptEvent& event) {
  if (r.errorLine != 0) return false;
  const auto fail = [&](std::string message) {
    r.errorLine = r.lineNumber;
    r.error = std::move(message);
    return false;
  };
  for (;;) {
    const LineRead read = ReadLine(r);
    if (read == LineRead::End) return false;
    // Blank lines and comments are counted too, so an error names the line as an editor shows it.
    ++r.lineNumber;
    if (read == LineRead::TooLong) {
      return fail("the line is longer than " + std::to_string(kMaxScriptLine) + " bytes");
    }
    // The views taken from here on point into r.line and hold only until the next ReadLine.
    std::string_view line = r.line;
    if (r.lineNumber == 1 && line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);  // byte-order mark
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    std::string_view rest = TrimFront(line);
    if (rest.empty() || rest.front() == '#') continue;

    const std::string_view timeWord = TakeWord(rest);
    const auto seconds = ReadPlainDecimal(timeWord);
    if (!seconds) return fail("the time " + QuoteInput(timeWord) + " is not a number of seconds");
    // Checked before the conversion: at most 1e9 seconds makes 1e18 ns, which fits in 64 bits.
    if (*seconds > kMaxSeconds) return fail("the time " + QuoteInput(timeWord) + " is too large");
    const auto atNs = static_cast<std::int64_t>(std::llround(*seconds * 1e9));
    // Equal times are allowed. Earlier ones are refused because the host acts on events strictly
    // from the front of its queue.
    if (atNs < r.lastNs) return fail("the time " + QuoteInput(timeWord) + " is earlier than the line before");
    r.lastNs = atNs;

    rest = TrimFront(rest);
    const std::string_view commandWord = TakeWord(rest);
    // Commands are matched in any case of letters, while messages quote the word as it was
    // written.
    const std::string command = LowerAscii(commandWord);
    // Blanks at the end stay, because for type they are characters to be typed; the other commands
    // trim them.
    const std::string_view argument = TrimFront(rest);

    // Clears what an earlier line left behind, such as asShown or a path, when the caller reuses
    // its event.
    event = ScriptEvent{};
    event.atNs = atNs;
    if (command == "key") {
      const std::string_view name = TrimBack(argument);
      if (name.empty()) return fail("key needs a key name");
      // Modifier names are tried first: such a key gives no key code, only a KeyDown event.
      if (IsModifierName(name)) {
        event.kind = ScriptEvent::Kind::KeyDown;
      } else if (const auto key = KeyByName(name)) {
        event.kind = ScriptEvent::Kind::Key;
        event.key = *key;
      } else {
        return fail("unknown key name " + QuoteInput(name));
      }
    } else if (command == "type") {
      if (argument.empty()) return fail("type needs the characters to type");
      std::string why;
      auto bytes = TypedBytes(argument, why);
      if (!bytes) return fail(why);
      event.kind = ScriptEvent::Kind::Type;
      event.text = std::move(*bytes);
    } else if (command == "shot") {
      std::string_view name = Trim(argument);
      // "4:3" after the name: the picture as the window shows it.
      const bool asShown = name.size() > 4 && name.ends_with("4:3") && IsBlank(name[name.size() - 4]);
      // From "a.png 4:3" this leaves "a.png". A bare "4:3" is too short for the test above and
      // stays a file name.
      if (asShown) name = TrimBack(name.substr(0, name.size() - 3));
      if (name.empty()) return fail("shot needs a file name");
      std::string why;
      if (!IsPlainFileName(name, why)) return fail("shot: " + why);
      event.kind = ScriptEvent::Kind::Shot;
      event.path = std::string(name);
      event.asShown = asShown;
    } else if (command == "record") {
      const std::string_view name = Trim(argument);
      // Five characters mean at least one before ".gif", and the length test comes first so that
      // size() - 4 cannot wrap below zero.
      if (name.size() < 5 || LowerAscii(name.substr(name.size() - 4)) != ".gif") {
        return fail("record needs a file name ending in .gif");
      }
      std::string why;
      if (!IsPlainFileName(name, why)) return fail("record: " + why);
      if (r.recording) return fail("record: a recording is running already (stop it first)");
      // Set only after the name has passed, and cleared by stop, so at most one recording is open
      // at a time.
      r.recording = true;
      event.kind = ScriptEvent::Kind::Record;
      event.path = std::string(name);
    } else if (command == "stop") {
      if (!Trim(argument).empty()) return fail("stop takes nothing after it");
      if (!r.recording) return fail("stop: no recording is running");
      r.recording = false;
      event.kind = ScriptEvent::Kind::Stop;
    } else if (command == "quit") {
      if (!Trim(argument).empty()) return fail("quit takes nothing after it");
      // A recording may still be running here; the host closes it when it acts on the quit.
      event.kind = ScriptEvent::Kind::Quit;
    } else if (command.empty()) {
      // Reached when the line holds nothing but a time.
      return fail("a command (" + std::string(kCommands) + ") must follow the time");
    } else {
      return fail("unknown command " + QuoteInput(commandWord) + " (" + std::string(kCommands) + ")");
    }
    return true;
  }
}

// Reads the whole text at once, all or nothing: one bad line empties the list, so a caller never
// gets the events before the error.
ScriptParse ParseScript(std::string_view text) {
  ScriptReader reader(text);
  ScriptParse result;
  ScriptEvent event;
  while (NextScriptEvent(reader, event)) result.events.push_back(std::move(event));
  if (reader.errorLine != 0) {
    result.events.clear();
    result.errorLine = reader.errorLine;
    result.error = std::move(reader.error);
  }
  return result;
}

}  // namespace tropf
