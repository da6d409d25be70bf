/*
 * Talks to the X server directly, through the display and window handles that SDL holds. Each
 * public function first gets these from X11Of and, when the window is not on X, does nothing or
 * answers false. The handles are borrowed, so the connection is not closed here. The functions
 * that change the window end with XSync or XFlush, as Xlib may otherwise keep the requests in its
 * buffer.
 */
#include "screen/sdl/x11_window.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace tropf::sdl {

namespace {

bool X11Of(SDL_Window* window, Display*& display, Window& x11) {
  SDL_SysWMinfo info;
  // SDL checks this version before it fills in the rest, and the call fails without it.
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return false;
  display = info.info.x11.display;
  x11 = info.info.x11.window;
  return display != nullptr;
}

}  // namespace

bool OnBareX(SDL_Window* window) {
  Display* display = nullptr;
  Window x11 = 0;
  if (!X11Of(window, display, x11)) return false;
  // A window manager after the EWMH names itself on the root window.
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  // The lookup does not create the atom, so None means that no client has named it on this server.
  if (check == None) return true;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const int got = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type, &format,
                                     &count, &after, &data);
  // A missing property also returns Success, but with type None and count 0, so all three are
  // checked.
  const bool managed = got == Success && type == XA_WINDOW && count == 1;
  if (data != nullptr) XFree(data);
  return !managed;
}

void CoverOnBareX(SDL_Window* window, const SDL_Rect& rect) {
  Display* display = nullptr;
  Window x11 = 0;
  if (!X11Of(window, display, x11)) return;
  XMoveResizeWindow(display, x11, rect.x, rect.y, static_cast<unsigned>(rect.w), static_cast<unsigned>(rect.h));
  XRaiseWindow(display, x11);
  XSync(display, False);
}

void SetTitleOnX(SDL_Window* window, const std::string& utf8) {
  Display* display = nullptr;
  Window x11 = 0;
  if (!X11Of(window, display, x11)) return;
  const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
  const Atom utf8String = XInternAtom(display, "UTF8_STRING", False);
  XChangeProperty(display, x11, netName, utf8String, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(utf8.data()), static_cast<int>(utf8.size()));
  std::string latin1;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    const std::size_t length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    if (length == 1) {
      latin1 += static_cast<char>(c);
    } else if (length == 2 && i + 1 < utf8.size() && c <= 0xC3) {
      // Lead bytes up to 0xC3 end at U+00FF, the last of Latin-1. The bytes C3 97 give 0xC0 | 0x17
      // = 0xD7, the multiplication sign.
      latin1 += static_cast<char>(((c & 0x1F) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F));
    } else {
      latin1 += '-';
    }
    i += length;
  }
  XChangeProperty(display, x11, XA_WM_NAME, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(latin1.data()), static_cast<int>(latin1.size()));
  XFlush(display);
}

}  // namespace tropf::sdl
