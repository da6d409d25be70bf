// Keyboard, line entry, pauses, bell, clock, random numbers, end of program,
// and the numeric and string rules.
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "screen/decimal.h"
#include "screen/host.h"
#include "screen/input_parse.h"
#include "screen/internal.h"

namespace tropf {

// ---- Key buffer ----------------------------------------------------------

void PushKey(KeyCode key) {
  ScreenState& s = screenState;
  // Counted before the room check, so a key that a full buffer drops still ends a pause in
  // SleepSeconds, which compares this count.
  ++s.keyDowns;
  if (s.keyCount >= kKeyBufferSize) return;  // a full buffer drops the key, as a PC's did
  // The keys form a ring: in one of 15 slots, with keyHead 13 and keyCount 4, the new key goes to
  // slot (13 + 4) % 15 = 2.
  s.keys[static_cast<std::size_t>((s.keyHead + s.keyCount) % kKeyBufferSize)] = key;
  ++s.keyCount;
}

// Raises the count that ends SleepSeconds while leaving nothing for PollKey or ReadLine to take.
void NoteKeyDown() { ++screenState.keyDowns; }

bool KeyBufferHasRoom() { return screenState.keyCount < kKeyBufferSize; }

// Leaves keyDowns as it is: a pause watches that count, not the buffer.
void ClearKeyBuffer() {
  screenState.keyHead = 0;
  screenState.keyCount = 0;
}

namespace {

bool TakeKey(KeyCode& key) {
  ScreenState& s = screenState;
  if (s.keyCount == 0) return false;
  key = s.keys[static_cast<std::size_t>(s.keyHead)];
  s.keyHead = (s.keyHead + 1) % kKeyBufferSize;
  --s.keyCount;
  return true;
}

// The next key, waiting for one if none is there.
KeyCode WaitKey() {
  for (;;) {
    // The charge comes first because it can make the host's Sync() due, and keys pushed there are
    // then found by TakeKey without a wait.
    Charge(charge::kPoll);
    KeyCode key;
    if (TakeKey(key)) return key;
    detail::WaitForEvent();
  }
}

}  // namespace

std::string PollKey() {
  Charge(charge::kPoll);
  KeyCode key;
  if (!TakeKey(key)) return {};
  return key.str();
}

// ---- Line entry ----------------------------------------------------------

NumberParse ParseNumberLine(std::string_view line) {
  std::size_t i = 0;
  const std::size_t n = line.size();
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n'; };
  while (i < n && blank(line[i])) ++i;
  if (i == n) return {NumberParse::Status::Ok, 0};

  if (line[i] == '&') {
    ++i;
    int base = 0;
    if (i < n && (line[i] == 'H' || line[i] == 'h')) base = 16;
    if (i < n && (line[i] == 'O' || line[i] == 'o')) base = 8;
    if (base == 0) return {NumberParse::Status::Malformed, 0};
    ++i;
    const std::size_t start = i;
    std::uint64_t value = 0;
    bool tooBig = false;
    for (; i < n; ++i) {
      const char c = line[i];
      int d = -1;
      if (c >= '0' && c <= '9') d = c - '0';
      if (base == 16 && c >= 'a' && c <= 'f') d = c - 'a' + 10;
      if (base == 16 && c >= 'A' && c <= 'F') d = c - 'A' + 10;
      if (d < 0 || d >= base) break;
      value = value * static_cast<unsigned>(base) + static_cast<unsigned>(d);
      // Clamping keeps value * 16 + 15 well inside 64 bits however many digits follow. The loop
      // still reads on, so that a bad character later in the line wins: &HFFFFFFFF is an Overflow,
      // &HFFFFFFFFZ is Malformed.
      if (value > 0x7FFFFFFFu) {
        tooBig = true;
        value = 0x7FFFFFFFu;
      }
    }
    if (i == start) return {NumberParse::Status::Malformed, 0};
    while (i < n && blank(line[i])) ++i;
    if (i != n) return {NumberParse::Status::Malformed, 0};
    if (tooBig) return {NumberParse::Status::Overflow, 0};
    return {NumberParse::Status::Ok, static_cast<std::int32_t>(value)};
  }

  bool negative = false;
  // Only decimal numbers take a sign: after the minus of "-&H10" no digit is found, which makes
  // the line Malformed.
  if (line[i] == '+' || line[i] == '-') negative = line[i++] == '-';
  std::string whole, fraction;
  while (i < n && line[i] >= '0' && line[i] <= '9') whole += line[i++];
  if (i < n && line[i] == '.') {
    ++i;
    while (i < n && line[i] >= '0' && line[i] <= '9') fraction += line[i++];
  }
  if (whole.empty() && fraction.empty()) return {NumberParse::Status::Malformed, 0};
  while (i < n && blank(line[i])) ++i;
  if (i != n) return {NumberParse::Status::Malformed, 0};

  const std::string text = (whole.empty() ? "0" : whole) + "." + (fraction.empty() ? "0" : fraction);
  const std::optional<double> read = ReadDecimal(text);
  // Too small to hold is zero; too large is an overflow.
  if (!read && whole.find_first_not_of('0') != std::string::npos) return {NumberParse::Status::Overflow, 0};
  double value = read.value_or(0.0);
  if (negative) value = -value;
  const double rounded = std::nearbyint(value);
  // Tested after rounding, halves to even: 2147483647.5 becomes 2147483648 and is refused, while
  // -2147483648.5 becomes -2147483648 and is kept. Written as a negation, the test refuses a NaN
  // too.
  if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) return {NumberParse::Status::Overflow, 0};
  return {NumberParse::Status::Ok, static_cast<std::int32_t>(rounded)};
}

namespace {

inline constexpr std::size_t kLongestLine = 255;

// ReadLine keeps one of these for each byte of its line, so the last echo belongs to the last
// byte.
struct EchoedChar {
  int row, column;
  std::uint64_t scrolls;  // text-area scrolls when it was printed
};

// Blanks the echo of one typed character and puts the cursor where it stood.
void Unecho(const EchoedChar& e) {
  ScreenState& s = screenState;
  // The text area's scrolls moved the echo up, except on the last row, which never scrolls.
  const auto scrolled = static_cast<int>(s.scrollCount - e.scrolls);
  // An echo printed in row 10, above the last row, is found in row 8 after two scrolls.
  const int row = e.row == s.rows ? e.row : e.row - scrolled;
  if (row < 1) return;  // scrolled off the screen
  s.cursorRow = row;
  s.cursorColumn = e.column;
  detail::PutChar(' ');
  // Set a second time, so that the next typed character lands in the cell just blanked wherever
  // PutChar left the cursor.
  s.cursorRow = row;
  s.cursorColumn = e.column;
  Charge(charge::Cell(s.mode));
}

// Collects the characters up to Enter. The line and its echoes must grow and shrink together,
// because Backspace and Esc use the echoes to find the cells to blank.
std::string ReadLine() {
  ScreenState& s = screenState;
  std::string line;
  std::vector<EchoedChar> echoes;
  for (;;) {
    const KeyCode key = WaitKey();
    if (key.ch == 0) continue;  // keys without a character do nothing here
    if (key.ch == 13) break;
    if (key.ch == 8) {
      if (!line.empty()) {
        Unecho(echoes.back());
        echoes.pop_back();
        line.pop_back();
      }
      continue;
    }
    if (key.ch == 27) {
      // Newest first, so that the cursor ends at the earliest echo still on the screen.
      while (!echoes.empty()) {
        Unecho(echoes.back());
        echoes.pop_back();
      }
      line.clear();
      continue;
    }
    // Tab is the one control character kept: it shows as a blank but stays a tab in the line,
    // which ParseNumberLine skips around the number.
    if (key.ch < 32 && key.ch != 9) continue;
    if (line.size() >= kLongestLine) continue;
    // The wrap must come before the echo is recorded: it changes the cursor's row and may scroll,
    // and Unecho needs the row and scroll count that hold when the character is printed.
    if (s.cursorColumn > s.columns) detail::NewLine();
    echoes.push_back({s.cursorRow, s.cursorColumn, s.scrollCount});
    detail::PutChar(key.ch == 9 ? ' ' : key.ch);
    Charge(charge::Cell(s.mode));
    line += static_cast<char>(key.ch);
  }
  detail::NewLine();
  return line;
}

}  // namespace

namespace {

// Tells the host when line entry starts and ends, however it ends.
class LineEntry {
 public:
  LineEntry() : host_(screenState.host) {
    if (host_ != nullptr) host_->LineEntryStarts();
  }
  // Also runs when a host's wait throws ProgramExit in the middle of an entry, which is why
  // LineEntryEnds may not throw.
  ~LineEntry() {
    if (host_ != nullptr) host_->LineEntryEnds();
  }
  LineEntry(const LineEntry&) = delete;
  LineEntry& operator=(const LineEntry&) = delete;

 private:
  Host* host_;
};

}  // namespace

std::int32_t InputNumber(std::string_view prompt) {
  detail::RequireGraphicsMode();
  // Made after the mode check, so a stop there never reports an entry, and held across refused
  // lines, so the host sees one start and one end.
  const LineEntry entry;
  for (;;) {
    detail::PutChars(prompt);
    detail::PutChars("? ");
    const NumberParse parsed = ParseNumberLine(ReadLine());
    if (parsed.status == NumberParse::Status::Ok) return parsed.value;
    // Too large a number gets this message and the general one below; a malformed line gets only
    // the latter. Both then lead back to the prompt.
    if (parsed.status == NumberParse::Status::Overflow) {
      detail::NewLine();
      PrintText("Überlauf"_cp437, false);
    }
    detail::NewLine();
    PrintText("Korrigieren Sie die Eingabe"_cp437, true);
  }
}

// ---- Pauses, bell, clock -------------------------------------------------

std::int64_t SleepTicks(std::int32_t seconds) {
  // 0 means no time limit: SleepSeconds then waits for a key alone.
  if (seconds < 1 || seconds >= 131072) return 0;
  const std::int64_t n = seconds;
  // 18.2 ticks a second in whole numbers: q is n / 5 rounded to nearest. 3 seconds are 54.6 ticks,
  // and 54 + 1 gives 55; 2 seconds are 36.4, and 36 + 0 gives 36.
  const std::int64_t q = n / 5 + (n % 5 >= 3 ? 1 : 0);
  return 18 * n + q;
}

void SleepSeconds(std::int32_t seconds) {
  ScreenState& s = screenState;
  Charge(charge::kCall);
  SyncHost();  // keys due by now are already waiting and do not end the pause
  const std::uint64_t downs = s.keyDowns;
  const std::int64_t limit = SleepTicks(seconds);
  detail::TickCounter ticks;
  // An event that is no key going down wakes the waits below but leaves this count alone, so the
  // pause goes on.
  while (s.keyDowns == downs) {
    if (limit == 0) {
      detail::WaitForEvent();
      continue;
    }
    if (ticks.Passed() >= limit) break;
    ticks.WaitForTickOrEvent();
  }
}

void Beep() {
  Charge(charge::kCall);
  screenState.host->Beep();
}

float TimerSeconds() {
  Charge(charge::kClockRead);
  const std::int64_t centis = screenState.host->TimeOfDayCentis();
  // Below 86400 neighbouring float values lie at most 1/128 apart, so hundredths stay distinct to
  // the end of the day.
  const double seconds = static_cast<double>(centis / 100) + static_cast<double>(centis % 100) / 100.0;
  return static_cast<float>(seconds);
}

// ---- Random numbers ------------------------------------------------------

void Randomize(double seed) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &seed, sizeof bits);
  // Only the upper 32 bits of the seed count, folded to 16. The state's low byte survives, so the
  // same seed can start different sequences. Seed 1.0 has the upper words 3FF0 and 0000 and gives
  // the state 3FF0xx, xx being the old low byte.
  const auto w2 = static_cast<std::uint32_t>((bits >> 32) & 0xFFFF);
  const auto w3 = static_cast<std::uint32_t>((bits >> 48) & 0xFFFF);
  screenState.randomState = (screenState.randomState & 0xFFu) | ((w2 ^ w3) << 8);
  Charge(charge::kCall);
}

float RandomUnit() {
  // The mask keeps the state within 24 bits. From state 0 the next one is C39EC3 hexadecimal,
  // 12820163, which is returned as about 0.7641.
  const std::uint64_t next = (std::uint64_t{screenState.randomState} * 0xFD43FDu + 0xC39EC3u) & 0xFFFFFFu;
  screenState.randomState = static_cast<std::uint32_t>(next);
  Charge(charge::kRandom);
  // A float holds every 24-bit whole number exactly, so the result is at least 0 and always below
  // 1.
  return static_cast<float>(next) / 16777216.0f;
}

void EndProgram() {
  Charge(charge::kCall);
  throw ProgramExit{0};
}

// ---- Numeric and string rules --------------------------------------------

std::int16_t ToInt16(double v) {
  const double r = std::nearbyint(v);
  // StopOverflow does not return, so the cast below sees only values that fit. 32767.4 passes as
  // 32767; 32767.5 rounds to 32768 and stops, as does a NaN.
  if (!(r >= -32768.0 && r <= 32767.0)) detail::StopOverflow();
  return static_cast<std::int16_t>(r);
}

std::int32_t ToInt32(double v) {
  const double r = std::nearbyint(v);
  if (!(r >= -2147483648.0 && r <= 2147483647.0)) detail::StopOverflow();
  return static_cast<std::int32_t>(r);
}

std::string UpperCase(std::string_view s) {
  std::string out(s);
  // Bytes outside a..z, code page 437 umlauts among them, stay as they are.
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

}  // namespace tropf
