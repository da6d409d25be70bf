/*
 * Works out, without any state, where the page sits in the output and by which whole factors it is
 * enlarged, and from such a size and factor which source pixels each output pixel mixes along one
 * axis.
 */
#include "screen/scale/geometry.h"

#include <algorithm>
#include <cmath>

namespace tropf {

Picture PlacePicture(int outW, int outH, int pageW, int pageH, bool squarePixels) {
  Picture p;
  if (outW <= 0 || outH <= 0 || pageW <= 0 || pageH <= 0) return p;
  int w = 0, h = 0;
  if (squarePixels) {
    const double s = std::min(static_cast<double>(outW) / pageW, static_cast<double>(outH) / pageH);
    w = std::clamp(static_cast<int>(std::lround(pageW * s)), 1, outW);
    h = std::clamp(static_cast<int>(std::lround(pageH * s)), 1, outH);
  } else {
    h = std::min(outH, outW * 3 / 4);
    w = std::min(outW, static_cast<int>(std::lround(h * 4.0 / 3.0)));
    h = std::max(h, 1);
    w = std::max(w, 1);
  }
  p.rect = {(outW - w) / 2, (outH - h) / 2, w, h};
  // A 320 x 200 page in 1280 x 960 at 4:3 gets factors 4 and 4, as 960 / 200 is cut to 4; a page
  // larger than the picture gets 1.
  p.factorX = std::max(1, w / pageW);
  p.factorY = std::max(1, h / pageH);
  return p;
}

std::vector<AxisSample> SharpBilinearAxis(int src, int factor, int dst) {
  std::vector<AxisSample> out(static_cast<std::size_t>(std::max(dst, 0)));
  if (src <= 0 || dst <= 0) return out;
  factor = std::max(factor, 1);
  const int big = src * factor;  // texels of the enlarged page
  const double step = static_cast<double>(big) / dst;
  for (int d = 0; d < dst; ++d) {
    // With src 2, factor 2 and dst 5 the step is 0.8 and t runs -0.1, 0.7, 1.5, 2.3, 3.1: only the
    // middle output mixes, pixels 0 and 1 at weight 128.
    const double t = (d + 0.5) * step - 0.5;  // texel-centre coordinate
    const double t0 = std::floor(t);
    const int a = std::clamp(static_cast<int>(t0), 0, big - 1);
    const int b = std::clamp(static_cast<int>(t0) + 1, 0, big - 1);
    AxisSample& s = out[static_cast<std::size_t>(d)];
    s.first = a / factor;
    s.second = b / factor;
    s.weight = s.first == s.second ? 0 : static_cast<int>(std::lround((t - t0) * 256.0));
    if (s.weight == 0) s.second = s.first;
    // A fraction just under 1 rounds to 256, the second pixel alone. Folded to weight 0, it leaves
    // nonzero weights in 1..255, with second == first + 1.
    if (s.weight == 256) {
      s.first = s.second;
      s.weight = 0;
    }
  }
  return out;
}

int DefaultWindowScale(int usableW, int usableH) {
  constexpr int kTitleBar = 40;
  // 1 is the answer even where it does not fit. In 1920 x 1080, 2 fits (960 <= 1040) and 3 does
  // not.
  int n = 1;
  while (640 * (n + 1) <= usableW && 480 * (n + 1) <= usableH - kTitleBar) ++n;
  return n;
}

}  // namespace tropf
