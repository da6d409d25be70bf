// The browser's key events into PC keys: characters by the layout, other keys
// by position, the browser's own shortcuts left alone, and the host chords.
#include "screen/web/browser_keys.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "screen/keys.h"

namespace tropf::web {
namespace {

// Feeds made-up browser key events to BrowserKeys and checks three results: what reaches the
// program, whether the browser keeps the event, and which host chord it makes. Recorder stands at
// the program's end and writes each call into one string, in order, so a test can compare a whole
// sequence at once. Most behaviour is covered by a table of single key-downs; separate tests
// follow where held modifiers or a pause make one event depend on those before it.
struct Recorder : BrowserKeySink {
  std::string got;  // "c:CH" or "s:SCAN" per key, "d" per key-down without a key
  void Key(KeyCode key) override {
    if (!got.empty()) got += ',';
    got += key.ch != 0 ? "c:" + std::to_string(key.ch) : "s:" + std::to_string(key.scan);
  }
  void KeyDown() override { got += got.empty() ? "d" : ",d"; }
};

constexpr int kNone = 0, kShift = 1, kCtrl = 2, kAlt = 4, kMeta = 8, kRepeat = 16;

// The flags describe the state the event itself reports: pressing Ctrl already carries kCtrl,
// while its release carries kNone.
BrowserKeyEvent Event(const char* key, const char* code, int mods) {
  BrowserKeyEvent e;
  e.key = key;
  e.code = code;
  e.shift = (mods & kShift) != 0;
  e.ctrl = (mods & kCtrl) != 0;
  e.alt = (mods & kAlt) != 0;
  e.meta = (mods & kMeta) != 0;
  e.repeat = (mods & kRepeat) != 0;
  return e;
}

struct KeyCase {
  const char* what;
  const char* key;
  const char* code;
  int mods;
  const char* want;  // what the program gets
  bool toBrowser = false;
  HostChord chord = HostChord::None;
  // GoogleTest finds this by argument-dependent lookup and names a failing row by its description.
  friend void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.what; }
};

class BrowserKeyCases : public ::testing::TestWithParam<KeyCase> {};

TEST_P(BrowserKeyCases, GiveThePcKey) {
  const KeyCase& c = GetParam();
  Recorder sink;
  // A new translator for each row, so no held modifier or pause carries over. The rows set Ctrl or
  // Alt only as flags, with no earlier key-down of the modifier itself.
  BrowserKeys keys(sink);
  const KeyOutcome out = keys.Down(Event(c.key, c.code, c.mods));
  EXPECT_EQ(sink.got, c.want);
  EXPECT_EQ(out.toBrowser, c.toBrowser);
  EXPECT_EQ(out.chord, c.chord);
}

// An empty want means the program is told nothing, while "d" means a key went down that gives no
// PC key. Ctrl goes by the letter typed: z on KeyY gives 26, not 25; a Cyrillic letter falls back
// to the position, so KeyC gives 3. Alt goes by position: a on KeyQ gives 16. Function keys count
// up from a base for each modifier: F1 is 59 and F10 is 68, Shift+F1 is 84 and Shift+F5 is 88.
// Ctrl+Alt with "@" stays a character, as AltGr sends it.
INSTANTIATE_TEST_SUITE_P(
    Events, BrowserKeyCases,
    ::testing::Values(
        // Characters as the layout gives them, in code page 437.
        KeyCase{"letter", "x", "KeyX", kNone, "c:120"}, KeyCase{"capital", "X", "KeyX", kShift, "c:88"},
        KeyCase{"German a umlaut", "\xC3\xA4", "Quote", kNone, "c:132"},
        KeyCase{"German sharp s", "\xC3\x9F", "Minus", kNone, "c:225"},
        KeyCase{"AltGr+Q on Linux", "@", "KeyQ", kNone, "c:64"},
        KeyCase{"AltGr+Q on Windows (Ctrl+Alt)", "@", "KeyQ", kCtrl | kAlt, "c:64"},
        KeyCase{"space", " ", "Space", kNone, "c:32"}, KeyCase{"plus", "+", "BracketRight", kNone, "c:43"},
        KeyCase{"a character the PC lacks", "\xE2\x82\xAC", "KeyE", kNone, "d"},
        KeyCase{"a dead key", "Dead", "Equal", kNone, "d"},
        // Keys without a character by position.
        KeyCase{"F1", "F1", "F1", kNone, "s:59"}, KeyCase{"Shift+F1", "F1", "F1", kShift, "s:84"},
        KeyCase{"Ctrl+F2", "F2", "F2", kCtrl, "s:95"}, KeyCase{"Alt+F2", "F2", "F2", kAlt, "s:105"},
        KeyCase{"F10", "F10", "F10", kNone, "s:68"}, KeyCase{"Enter", "Enter", "Enter", kNone, "c:13"},
        KeyCase{"keypad Enter", "Enter", "NumpadEnter", kNone, "c:13"},
        KeyCase{"Escape", "Escape", "Escape", kNone, "c:27"},
        KeyCase{"Backspace", "Backspace", "Backspace", kNone, "c:8"}, KeyCase{"Tab", "Tab", "Tab", kNone, "c:9"},
        KeyCase{"Up", "ArrowUp", "ArrowUp", kNone, "s:72"},
        KeyCase{"Ctrl+Left", "ArrowLeft", "ArrowLeft", kCtrl, "s:115"},
        KeyCase{"Delete", "Delete", "Delete", kNone, "s:83"},
        KeyCase{"keypad 8 with NumLock", "8", "Numpad8", kNone, "c:56"},
        KeyCase{"keypad 8 without NumLock", "ArrowUp", "Numpad8", kNone, "s:72"},
        KeyCase{"keypad 5 without NumLock", "Clear", "Numpad5", kNone, "s:76"},
        KeyCase{"keypad point without NumLock", "Delete", "NumpadDecimal", kNone, "s:83"},
        KeyCase{"a key the PC lacks", "ContextMenu", "ContextMenu", kNone, "d"},
        // Ctrl with a letter, Alt with a letter or digit by position.
        KeyCase{"Ctrl+C", "c", "KeyC", kCtrl, "c:3"},
        KeyCase{"Ctrl+Z on a German layout (key Y)", "z", "KeyY", kCtrl, "c:26"},
        KeyCase{"Ctrl+letter on a Cyrillic layout", "\xD1\x81", "KeyC", kCtrl, "c:3"},
        KeyCase{"Ctrl+digit", "1", "Digit1", kCtrl, "d"}, KeyCase{"Alt+x", "x", "KeyX", kAlt, "s:45"},
        KeyCase{"Alt+a on a French layout: the position of Q", "a", "KeyQ", kAlt, "s:16"},
        KeyCase{"Alt+1", "1", "Digit1", kAlt, "s:120"}, KeyCase{"Alt+0", "0", "Digit0", kAlt, "s:129"},
        KeyCase{"Option+a on a Mac (a character)", "\xC3\xA5", "KeyA", kAlt, "c:134"},
        // Modifiers alone: Shift at once; Ctrl and Alt wait for their release.
        KeyCase{"Shift alone", "Shift", "ShiftLeft", kShift, "d"},
        KeyCase{"Ctrl alone, still held", "Control", "ControlLeft", kCtrl, ""},
        KeyCase{"a held Shift repeating", "Shift", "ShiftLeft", kShift | kRepeat, ""},
        // The browser's own shortcuts.
        KeyCase{"Ctrl+W", "w", "KeyW", kCtrl, "", true}, KeyCase{"Ctrl+T", "t", "KeyT", kCtrl, "", true},
        KeyCase{"Ctrl+N", "n", "KeyN", kCtrl, "", true}, KeyCase{"Ctrl+L", "l", "KeyL", kCtrl, "", true},
        KeyCase{"Ctrl+R", "r", "KeyR", kCtrl, "", true}, KeyCase{"Ctrl+Tab", "Tab", "Tab", kCtrl, "", true},
        KeyCase{"Ctrl+Shift+Tab", "Tab", "Tab", kCtrl | kShift, "", true},
        KeyCase{"Ctrl+Shift+I", "I", "KeyI", kCtrl | kShift, "", true}, KeyCase{"F5", "F5", "F5", kNone, "", true},
        KeyCase{"F11", "F11", "F11", kNone, "", true}, KeyCase{"F12", "F12", "F12", kNone, "", true},
        KeyCase{"the system key held", "q", "KeyQ", kMeta, "", true},
        KeyCase{"Ctrl+I without Shift is the program's", "i", "KeyI", kCtrl, "c:9"},
        KeyCase{"Shift+F5 is the program's", "F5", "F5", kShift, "s:88"},
        // Host chords.
        KeyCase{"Alt+Enter", "Enter", "Enter", kAlt, "", false, HostChord::ToggleFullscreen},
        KeyCase{"Pause", "Pause", "Pause", kNone, "", false, HostChord::Pause},
        KeyCase{"Ctrl+F11", "F11", "F11", kCtrl, "", false, HostChord::Slower},
        KeyCase{"Ctrl+F12", "F12", "F12", kCtrl, "", false, HostChord::Faster},
        KeyCase{"a repeating Alt+Enter acts once", "Enter", "Enter", kAlt | kRepeat, ""}));

// A lone Ctrl or Alt cannot be reported when pressed, because a host chord may follow. Its "d" is
// held back until the release, dropped if a chord uses it, or sent first if an ordinary key comes
// next, which gives "d,c:3" for Ctrl and then c.
TEST(BrowserKeys, CtrlAloneCountsAtItsReleaseUnlessAChordCameBetween) {
  Recorder sink;
  BrowserKeys keys(sink);
  keys.Down(Event("Control", "ControlLeft", kCtrl));
  keys.Up(Event("Control", "ControlLeft", kNone));
  EXPECT_EQ(sink.got, "d");
  sink.got.clear();
  keys.Down(Event("Alt", "AltLeft", kAlt));
  EXPECT_EQ(keys.Down(Event("Enter", "Enter", kAlt)).chord, HostChord::ToggleFullscreen);
  keys.Up(Event("Alt", "AltLeft", kNone));
  EXPECT_EQ(sink.got, "") << "the Alt of Alt+Enter is the chord's, not the program's";
  keys.Down(Event("Control", "ControlLeft", kCtrl));
  keys.Down(Event("c", "KeyC", kCtrl));
  EXPECT_EQ(sink.got, "d,c:3") << "a held Ctrl is given before a key that is no chord";
}

TEST(BrowserKeys, PauseHoldsUntilTheNextKeyWhichIsSwallowed) {
  Recorder sink;
  BrowserKeys keys(sink);
  keys.Down(Event("Pause", "Pause", kNone));
  EXPECT_TRUE(keys.Paused());
  keys.Down(Event("Shift", "ShiftLeft", kShift));
  EXPECT_TRUE(keys.Paused()) << "a modifier does not end the pause";
  keys.Down(Event("x", "KeyX", kNone));
  EXPECT_FALSE(keys.Paused());
  keys.Down(Event("y", "KeyY", kNone));
  // Only y, 121, arrives. The x that ended the pause is missing, and so is the "d" that Shift
  // would give outside a pause.
  EXPECT_EQ(sink.got, "c:121");
  keys.Down(Event("Pause", "Pause", kNone));
  keys.Down(Event("Pause", "Pause", kNone));
  EXPECT_FALSE(keys.Paused()) << "Pause again ends the pause";
}

TEST(BrowserKeys, SurvivesMalformedFields) {
  Recorder sink;
  BrowserKeys keys(sink);
  const std::vector<std::string> keysSeen = {"", "\xFF", "\xC3", "ab", std::string(1, '\0'), "\x7F", "Unidentified"};
  for (const std::string& key : keysSeen) {
    // The code field is empty too, so there is no key position to fall back on. One translator
    // takes all the events, so a bad one must not upset those after it.
    for (const int mods : {kNone, kShift, kCtrl, kAlt, kCtrl | kAlt}) keys.Down(Event(key.c_str(), "", mods));
  }
  // No event may turn into a character or scan code, as "c:" or "s:" would fail here; an event
  // that leaves no trace is accepted.
  for (const char& c : sink.got) EXPECT_TRUE(c == 'd' || c == ',') << sink.got;
}

}  // namespace
}  // namespace tropf::web
