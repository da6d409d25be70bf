/*
 * Scales a page of packed pixels to the picture's size, first across, then down. Scale walks the
 * output rows, gets the one or two source rows behind each from Row, and copies or mixes them. Row
 * keeps two widened rows, since neighbouring output rows often share them.
 */
#include "screen/sdl/scaler.h"

#include <cstring>

namespace tropf::sdl {

// The sample tables depend only on the sizes and the picture, so they are kept until one of these
// changes.
void Scaler::Prepare(int srcW, int srcH, const Picture& picture) {
  if (srcW == srcW_ && srcH == srcH_ && picture == picture_) return;
  srcW_ = srcW;
  srcH_ = srcH;
  picture_ = picture;
  xs_ = SharpBilinearAxis(srcW, picture.factorX, picture.rect.w);
  ys_ = SharpBilinearAxis(srcH, picture.factorY, picture.rect.h);
  xWhole_ = true;
  for (const AxisSample& s : xs_) xWhole_ = xWhole_ && s.weight == 0;
  for (auto& r : rows_) r.assign(static_cast<std::size_t>(picture.rect.w), 0);
  // No source row has the number -1, so both slots count as empty.
  rowOf_[0] = rowOf_[1] = -1;
}

// One source row scaled across, kept for the output rows that use it.
const std::uint32_t* Scaler::Row(const std::uint32_t* src, int srcW, int row) {
  for (int i = 0; i < 2; ++i) {
    if (rowOf_[i] == row) {
      lastSlot_ = i;
      return rows_[i].data();
    }
  }
  // Scale still holds the first row's pointer when it asks for the second. With rows 4 and 5 kept
  // and 5 used last, row 6 replaces 4.
  const int slot = 1 - lastSlot_;  // keeps the row used last
  lastSlot_ = slot;
  rowOf_[slot] = row;
  std::uint32_t* out = rows_[slot].data();
  const std::uint32_t* in = src + static_cast<std::ptrdiff_t>(row) * srcW;
  const std::size_t n = xs_.size();
  if (xWhole_) {
    for (std::size_t d = 0; d < n; ++d) out[d] = in[xs_[d].first];
  } else {
    for (std::size_t d = 0; d < n; ++d) {
      const AxisSample& s = xs_[d];
      out[d] = s.weight == 0 ? in[s.first] : MixPixels(in[s.first], in[s.second], s.weight);
    }
  }
  return out;
}

void Scaler::Scale(const std::uint32_t* src, int srcW, int srcH, const Picture& picture, std::uint32_t* dst,
                   int dstPitch) {
  if (picture.rect.w <= 0 || picture.rect.h <= 0 || srcW <= 0 || srcH <= 0) return;
  Prepare(srcW, srcH, picture);
  rowOf_[0] = rowOf_[1] = -1;  // the page has changed since the last call
  const auto w = static_cast<std::size_t>(picture.rect.w);
  for (int y = 0; y < picture.rect.h; ++y) {
    const AxisSample& s = ys_[static_cast<std::size_t>(y)];
    std::uint32_t* out = dst + static_cast<std::ptrdiff_t>(picture.rect.y + y) * dstPitch + picture.rect.x;
    const std::uint32_t* a = Row(src, srcW, s.first);
    if (s.weight == 0) {
      std::memcpy(out, a, w * sizeof(std::uint32_t));
      continue;
    }
    const std::uint32_t* b = Row(src, srcW, s.second);
    for (std::size_t x = 0; x < w; ++x) out[x] = MixPixels(a[x], b[x], s.weight);
  }
}

}  // namespace tropf::sdl
