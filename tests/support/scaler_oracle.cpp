/*
 * Turns colour-indexed source pixels into 32-bit colours scaled to a picture's rectangle.
 * SharpBilinearAxis gives two source positions and a weight for each output column and row; pixels
 * are mixed across first, then down, through the row buffers a and b. Nothing is written when a
 * size is zero or negative.
 */
#include "support/scaler_oracle.h"

#include <cstring>
#include <vector>

namespace tropf::test {

namespace {

std::uint32_t MixOracle(std::uint32_t a, std::uint32_t b, int weight) {
  const auto w = static_cast<std::uint32_t>(weight);
  const std::uint32_t v = 256 - w;
  // Red and blue share one word because each has eight free bits above it. The weights add up to
  // 256, so 255 * 256 still fits; the shift truncates, so 0 and 255 at weight 128 give 127.
  const std::uint32_t rb = (((a & 0xFF00FFu) * v + (b & 0xFF00FFu) * w) >> 8) & 0xFF00FFu;
  const std::uint32_t g = (((a & 0x00FF00u) * v + (b & 0x00FF00u) * w) >> 8) & 0x00FF00u;
  return 0xFF000000u | rb | g;
}

void RowOracle(const std::uint8_t* in, const std::uint32_t* colors, const std::vector<AxisSample>& xs,
               std::uint32_t* out) {
  for (std::size_t d = 0; d < xs.size(); ++d) {
    const AxisSample& s = xs[d];
    out[d] = s.weight == 0 ? colors[in[s.first]] : MixOracle(colors[in[s.first]], colors[in[s.second]], s.weight);
  }
}

}  // namespace

void ScaleOracle(const std::uint8_t* src, const std::uint32_t* colors, int srcW, int srcH, const Picture& picture,
                 std::uint32_t* dst, int dstPitch) {
  if (picture.rect.w <= 0 || picture.rect.h <= 0 || srcW <= 0 || srcH <= 0) return;
  const auto xs = SharpBilinearAxis(srcW, picture.factorX, picture.rect.w);
  const auto ys = SharpBilinearAxis(srcH, picture.factorY, picture.rect.h);
  const auto w = static_cast<std::size_t>(picture.rect.w);
  std::vector<std::uint32_t> a(w), b(w);
  for (int y = 0; y < picture.rect.h; ++y) {
    const AxisSample& s = ys[static_cast<std::size_t>(y)];
    // dstPitch counts pixels, not bytes, as dst points to 32-bit values.
    std::uint32_t* out = dst + static_cast<std::ptrdiff_t>(picture.rect.y + y) * dstPitch + picture.rect.x;
    RowOracle(src + static_cast<std::ptrdiff_t>(s.first) * srcW, colors, xs, a.data());
    if (s.weight == 0) {
      std::memcpy(out, a.data(), w * sizeof(std::uint32_t));
      continue;
    }
    RowOracle(src + static_cast<std::ptrdiff_t>(s.second) * srcW, colors, xs, b.data());
    for (std::size_t x = 0; x < w; ++x) out[x] = MixOracle(a[x], b[x], s.weight);
  }
}

}  // namespace tropf::test
