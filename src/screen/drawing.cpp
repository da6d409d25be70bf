// Drawing on the screen state: viewport and origin, pixels, lines, boxes,
// circles, video pages and palette registers.
//
// A point is a 16-bit integer pair (or a pair of reals rounded to one); the
// origin is added to it to give the screen pixel. Everything drawn is clipped
// to the viewport, so no operation writes outside the active page.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "screen/charges.h"
#include "screen/internal.h"
#include "screen/screen.h"

namespace tropf {

namespace {

// A 16-bit point coordinate; anything wider does not fit the program's
// integers and stops the program as an overflow.
inline void RequirePointRange(int v) {
  if (v < -32768 || v > 32767) detail::StopOverflow();
}

// Screen pixel of a point: the origin added.
struct ScreenPoint {
  int x, y;
};

inline ScreenPoint ToScreen(int x, int y) {
  RequirePointRange(x);
  RequirePointRange(y);
  return {screenState.originX + x, screenState.originY + y};
}

inline void SetLastPoint(ScreenPoint p) {
  screenState.lastX = p.x;
  screenState.lastY = p.y;
}

// The active page with the viewport, for loops that set many pixels.
struct Canvas : detail::ViewRect {
  std::uint8_t* pixels;
  int width;

  Canvas() : ViewRect(detail::Viewport()), pixels(screenState.Page(screenState.activePage)), width(screenState.width) {}

  void Put(int x, int y, std::uint8_t c) const {
    if (Contains(x, y))
      pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] = c;
  }
};

// ---- Lines ---------------------------------------------------------------

enum : unsigned { kLeftOf = 1, kRightOf = 2, kAbove = 4, kBelow = 8 };

inline unsigned OutCode(const Canvas& cv, std::int64_t x, std::int64_t y) {
  unsigned code = 0;
  if (x < cv.left) code |= kLeftOf;
  if (x > cv.right) code |= kRightOf;
  if (y < cv.top) code |= kAbove;
  if (y > cv.bottom) code |= kBelow;
  return code;
}

// An end moved onto an edge: t is how far its coordinate across the edge
// moves, num/den the line's slope (the other end less this one, along the
// edge over across it), a its coordinate along the edge. Gives a + q*t + R,
// q and r being the truncated quotient and remainder of num/den and R the
// remainder's share of t, rounded.
inline std::int64_t MoveAlong(std::int64_t a, std::int64_t num, std::int64_t den, std::int64_t t) {
  const std::int64_t q = num / den;
  const std::int64_t r = num % den;
  const std::int64_t v = (2 * r * t) / den;
  const std::int64_t roundShare = v >= 0 ? (v + 1) / 2 : (v - 1) / 2;  // v < 0: v div 2 rounded down
  return a + q * t + roundShare;
}

// Clips the line (x1, y1)-(x2, y2), in screen pixels, to the viewport and
// draws what is left. Returns the number of pixels set.
std::int64_t LineOnScreen(const Canvas& cv, ScreenPoint p1, ScreenPoint p2, std::uint8_t color) {
  std::int64_t xa = p1.x, ya = p1.y, xb = p2.x, yb = p2.y;
  for (;;) {
    const unsigned ca = OutCode(cv, xa, ya);
    const unsigned cb = OutCode(cv, xb, yb);
    if ((ca | cb) == 0) break;
    if ((ca & cb) != 0) return 0;
    // Move the first end if it is outside, else the second.
    const bool first = ca != 0;
    std::int64_t& mx = first ? xa : xb;
    std::int64_t& my = first ? ya : yb;
    const std::int64_t ox = first ? xb : xa;
    const std::int64_t oy = first ? yb : ya;
    const unsigned code = first ? ca : cb;
    if (code & (kLeftOf | kRightOf)) {
      const std::int64_t e = (code & kLeftOf) ? cv.left : cv.right;
      my = MoveAlong(my, oy - my, ox - mx, e - mx);
      mx = e;
    } else {
      const std::int64_t e = (code & kAbove) ? cv.top : cv.bottom;
      mx = MoveAlong(mx, ox - mx, oy - my, e - my);
      my = e;
    }
  }

  int x1 = static_cast<int>(xa), y1 = static_cast<int>(ya);
  int x2 = static_cast<int>(xb), y2 = static_cast<int>(yb);
  if (x1 > x2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const int dx = x2 - x1;
  const int dy = y2 - y1;
  const int s = dy >= 0 ? 1 : -1;
  const int a = dy >= 0 ? dy : -dy;
  int x = x1, y = y1;
  if (a < dx) {
    // Mostly horizontal: y steps once the exact line has moved a quarter pixel.
    int e = 4 * a - dx;
    for (int i = 0; i <= dx; ++i) {
      cv.Put(x, y, color);
      if (e >= 0) {
        e += 4 * (a - dx);
        y += s;
      } else {
        e += 4 * a;
      }
      ++x;
    }
    return dx + 1;
  }
  if (dx > 0) {
    // Mostly vertical, and the exact diagonal.
    int e = 4 * dx - a;
    for (int i = 0; i <= a; ++i) {
      cv.Put(x, y, color);
      if (e >= 0) {
        e += 4 * (dx - a);
        ++x;
      } else {
        e += 4 * dx;
      }
      y += s;
    }
    return a + 1;
  }
  for (int i = 0; i <= a; ++i) {
    cv.Put(x, y, color);
    y += s;
  }
  return a + 1;
}

inline void RequirePage(int page) {
  if (page < 0 || page >= screenState.pageCount) detail::StopIllegalCall();
}

}  // namespace

namespace detail {

int RoundCoordinate(float v) {
  const double d = v;
  if (!(d > -32769.0 && d < 32768.0)) StopOverflow();  // NaN too
  const double below = std::floor(d);
  const double frac = d - below;
  int whole = static_cast<int>(below);
  if (frac > 0.5 || (frac == 0.5 && (whole & 1) != 0)) ++whole;
  if (whole < -32768 || whole > 32767) StopOverflow();
  return whole;
}

}  // namespace detail

// ---- Viewport ------------------------------------------------------------

void ResetViewport() {
  detail::RequireGraphicsMode();
  ScreenState& s = screenState;
  s.viewportSet = false;
  s.viewLeft = 0;
  s.viewTop = 0;
  s.viewRight = s.width - 1;
  s.viewBottom = s.height - 1;
  s.originX = 0;
  s.originY = 0;
  s.lastX = s.width / 2;
  s.lastY = s.height / 2;
  Charge(charge::kCall);
}

void SetViewport(int x1, int y1, int x2, int y2) {
  detail::RequireGraphicsMode();
  ResetViewport();
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  ScreenState& s = screenState;
  // A corner off the screen would let drawing reach outside the page.
  if (x1 < 0 || y1 < 0 || x2 > s.width - 1 || y2 > s.height - 1 || x1 == x2 || y1 == y2) {
    detail::StopIllegalCall();
  }
  s.viewportSet = true;
  s.viewLeft = x1;
  s.viewTop = y1;
  s.viewRight = x2;
  s.viewBottom = y2;
  s.originX = x1;
  s.originY = y1;
  s.lastX = x1 + (x2 - x1 + 1) / 2;
  s.lastY = y1 + (y2 - y1 + 1) / 2;
}

// ---- Pixels --------------------------------------------------------------

void SetPixel(int x, int y, int color) {
  detail::RequireGraphicsMode();
  const ScreenPoint p = ToScreen(x, y);
  SetLastPoint(p);
  detail::PutScreenPixel(p.x, p.y, detail::PixelColor(color));
  Charge(charge::kPixel);
}

void SetPixel(float x, float y, int color) {
  detail::RequireGraphicsMode();
  SetPixel(detail::RoundCoordinate(x), detail::RoundCoordinate(y), color);
}

int GetPixel(int x, int y) {
  detail::RequireGraphicsMode();
  const ScreenPoint p = ToScreen(x, y);
  Charge(charge::kPixel);
  if (!detail::InViewport(p.x, p.y)) return -1;
  return screenState.Page(screenState.activePage)[p.y * screenState.width + p.x];
}

// ---- Lines and boxes -----------------------------------------------------

void DrawLine(int x1, int y1, int x2, int y2, int color) {
  detail::RequireGraphicsMode();
  const ScreenPoint p1 = ToScreen(x1, y1);
  const ScreenPoint p2 = ToScreen(x2, y2);
  SetLastPoint(p2);
  const std::int64_t n = LineOnScreen(Canvas(), p1, p2, detail::PixelColor(color));
  Charge(n * charge::kPixel);
}

void DrawLine(float x1, float y1, float x2, float y2, int color) {
  detail::RequireGraphicsMode();
  DrawLine(detail::RoundCoordinate(x1), detail::RoundCoordinate(y1), detail::RoundCoordinate(x2),
           detail::RoundCoordinate(y2), color);
}

void DrawBox(int x1, int y1, int x2, int y2, int color) {
  detail::RequireGraphicsMode();
  const ScreenPoint a = ToScreen(x1, y1);
  const ScreenPoint b = ToScreen(x2, y2);
  SetLastPoint(b);
  const Canvas cv;
  const std::uint8_t c = detail::PixelColor(color);
  std::int64_t n = 0;
  n += LineOnScreen(cv, {a.x, b.y}, {b.x, b.y}, c);
  n += LineOnScreen(cv, {a.x, a.y}, {b.x, a.y}, c);
  n += LineOnScreen(cv, {b.x, a.y}, {b.x, b.y}, c);
  n += LineOnScreen(cv, {a.x, a.y}, {a.x, b.y}, c);
  Charge(n * charge::kPixel);
}

void FillBox(int x1, int y1, int x2, int y2, int color) {
  detail::RequireGraphicsMode();
  const ScreenPoint a = ToScreen(x1, y1);
  const ScreenPoint b = ToScreen(x2, y2);
  SetLastPoint(b);
  const Canvas cv;
  const int left = std::max(std::min(a.x, b.x), cv.left);
  const int right = std::min(std::max(a.x, b.x), cv.right);
  const int top = std::max(std::min(a.y, b.y), cv.top);
  const int bottom = std::min(std::max(a.y, b.y), cv.bottom);
  if (left > right || top > bottom) return;
  const std::uint8_t c = detail::PixelColor(color);
  const std::size_t w = static_cast<std::size_t>(right - left + 1);
  for (int y = top; y <= bottom; ++y) {
    std::memset(cv.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(cv.width) + left, c, w);
  }
  Charge(static_cast<std::int64_t>(w) * (bottom - top + 1) * charge::kBlockPixel);
}

// ---- Circles -------------------------------------------------------------

void DrawCircle(int cx, int cy, float radius, int color) {
  detail::RequireGraphicsMode();
  const ScreenPoint c = ToScreen(cx, cy);
  SetLastPoint(c);
  if (radius < -0.5f || color < -1) detail::StopIllegalCall();  // before rounding: -40000 is not an overflow
  const int r = detail::RoundCoordinate(radius);
  if (r < 0) detail::StopIllegalCall();
  const std::uint8_t pc = detail::PixelColor(color);
  // Vertical scaling by the mode's aspect, in 256ths.
  const int aspect = screenState.mode == 12 ? 256 : 213;
  const auto f = [aspect](int v) { return aspect == 256 ? v : (aspect * v + 128) / 256; };

  const Canvas cv;
  int x = 0, y = r, d = 1 - r;
  std::int64_t n = 0;
  for (;;) {
    const int fy = f(y), fx = f(x);
    cv.Put(c.x + x, c.y + fy, pc);
    cv.Put(c.x - x, c.y + fy, pc);
    cv.Put(c.x + x, c.y - fy, pc);
    cv.Put(c.x - x, c.y - fy, pc);
    cv.Put(c.x + y, c.y + fx, pc);
    cv.Put(c.x - y, c.y + fx, pc);
    cv.Put(c.x + y, c.y - fx, pc);
    cv.Put(c.x - y, c.y - fx, pc);
    n += 8;
    if (x >= y) break;
    if (d >= 0) {
      d += 2 * (x - y) + 5;
      --y;
    } else {
      d += 2 * x + 3;
    }
    ++x;
  }
  Charge(n * charge::kPixel);
}

// ---- Pages ---------------------------------------------------------------

void SetPages(int active, int visible) {
  detail::RequireGraphicsMode();
  RequirePage(active);
  RequirePage(visible);
  screenState.activePage = active;
  screenState.visiblePage = visible;
  Charge(charge::kCall);
}

void CopyPage(int source, int destination) {
  detail::RequireGraphicsMode();
  RequirePage(source);
  RequirePage(destination);
  if (source == destination) {
    Charge(charge::kCall);
    return;
  }
  const std::size_t n = static_cast<std::size_t>(screenState.width) * static_cast<std::size_t>(screenState.height);
  std::memcpy(screenState.Page(destination), screenState.Page(source), n);
  Charge(static_cast<std::int64_t>(n) * charge::kBlockPixel);
}

// ---- Palette -------------------------------------------------------------

void SetDacColor(int index, int red, int green, int blue) {
  detail::RequireGraphicsMode();
  const auto component = [](int v) { return v >= 0 && v <= 63; };
  if (index < 0 || index > 255 || !component(red) || !component(green) || !component(blue)) {
    detail::StopIllegalCall();
  }
  screenState.palette[static_cast<std::size_t>(index)] = {
      static_cast<std::uint8_t>(red), static_cast<std::uint8_t>(green), static_cast<std::uint8_t>(blue)};
  ++screenState.paletteVersion;
  Charge(charge::kDacWrite);
}

namespace {

constexpr std::array<Rgb, 16> kStandardColors = {{
    {0, 0, 0},
    {0, 0, 42},
    {0, 42, 0},
    {0, 42, 42},
    {42, 0, 0},
    {42, 0, 42},
    {42, 21, 0},
    {42, 42, 42},
    {21, 21, 21},
    {21, 21, 63},
    {21, 63, 21},
    {21, 63, 63},
    {63, 21, 21},
    {63, 21, 63},
    {63, 63, 21},
    {63, 63, 63},
}};

constexpr std::array<std::uint8_t, 16> kGreyLevels = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};

// The colour rings of mode 13: low level, three middle levels, high level.
struct Ring {
  std::uint8_t low, m1, m2, m3, high;
};
constexpr std::array<Ring, 9> kRings = {{
    {0, 16, 31, 47, 63},
    {31, 39, 47, 55, 63},
    {45, 49, 54, 58, 63},
    {0, 7, 14, 21, 28},
    {14, 17, 21, 24, 28},
    {20, 22, 24, 26, 28},
    {0, 4, 8, 12, 16},
    {8, 10, 12, 14, 16},
    {11, 12, 13, 15, 16},
}};
constexpr int kFirstRingEntry = 32;
constexpr int kRingSize = 24;

// One ring, round the colour wheel from blue through magenta, red, yellow,
// green and cyan back towards blue. Each sixth of the wheel raises or lowers
// one component through the ring's levels while the other two hold.
void FillRing(const Ring& ring, Rgb* out) {
  const std::uint8_t up[4] = {ring.low, ring.m1, ring.m2, ring.m3};  // low to high, without high
  const std::uint8_t down[4] = {ring.high, ring.m3, ring.m2, ring.m1};
  const std::uint8_t lo = ring.low, hi = ring.high;
  for (int i = 0; i < 4; ++i) {
    out[0 + i] = {up[i], lo, hi};     // red rises: blue to magenta
    out[4 + i] = {hi, lo, down[i]};   // blue falls: magenta to red
    out[8 + i] = {hi, up[i], lo};     // green rises: red to yellow
    out[12 + i] = {down[i], hi, lo};  // red falls: yellow to green
    out[16 + i] = {lo, hi, up[i]};    // blue rises: green to cyan
    out[20 + i] = {lo, down[i], hi};  // green falls: cyan towards blue
  }
}

}  // namespace

std::array<Rgb, 256> DefaultPalette(int mode) {
  std::array<Rgb, 256> p{};
  std::copy(kStandardColors.begin(), kStandardColors.end(), p.begin());
  if (mode != 13) return p;
  for (std::size_t i = 0; i < kGreyLevels.size(); ++i) {
    p[16 + i] = {kGreyLevels[i], kGreyLevels[i], kGreyLevels[i]};
  }
  for (std::size_t k = 0; k < kRings.size(); ++k) {
    FillRing(kRings[k], p.data() + kFirstRingEntry + k * kRingSize);
  }
  // 248 to 255 stay black.
  return p;
}

}  // namespace tropf
