// The program in a web browser. The page's script (page.js) starts it with
// the page's parameters as options (--turbo, --square-pixels, --scale N), or
// with --replay SCRIPT [--clock HH:MM:SS.cc] for the deterministic mode: the
// replay tool's run on the headless program clock, whose shots go to the page
// as RGBA pixels. The functions below are what the page's event handlers call.
#include <emscripten.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "experiment/experiment.h"
#include "screen/convert.h"
#include "screen/cp437.h"
#include "screen/headless/script.h"
#include "screen/keys.h"
#include "screen/scale/geometry.h"
#include "screen/screen.h"
#include "screen/sdl/options.h"
#include "screen/web/web_host.h"

namespace {

using tropf::web::WebHost;

std::optional<WebHost> webHost;  // not on the stack, which Asyncify saves and restores
WebHost* host = nullptr;         // while the program runs in the browser

EM_JS(void, TropfEnded, (int status), { Module.tropfPage.ended(status); })
EM_JS(void, TropfFail, (const char* message), { Module.tropfPage.fail(UTF8ToString(message)); })
EM_JS(void, TropfShot, (const char* name, const std::uint8_t* rgba, int width, int height),
      { Module.tropfPage.shot(UTF8ToString(name), rgba, width, height); })

tropf::web::BrowserKeyEvent EventOf(const char* key, const char* code, int flags) {
  tropf::web::BrowserKeyEvent e;
  e.key = key;
  e.code = code;
  e.shift = (flags & 1) != 0;
  e.ctrl = (flags & 2) != 0;
  e.alt = (flags & 4) != 0;
  e.meta = (flags & 8) != 0;
  e.repeat = (flags & 16) != 0;
  return e;
}

int Replay(const std::vector<std::string>& args) {
  std::int64_t startCentis = 12LL * 3600 * 100;
  if (args.size() == 4 && args[2] == "--clock") {
    const auto centis = tropf::ParseTimeOfDay(args[3]);
    if (!centis) {
      TropfFail(("clock=" + args[3] + ": not a time of day HH:MM:SS.cc").c_str());
      return 2;
    }
    startCentis = *centis;
  }
  tropf::ScriptParse script = tropf::ParseScript(args[1]);
  if (!script.ok()) {
    TropfFail(("script line " + std::to_string(script.errorLine) + ": " + script.error).c_str());
    return 2;
  }
  // The replay tool's run (app/replay.cpp) with the whole script read first.
  tropf::HeadlessHost headless(startCentis);
  std::vector<std::uint8_t> rgba;
  headless.SetShotWriter([&rgba](const tropf::ScriptEvent& shot, const tropf::FrameView& frame) {
    if (frame.pixels == nullptr) return false;
    rgba.resize(static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height) * 4);
    tropf::ConvertPageRgba(frame, rgba.data());
    TropfShot(shot.path.c_str(), rgba.data(), frame.width, frame.height);
    return true;
  });
  tropf::ResetProgramState(headless);
  for (tropf::ScriptEvent& e : script.events) headless.AddEvent(std::move(e));
  headless.EndWhenScriptRunsOut(true);
  return tropf::RunProgram(headless);
}

}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE int tropf_key_down(const char* key, const char* code, int flags) {
  if (host == nullptr) return 0;
  const tropf::web::KeyOutcome out = host->BrowserKeyDown(EventOf(key, code, flags));
  return (out.toBrowser ? 1 : 0) | static_cast<int>(out.chord) << 4;
}

EMSCRIPTEN_KEEPALIVE void tropf_key_up(const char* key, const char* code, int flags) {
  if (host != nullptr) host->BrowserKeyUp(EventOf(key, code, flags));
}

EMSCRIPTEN_KEEPALIVE void tropf_focus_lost() {
  if (host != nullptr) host->FocusLost();
}

// A touch button: a key by its replay name (Space, Enter, F1, +, ...).
EMSCRIPTEN_KEEPALIVE int tropf_press(const char* name) {
  const auto key = tropf::KeyByName(name);
  if (host == nullptr || !key) return 0;
  host->PressNamedKey(*key);
  return 1;
}

// Characters of the on-screen keyboard (UTF-8).
EMSCRIPTEN_KEEPALIVE void tropf_type(const char* utf8) {
  if (host == nullptr) return;
  const std::string_view text(utf8);
  std::string cp437;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t start = pos;
    const auto cp = tropf::DecodeUtf8(text, pos);
    if (!cp) pos = start + 1;  // a malformed byte is skipped
    const auto byte = cp ? tropf::Cp437FromUnicode(*cp) : std::nullopt;
    if (byte && *byte >= 32) cp437 += static_cast<char>(*byte);
  }
  host->TypeCp437(cp437);
}

EMSCRIPTEN_KEEPALIVE void tropf_toggle_pause() {
  if (host != nullptr) host->TogglePause();
}

EMSCRIPTEN_KEEPALIVE void tropf_redraw() {
  if (host != nullptr) host->Redraw();
}

// The visible page as RGBA for a screenshot; width and height follow at
// tropf_frame_size(). Null when nothing is shown.
EMSCRIPTEN_KEEPALIVE const std::uint8_t* tropf_screenshot() {
  if (host == nullptr) return nullptr;
  int width = 0, height = 0;
  const std::vector<std::uint8_t>& rgba = host->CurrentRgba(width, height);
  return rgba.empty() ? nullptr : rgba.data();
}

EMSCRIPTEN_KEEPALIVE int tropf_frame_width() {
  return tropf::VisibleFrame().pixels != nullptr ? tropf::VisibleFrame().width : 0;
}

EMSCRIPTEN_KEEPALIVE int tropf_frame_height() {
  return tropf::VisibleFrame().pixels != nullptr ? tropf::VisibleFrame().height : 0;
}

// The picture's place in a canvas of outW x outH device pixels: x, y, w, h
// and the whole factors, as in the window.
EMSCRIPTEN_KEEPALIVE const int* tropf_place(int outW, int outH, int pageW, int pageH, int squarePixels) {
  static int place[6];
  const tropf::Picture p = tropf::PlacePicture(outW, outH, pageW, pageH, squarePixels != 0);
  place[0] = p.rect.x;
  place[1] = p.rect.y;
  place[2] = p.rect.w;
  place[3] = p.rect.h;
  place[4] = p.factorX;
  place[5] = p.factorY;
  return place;
}

// The translated keys waiting in the buffer, taken out (the key test):
// "DOWNS;KEYS", see WebHost::TakeBufferedKeys.
EMSCRIPTEN_KEEPALIVE const char* tropf_take_keys() {
  static std::string text;
  std::uint64_t downs = 0;
  const std::string keys = WebHost::TakeBufferedKeys(downs);
  text = std::to_string(downs) + ";" + keys;
  return text.c_str();
}

// The program clock so far in milliseconds (the page's tests watch the pace).
EMSCRIPTEN_KEEPALIVE double tropf_machine_ms() { return static_cast<double>(tropf::MachineNs()) / 1e6; }

}  // extern "C"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (!args.empty() && args[0] == "--replay") {
    const int status = args.size() >= 2 ? Replay(args) : 2;
    TropfEnded(status);
    return status;
  }
  const tropf::sdl::ParsedOptions parsed = tropf::sdl::ParseOptions(args);
  if (!parsed.error.empty()) {
    TropfFail(parsed.error.c_str());
    return 2;
  }
  tropf::web::WebOptions options;
  options.speed = parsed.options.speed;
  options.squarePixels = parsed.options.squarePixels;
  options.scale = parsed.options.scale;
  host = &webHost.emplace(options);
  tropf::ResetProgramState(*host);
  const int status = tropf::RunProgram(*host);
  host = nullptr;
  TropfEnded(status);
  return status;
}
