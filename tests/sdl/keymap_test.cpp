// Key translation: sequences of SDL key and text events in, PC keys out.
// The layouts are played with synthetic events (a German keyboard's ä, ß,
// AltGr characters), since the test display knows only a US keymap.
#include "screen/sdl/keymap.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "screen/headless/headless_host.h"
#include "support/case_name.h"

namespace tropf::sdl {
namespace {

// One step of a played key sequence, which ToSdl turns into an SDL event. kind decides which
// fields count: a Text step uses text alone, a key step uses the others. text is a bare pointer,
// so its string must live until ToSdl has copied it.
struct Ev {
  enum Kind { Down, Up, Text } kind;
  SDL_Scancode sc = SDL_SCANCODE_UNKNOWN;
  SDL_Keycode sym = SDLK_UNKNOWN;
  Uint16 mod = KMOD_NONE;
  bool repeat = false;
  const char* text = "";
};

// mod is the modifier state reported with the press, and it is set by hand; nothing here derives
// it from earlier events. A case can therefore press X with KMOD_LALT without sending the Alt key
// first, which would add a key-down of its own, as AltThenAnOrdinaryKeyGivesBoth shows.
Ev Down(SDL_Scancode sc, SDL_Keycode sym, Uint16 mod = KMOD_NONE) { return {Ev::Down, sc, sym, mod, false, ""}; }
// The same press with the repeat flag set, as SDL sends it for a held key. The cases expect
// letters and function keys to come again, while a held modifier counts once and a host action
// such as ToggleFullscreen fires once per press.
Ev Repeat(SDL_Scancode sc, SDL_Keycode sym, Uint16 mod = KMOD_NONE) { return {Ev::Down, sc, sym, mod, true, ""}; }
// A release carries no key code and no modifiers, so the translator has to match it to its press
// by scancode.
Ev Up(SDL_Scancode sc) { return {Ev::Up, sc, SDLK_UNKNOWN, KMOD_NONE, false, ""}; }
Ev Text(const char* utf8) { return {Ev::Text, SDL_SCANCODE_UNKNOWN, SDLK_UNKNOWN, KMOD_NONE, false, utf8}; }

// Fields not set below stay zero, so a test must not depend on such things as the window or the
// time of an event.
SDL_Event ToSdl(const Ev& e) {
  SDL_Event out{};
  // SDL_Event is a union: the text and the key fields share storage. A text event must return
  // here, or the key assignments below would write over its characters.
  if (e.kind == Ev::Text) {
    out.type = SDL_TEXTINPUT;
    // The event holds a fixed array. Longer text is cut to fit and still ends in a zero byte.
    SDL_strlcpy(out.text.text, e.text, sizeof out.text.text);
    return out;
  }
  out.type = e.kind == Ev::Down ? SDL_KEYDOWN : SDL_KEYUP;
  out.key.state = e.kind == Ev::Down ? SDL_PRESSED : SDL_RELEASED;
  out.key.repeat = e.repeat ? 1 : 0;
  out.key.keysym.scancode = e.sc;
  out.key.keysym.sym = e.sym;
  out.key.keysym.mod = e.mod;
  return out;
}

// Stands in for the program and its host by writing down all that the translator delivers. Keys,
// key-downs and actions are kept apart, so a test sees the order within keys and within actions,
// but not how they were interleaved.
struct Recorder : KeySink {
  std::vector<std::string> keys;
  int downs = 0;
  std::vector<HostAction> actions;
  // The key is kept as its string form: one byte for a character, or a zero byte and a scan code
  // for a key without one. Ch and Ext build the same two forms for the expected side.
  void Key(KeyCode k) override { keys.push_back(k.str()); }
  void KeyDown() override { ++downs; }
  void Action(HostAction a) override { actions.push_back(a); }
};

// The braces matter: they make a string of two characters, the first being zero. With parentheses
// the zero would be taken as a count and the string would be empty. The cast keeps codes above
// 127, such as 133 for F11, as the same byte that the key holds.
std::string Ext(int scan) { return std::string{'\0', static_cast<char>(scan)}; }
// Here parentheses are needed, for one copy of c. With braces, Ch(13) would become two characters,
// 1 and 13.
std::string Ch(int c) { return std::string(1, static_cast<char>(c)); }

// What to play and all that may come of it. The defaults are expectations too: a case that leaves
// out downs and actions demands that there be none.
struct Case {
  const char* name;
  std::vector<Ev> events;
  std::vector<std::string> keys;  // what reaches the buffer
  int downs = 0;                  // key-downs that put nothing in the buffer
  std::vector<HostAction> actions = {};
  // GoogleTest finds this by argument lookup and shows the case's name in its messages in place of
  // a dump of the struct's bytes.
  friend void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }
};

// SDL key codes of a German layout's keys.
constexpr SDL_Keycode kSymAe = 0xE4, kSymSz = 0xDF, kSymCircumflex = '^';

// Each row is played on a new translator. A character key gives nothing at its press; its
// character comes with the text that follows, so a press without usable text ends as a bare
// key-down (AltGr+E with the euro sign: no key, 1 down). Function keys show how modifiers shift
// the code: F1 is 59 plain, 84 with Shift, 94 with Ctrl and 104 with Alt. Ctrl letters follow the
// layout's key code, so 'z' on the Y position gives 26, while Alt letters follow the position, so
// the same key gives 21.
const Case kCases[] = {
    // Characters as the layout gives them.
    {"UmlautKeyPlusText", {Down(SDL_SCANCODE_APOSTROPHE, kSymAe), Text("ä"), Up(SDL_SCANCODE_APOSTROPHE)}, {"\x84"}},
    {"SharpSAsTextAlone", {Text("ß")}, {"\xE1"}},
    {"SharpSKeyPlusText", {Down(SDL_SCANCODE_MINUS, kSymSz), Text("ß")}, {"\xE1"}},
    {"ShiftedSignsFromTheLayout",
     {Down(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT), Down(SDL_SCANCODE_3, '3', KMOD_LSHIFT), Text("§"),
      Down(SDL_SCANCODE_GRAVE, kSymCircumflex, KMOD_LSHIFT), Text("°"), Down(SDL_SCANCODE_MINUS, kSymSz, KMOD_LSHIFT),
      Text("?"), Down(SDL_SCANCODE_RIGHTBRACKET, '+'), Text("+"), Down(SDL_SCANCODE_SLASH, '-'), Text("-")},
     {"\x15", "\xF8", "?", "+", "-"},
     1},
    {"AltGrCharactersAsTheyAre",
     {Down(SDL_SCANCODE_Q, 'q', KMOD_RALT), Text("@"), Down(SDL_SCANCODE_MINUS, kSymSz, KMOD_RALT), Text("\\"),
      Down(SDL_SCANCODE_7, '7', KMOD_MODE), Text("{"), Down(SDL_SCANCODE_RIGHTBRACKET, '+', KMOD_RALT), Text("~"),
      Down(SDL_SCANCODE_NONUSBACKSLASH, '<', KMOD_LCTRL | KMOD_RALT), Text("|")},
     {"@", "\\", "{", "~", "|"}},
    {"CharacterWithoutCodePage437FormGivesNothing", {Down(SDL_SCANCODE_E, 'e', KMOD_RALT), Text("€")}, {}, 1},
    {"DeadKeyThenLetterGivesTheComposedCharacter",
     {Down(SDL_SCANCODE_EQUALS, SDLK_UNKNOWN), Up(SDL_SCANCODE_EQUALS), Down(SDL_SCANCODE_E, 'e'), Text("é")},
     {"\x82"},
     1},
    {"InputMethodTextOfSeveralCharacters", {Text("äb")}, {"\x84", "b"}},
    {"ShiftAloneGivesNothing", {Down(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT), Up(SDL_SCANCODE_LSHIFT)}, {}, 1},
    {"HeldModifierCountsOnce",
     {Down(SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL), Repeat(SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL),
      Up(SDL_SCANCODE_LCTRL), Down(SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, KMOD_RSHIFT),
      Repeat(SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, KMOD_RSHIFT)},
     {},
     2},
    {"HeldLetterRepeats",
     {Down(SDL_SCANCODE_A, 'a'), Text("a"), Repeat(SDL_SCANCODE_A, 'a'), Text("a"), Repeat(SDL_SCANCODE_A, 'a'),
      Text("a")},
     {"a", "a", "a"}},
    {"HeldFunctionKeyRepeats", {Down(SDL_SCANCODE_F3, SDLK_F3), Repeat(SDL_SCANCODE_F3, SDLK_F3)}, {Ext(61), Ext(61)}},

    // Keys without a character.
    {"EnterEscBackspaceTab",
     {Down(SDL_SCANCODE_RETURN, SDLK_RETURN), Down(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE),
      Down(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE), Down(SDL_SCANCODE_TAB, SDLK_TAB),
      Down(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER)},
     {Ch(13), Ch(27), Ch(8), Ch(9), Ch(13)}},
    {"SpaceComesAsText", {Down(SDL_SCANCODE_SPACE, SDLK_SPACE), Text(" ")}, {" "}},
    {"FunctionKeysWithModifiers",
     {Down(SDL_SCANCODE_F1, SDLK_F1), Down(SDL_SCANCODE_F2, SDLK_F2), Down(SDL_SCANCODE_F10, SDLK_F10),
      Down(SDL_SCANCODE_F11, SDLK_F11), Down(SDL_SCANCODE_F12, SDLK_F12), Down(SDL_SCANCODE_F1, SDLK_F1, KMOD_LSHIFT),
      Down(SDL_SCANCODE_F10, SDLK_F10, KMOD_RSHIFT), Down(SDL_SCANCODE_F1, SDLK_F1, KMOD_LCTRL),
      Down(SDL_SCANCODE_F10, SDLK_F10, KMOD_RCTRL), Down(SDL_SCANCODE_F1, SDLK_F1, KMOD_LALT),
      Down(SDL_SCANCODE_F10, SDLK_F10, KMOD_LALT)},
     {Ext(59), Ext(60), Ext(68), Ext(133), Ext(134), Ext(84), Ext(93), Ext(94), Ext(103), Ext(104), Ext(113)}},
    {"CtrlAndAltWithCursorKeysGiveThePcCodes",
     {Down(SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_LCTRL), Down(SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, KMOD_RCTRL),
      Down(SDL_SCANCODE_HOME, SDLK_HOME, KMOD_LALT), Down(SDL_SCANCODE_DELETE, SDLK_DELETE, KMOD_LALT),
      Down(SDL_SCANCODE_UP, SDLK_UP, KMOD_LSHIFT)},
     {Ext(115), Ext(132), Ext(151), Ext(163), Ext(72)}},
    {"CursorBlock",
     {Down(SDL_SCANCODE_UP, SDLK_UP), Down(SDL_SCANCODE_DOWN, SDLK_DOWN), Down(SDL_SCANCODE_LEFT, SDLK_LEFT),
      Down(SDL_SCANCODE_RIGHT, SDLK_RIGHT), Down(SDL_SCANCODE_HOME, SDLK_HOME), Down(SDL_SCANCODE_END, SDLK_END),
      Down(SDL_SCANCODE_PAGEUP, SDLK_PAGEUP), Down(SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN),
      Down(SDL_SCANCODE_INSERT, SDLK_INSERT), Down(SDL_SCANCODE_DELETE, SDLK_DELETE)},
     {Ext(72), Ext(80), Ext(75), Ext(77), Ext(71), Ext(79), Ext(73), Ext(81), Ext(82), Ext(83)}},
    {"KeypadWithNumLockGivesDigits",
     {Down(SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM), Text("8"), Down(SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, KMOD_NUM),
      Text(",")},
     {"8", ","}},
    {"KeypadWithoutNumLockGivesCursorKeys",
     {Down(SDL_SCANCODE_KP_8, SDLK_KP_8), Down(SDL_SCANCODE_KP_5, SDLK_KP_5), Down(SDL_SCANCODE_KP_3, SDLK_KP_3),
      Down(SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD)},
     {Ext(72), Ext(76), Ext(81), Ext(83)}},
    {"KeypadShiftTurnsNumLockRound",
     {Down(SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM | KMOD_LSHIFT), Down(SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_LSHIFT),
      Text("8")},
     {Ext(72), "8"}},
    {"KeypadSignsComeAsText", {Down(SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS), Text("+")}, {"+"}},

    // Ctrl and Alt.
    {"CtrlLetters",
     {Down(SDL_SCANCODE_C, 'c', KMOD_LCTRL), Down(SDL_SCANCODE_A, 'a', KMOD_RCTRL), Text("a"),
      Down(SDL_SCANCODE_Y, 'z', KMOD_LCTRL)},
     {Ch(3), Ch(1), Ch(26)}},
    {"CtrlWithADigitGivesNothing", {Down(SDL_SCANCODE_1, '1', KMOD_LCTRL), Text("1")}, {}, 1},
    {"AltLetterDropsItsText", {Down(SDL_SCANCODE_X, 'x', KMOD_LALT), Text("x"), Up(SDL_SCANCODE_X)}, {Ext(45)}},
    {"AltLetterWithoutText", {Down(SDL_SCANCODE_X, 'x', KMOD_LALT), Up(SDL_SCANCODE_X)}, {Ext(45)}},
    {"AltLetterByPosition", {Down(SDL_SCANCODE_Y, 'z', KMOD_LALT), Text("z")}, {Ext(21)}},
    {"AltDigits",
     {Down(SDL_SCANCODE_1, '1', KMOD_LALT), Text("1"), Down(SDL_SCANCODE_0, '0', KMOD_LALT), Text("0")},
     {Ext(120), Ext(129)}},
    {"AltWithASignGivesTheSign", {Down(SDL_SCANCODE_PERIOD, '.', KMOD_LALT), Text(".")}, {"."}},

    // The host's own keys never reach the program, nor the Ctrl or Alt that
    // begin them: those count only once they turn out to begin no chord.
    {"ShiftCountsWhenItGoesDown", {Down(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT)}, {}, 1},
    {"HeldCtrlOrAltIsNotGivenYet",
     {Down(SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT), Repeat(SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT),
      Down(SDL_SCANCODE_RCTRL, SDLK_RCTRL, KMOD_LALT | KMOD_RCTRL)},
     {},
     0},
    {"CtrlOrAltAloneCountAtTheirRelease",
     {Down(SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT), Up(SDL_SCANCODE_LALT),
      Down(SDL_SCANCODE_RCTRL, SDLK_RCTRL, KMOD_RCTRL), Up(SDL_SCANCODE_RCTRL),
      Down(SDL_SCANCODE_RALT, SDLK_RALT, KMOD_RALT), Up(SDL_SCANCODE_RALT)},
     {},
     3},
    {"AltThenAnOrdinaryKeyGivesBoth",
     {Down(SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT), Down(SDL_SCANCODE_X, 'x', KMOD_LALT), Text("x"),
      Up(SDL_SCANCODE_X), Up(SDL_SCANCODE_LALT)},
     {Ext(45)},
     1},
    {"CtrlThenALetterGivesBoth",
     {Down(SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL), Down(SDL_SCANCODE_C, 'c', KMOD_LCTRL), Up(SDL_SCANCODE_C),
      Down(SDL_SCANCODE_V, 'v', KMOD_LCTRL), Up(SDL_SCANCODE_LCTRL)},
     {Ch(3), Ch(22)},
     1},
    {"AltGrThenALetterGivesBoth",
     {Down(SDL_SCANCODE_RALT, SDLK_RALT, KMOD_RALT), Down(SDL_SCANCODE_Q, 'q', KMOD_RALT), Text("@"),
      Up(SDL_SCANCODE_RALT)},
     {"@"},
     1},
    {"AltEnterTwiceGivesTheProgramNothing",
     {Down(SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT), Down(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT),
      Up(SDL_SCANCODE_RETURN), Down(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_LALT), Up(SDL_SCANCODE_KP_ENTER),
      Up(SDL_SCANCODE_LALT)},
     {},
     0,
     {HostAction::ToggleFullscreen, HostAction::ToggleFullscreen}},
    {"ShiftAltEnterGivesOnlyShift",
     {Down(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT), Down(SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LSHIFT | KMOD_LALT),
      Down(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LSHIFT | KMOD_LALT), Up(SDL_SCANCODE_LALT)},
     {},
     1,
     {HostAction::ToggleFullscreen}},
    {"CtrlF11AndCtrlF12ChangeTheSpeed",
     {Down(SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL), Down(SDL_SCANCODE_F11, SDLK_F11, KMOD_LCTRL),
      Repeat(SDL_SCANCODE_F11, SDLK_F11, KMOD_LCTRL), Down(SDL_SCANCODE_F12, SDLK_F12, KMOD_LCTRL),
      Up(SDL_SCANCODE_LCTRL)},
     {},
     0,
     {HostAction::Slower, HostAction::Faster}},
    {"CtrlAltF11IsTheProgramsKey",
     {Down(SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL), Down(SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LCTRL | KMOD_LALT),
      Down(SDL_SCANCODE_F11, SDLK_F11, KMOD_LCTRL | KMOD_LALT)},
     {Ext(139)},
     2},
    {"CtrlPrintScreenRecords",
     {Down(SDL_SCANCODE_RCTRL, SDLK_RCTRL, KMOD_RCTRL), Down(SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, KMOD_RCTRL),
      Up(SDL_SCANCODE_PRINTSCREEN), Down(SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, KMOD_RCTRL),
      Up(SDL_SCANCODE_RCTRL)},
     {},
     0,
     {HostAction::Record, HostAction::Record}},
    {"CtrlOrAltDuringAPauseGiveNothing",
     {Down(SDL_SCANCODE_PAUSE, SDLK_PAUSE), Down(SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT), Up(SDL_SCANCODE_LALT),
      Down(SDL_SCANCODE_LCTRL, SDLK_LCTRL, KMOD_LCTRL), Down(SDL_SCANCODE_C, 'c', KMOD_LCTRL), Up(SDL_SCANCODE_LCTRL),
      Down(SDL_SCANCODE_B, 'b'), Text("b")},
     {"b"},
     0,
     {HostAction::Pause, HostAction::Resume}},
    {"AltEnterTogglesOncePerPress",
     {Down(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT), Repeat(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT),
      Repeat(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT)},
     {},
     0,
     {HostAction::ToggleFullscreen}},
    {"PrintScreenTakesAShot",
     {Down(SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN), Repeat(SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN)},
     {},
     0,
     {HostAction::Screenshot}},
    {"AltF4Quits", {Down(SDL_SCANCODE_F4, SDLK_F4, KMOD_LALT)}, {}, 0, {HostAction::Quit}},
    {"PauseSwallowsTheNextKeyAndItsText",
     {Down(SDL_SCANCODE_PAUSE, SDLK_PAUSE), Down(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT),
      Down(SDL_SCANCODE_A, 'a', KMOD_LSHIFT), Text("A"), Down(SDL_SCANCODE_B, 'b'), Text("b")},
     {"b"},
     0,
     {HostAction::Pause, HostAction::Resume}},
    {"PauseEndedByATextAlone",
     {Down(SDL_SCANCODE_PAUSE, SDLK_PAUSE), Text("ß"), Text("x")},
     {"x"},
     0,
     {HostAction::Pause, HostAction::Resume}},
};

// Holds no state of its own; it only carries the Case. Sink and translator are made inside the
// test, so no held key passes from one case to the next.
class KeyTranslation : public ::testing::TestWithParam<Case> {};

TEST_P(KeyTranslation, GivesTheKeysOfAPcKeyboard) {
  const Case& c = GetParam();
  Recorder sink;
  // The translator calls the sink from within Handle, so the sink is declared first and outlives
  // it.
  KeyTranslator translator(sink);
  // True means that the event was a key or text event, not that it gave a key: releases and
  // swallowed keys must return true as well. A failure here does not stop the sequence.
  for (const Ev& e : c.events) EXPECT_TRUE(translator.Handle(ToSdl(e)));
  // The results are compared straight after the last event, with nothing to flush what is still
  // held back. HeldCtrlOrAltIsNotGivenYet depends on this: its Alt and Ctrl are never released, so
  // it expects 0 downs.
  EXPECT_EQ(sink.keys, c.keys);
  EXPECT_EQ(sink.downs, c.downs);
  EXPECT_EQ(sink.actions, c.actions);
}

// GoogleTest builds the test names from the name fields, so these must be unique and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, KeyTranslation, ::testing::ValuesIn(kCases), test::CaseName());

// Handle answers false for an event that is neither key nor text, which lets a caller pass it on
// elsewhere.
TEST(KeyTranslationEvents, OtherEventsAreNotKeys) {
  Recorder sink;
  KeyTranslator translator(sink);
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  EXPECT_FALSE(translator.Handle(motion));
  EXPECT_TRUE(sink.keys.empty());
}

// An Alt+X press is held back until its text or its release arrives. Without the Reset the text
// would complete it and be dropped, giving Ext(45) as in AltLetterDropsItsText. After the Reset
// the same text must count as ordinary input.
TEST(KeyTranslationEvents, LostFocusForgetsAKeyWaitingForItsText) {
  Recorder sink;
  KeyTranslator translator(sink);
  translator.Handle(ToSdl(Down(SDL_SCANCODE_X, 'x', KMOD_LALT)));
  translator.Reset();
  translator.Handle(ToSdl(Text("x")));
  EXPECT_EQ(sink.keys, std::vector<std::string>{"x"});  // the text alone, not Alt+X
}

// Pressing and releasing Alt alone normally counts one key-down, at the release. Reset must drop
// the held Alt, so that a release arriving afterwards finds nothing to complete and counts 0.
TEST(KeyTranslationEvents, LostFocusForgetsAHeldAlt) {
  Recorder sink;
  KeyTranslator translator(sink);
  translator.Handle(ToSdl(Down(SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT)));
  translator.Reset();  // Alt+Tab to another window: its release never counts here
  translator.Handle(ToSdl(Up(SDL_SCANCODE_LALT)));
  EXPECT_EQ(sink.downs, 0);
}

// Into the screen services' own buffer: its size and its rule for a full buffer.
class DefaultSink : public KeySink {
  // Action alone is overridden, so Key and KeyDown run KeySink's own code, which is what fills
  // screenState here.
  void Action(HostAction) override {}
};

TEST(KeyTranslationBuffer, FullBufferDropsFurtherKeysButCountsThemDown) {
  HeadlessHost host;
  // screenState is shared by the whole program and the counts below are exact, so the test relies
  // on this call to begin with an empty buffer and no key-downs.
  StartScreenServices(host);
  DefaultSink sink;
  KeyTranslator translator(sink);
  const char* letters = "abcdefghijklmnopq";  // 17 keys
  for (const char* p = letters; *p != '\0'; ++p) {
    // Text needs a string with an end, so each letter gets a small one. It lives until the end of
    // the loop body, after ToSdl has copied it.
    const char t[2] = {*p, '\0'};
    // The letter scancodes follow one another, so 'c' gives SDL_SCANCODE_A + 2.
    translator.Handle(ToSdl(Down(static_cast<SDL_Scancode>(SDL_SCANCODE_A + (*p - 'a')), *p)));
    translator.Handle(ToSdl(Text(t)));
  }
  // Shift counts as soon as it goes down, so no release is needed before the checks. Ctrl or Alt
  // here would still be held back.
  translator.Handle(ToSdl(Down(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT)));
  EXPECT_EQ(screenState.keyCount, kKeyBufferSize);
  // 15 letters stored, 2 dropped for want of room and 1 Shift make 18.
  EXPECT_EQ(screenState.keyDowns, 18u);
  std::string got;
  // PollKey takes out the oldest key and returns an empty string once the buffer is empty, which
  // ends the loop. A full buffer refuses new keys and does not push out old ones, so p and q are
  // lost, not a and b.
  for (std::string k = PollKey(); !k.empty(); k = PollKey()) got += k;
  EXPECT_EQ(got, "abcdefghijklmno");
}

// The key code a US layout gives for a scancode.
SDL_Keycode UsKey(SDL_Scancode sc) {
  // Letter scancodes are consecutive, so D, three after A, gives 'd'.
  if (sc >= SDL_SCANCODE_A && sc <= SDL_SCANCODE_Z) return 'a' + (sc - SDL_SCANCODE_A);
  // Keys whose code is a character, Return and Escape among them, have to be listed, as that code
  // cannot be worked out from the scancode. For keys without a character, such as F1 or Up, SDL
  // defines the code as the scancode with a marker bit, which the default case builds.
  switch (sc) {
    case SDL_SCANCODE_1: return '1';
    case SDL_SCANCODE_SPACE: return ' ';
    case SDL_SCANCODE_EQUALS: return '=';
    case SDL_SCANCODE_RETURN: return SDLK_RETURN;
    case SDL_SCANCODE_ESCAPE: return SDLK_ESCAPE;
    default: return SDL_SCANCODE_TO_KEYCODE(sc);
  }
}

// Keys hammered in any order: every key press gives at most one key or one
// key-down, texts give at most their characters, and nothing else appears.
TEST(KeyTranslationHammered, NeverMoreKeysThanPressesAndTexts) {
  // Modifiers are drawn separately from keys, so odd pairs turn up as well, such as Shift going
  // down with no modifier reported. The keys include some that the host keeps, like PrintScreen
  // and Pause, and some that are held back, like AltGr.
  const SDL_Scancode scancodes[] = {
      SDL_SCANCODE_A,      SDL_SCANCODE_Q,      SDL_SCANCODE_1,      SDL_SCANCODE_F1,   SDL_SCANCODE_F4,
      SDL_SCANCODE_RETURN, SDL_SCANCODE_KP_8,   SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RALT, SDL_SCANCODE_PAUSE,
      SDL_SCANCODE_SPACE,  SDL_SCANCODE_EQUALS, SDL_SCANCODE_ESCAPE, SDL_SCANCODE_UP,   SDL_SCANCODE_PRINTSCREEN};
  const Uint16 mods[] = {KMOD_NONE, KMOD_LSHIFT, KMOD_LCTRL, KMOD_LALT,
                         KMOD_RALT, KMOD_NUM,    KMOD_MODE,  KMOD_LCTRL | KMOD_RALT};
  // The texts differ in how many characters they may give: the euro sign none, "äb" two, the
  // others one.
  const char* texts[] = {"a", "ä", "@", "€", "äb", " ", "1"};
  // A fixed seed plays the same events on every run, so a failing round can be repeated.
  std::uint32_t seed = 12345;
  // A linear congruential generator whose unsigned arithmetic wraps at 32 bits. Its low bits
  // repeat quickly, the lowest simply alternating, so the lowest 8 are dropped before the
  // remainder is taken. n must not be 0.
  const auto next = [&seed](std::uint32_t n) {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) % n;
  };
  // Each round starts with a new translator and recorder, but the random sequence runs on, so the
  // rounds differ.
  for (int round = 0; round < 200; ++round) {
    Recorder sink;
    KeyTranslator translator(sink);
    int presses = 0, characters = 0;
    for (int i = 0; i < 50; ++i) {
      const SDL_Scancode sc = scancodes[next(std::size(scancodes))];
      const SDL_Keycode sym = UsKey(sc);
      switch (next(4)) {
        case 0:
          translator.Handle(ToSdl(Down(sc, sym, mods[next(std::size(mods))])));
          ++presses;
          break;
        case 1:
          // A repeat may give its key again, so it raises the limit just as a first press does.
          translator.Handle(ToSdl(Repeat(sc, sym, mods[next(std::size(mods))])));
          ++presses;
          break;
        // A release may deliver what its press held back, such as a lone AltGr. That press has
        // already been counted, so the limit stays.
        case 2: translator.Handle(ToSdl(Up(sc))); break;
        default: {
          const char* t = texts[next(std::size(texts))];
          translator.Handle(ToSdl(Text(t)));
          // Counts converted characters, not bytes or events, because a text can give several keys
          // or none.
          characters += static_cast<int>(TextToCp437(t).size());
        }
      }
    }
    // Gives a press that is still waiting for its text one more event before the totals are
    // compared. It adds nothing to the limit.
    translator.Handle(ToSdl(Up(SDL_SCANCODE_UNKNOWN)));
    // This is a limit and not an equality: host chords, pauses and dropped texts use up events
    // without giving a key.
    EXPECT_LE(static_cast<int>(sink.keys.size()) + sink.downs, presses + characters) << "round " << round;
    for (const std::string& k : sink.keys) {
      // A key must be one byte other than zero, or a zero byte followed by a code other than zero.
      // An empty or longer string fails.
      EXPECT_TRUE(k.size() == 1 ? k[0] != '\0' : (k.size() == 2 && k[0] == '\0' && k[1] != '\0')) << "round " << round;
    }
  }
}

TEST(TextConversion, Utf8ToCodePage437LeavesOutWhatHasNoForm) {
  EXPECT_EQ(TextToCp437("Tschüß"), "Tsch\x81\xE1");
  // The euro sign leaves no placeholder behind; its neighbours close up.
  EXPECT_EQ(TextToCp437("a€b"), "ab");
  // The literal is split because c is a hex digit: written together, it would be read as part of
  // the escape.
  EXPECT_EQ(TextToCp437("\xFF"
                        "c"),
            "c");  // a malformed byte is skipped
  // The section sign becomes 0x15, a value in the control range, so the conversion must not filter
  // such bytes out.
  EXPECT_EQ(TextToCp437("§°"), "\x15\xF8");
}

}  // namespace
}  // namespace tropf::sdl
