// Where the page goes in the window, and how it is scaled: "sharp bilinear".
//
// The page is first enlarged by the largest whole factor that fits (each
// emulated pixel becomes a block of factor x factor output pixels), and only
// the remaining fraction is smoothed. So the pixels stay sharp, and no row or
// column of emulated pixels is visibly wider than its neighbours.
//
// Normally the picture is 4:3, as on a VGA monitor: 640 x 480 and 320 x 200
// fill the same area. With square pixels the page keeps its own proportions.
#pragma once

#include <cstdint>
#include <vector>

namespace tropf {

struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

struct Picture {
  PixelRect rect;                // in output pixels, centred; black bars around it
  int factorX = 1, factorY = 1;  // the whole enlargement before the smoothing
  friend bool operator==(const Picture&, const Picture&) = default;
};

Picture PlacePicture(int outW, int outH, int pageW, int pageH, bool squarePixels);

// One output pixel along an axis: the two source pixels it mixes and the
// weight of the second, 0..256 (0 where the pixel lies wholly in one source pixel).
struct AxisSample {
  int first = 0, second = 0;
  int weight = 0;
};

// The samples of `dst` output pixels showing `src` source pixels enlarged by
// `factor` and then scaled linearly to `dst`.
std::vector<AxisSample> SharpBilinearAxis(int src, int factor, int dst);

// Default window size as a multiple of 640 x 480: the largest that fits in the
// usable desktop area (in screen coordinates), with room for a title bar.
int DefaultWindowScale(int usableW, int usableH);

}  // namespace tropf
