#include "screen/scale/scaler.h"

#include <cstring>

namespace tropf {

namespace {

// Two rows mixed into a third; kept apart so the compiler may vectorise it.
#if defined(__GNUC__) && !defined(__clang__)
[[gnu::optimize("tree-vectorize")]]
#endif
void MixRows(const std::uint32_t* __restrict a, const std::uint32_t* __restrict b, std::uint32_t* __restrict out,
             std::size_t n, int weight) {
  for (std::size_t x = 0; x < n; ++x) out[x] = MixPixels(a[x], b[x], weight);
}

}  // namespace

void Scaler::Prepare(int srcW, int srcH, const Picture& picture) {
  if (srcW == srcW_ && srcH == srcH_ && picture == picture_) return;
  srcW_ = srcW;
  srcH_ = srcH;
  picture_ = picture;
  xs_ = SharpBilinearAxis(srcW, picture.factorX, picture.rect.w);
  ys_ = SharpBilinearAxis(srcH, picture.factorY, picture.rect.h);
  xWhole_ = true;
  for (const AxisSample& s : xs_) xWhole_ = xWhole_ && s.weight == 0;
  xRepeat_ = xWhole_ && picture.rect.w == srcW * picture.factorX ? picture.factorX : 0;
  for (auto& r : rows_) r.assign(static_cast<std::size_t>(picture.rect.w), 0);
  rowOf_[0] = rowOf_[1] = -1;
}

// One source row scaled across, kept for the output rows that use it.
const std::uint32_t* Scaler::Row(const std::uint8_t* src, const std::uint32_t* colors, int row) {
  for (int i = 0; i < 2; ++i) {
    if (rowOf_[i] == row) {
      lastSlot_ = i;
      return rows_[i].data();
    }
  }
  const int slot = 1 - lastSlot_;  // keeps the row used last
  lastSlot_ = slot;
  rowOf_[slot] = row;
  std::uint32_t* out = rows_[slot].data();
  const std::uint8_t* in = src + static_cast<std::ptrdiff_t>(row) * srcW_;
  const std::size_t n = xs_.size();
  if (xRepeat_ == 2) {
    for (int x = 0; x < srcW_; ++x) out[2 * x] = out[2 * x + 1] = colors[in[x]];
  } else if (xRepeat_ > 0) {
    for (int x = 0; x < srcW_; ++x) {
      const std::uint32_t v = colors[in[x]];
      for (int k = 0; k < xRepeat_; ++k) *out++ = v;
    }
    out = rows_[slot].data();
  } else if (xWhole_) {
    for (std::size_t d = 0; d < n; ++d) out[d] = colors[in[xs_[d].first]];
  } else {
    for (std::size_t d = 0; d < n; ++d) {
      const AxisSample& s = xs_[d];
      out[d] = s.weight == 0 ? colors[in[s.first]] : MixPixels(colors[in[s.first]], colors[in[s.second]], s.weight);
    }
  }
  return out;
}

void Scaler::Scale(const std::uint8_t* src, const std::uint32_t* colors, int srcW, int srcH, const Picture& picture,
                   std::uint32_t* dst, int dstPitch) {
  if (picture.rect.w <= 0 || picture.rect.h <= 0 || srcW <= 0 || srcH <= 0) return;
  Prepare(srcW, srcH, picture);
  rowOf_[0] = rowOf_[1] = -1;  // the page has changed since the last call
  const auto w = static_cast<std::size_t>(picture.rect.w);
  for (int y = 0; y < picture.rect.h; ++y) {
    const AxisSample& s = ys_[static_cast<std::size_t>(y)];
    std::uint32_t* out = dst + static_cast<std::ptrdiff_t>(picture.rect.y + y) * dstPitch + picture.rect.x;
    const std::uint32_t* a = Row(src, colors, s.first);
    if (s.weight == 0) {
      std::memcpy(out, a, w * sizeof(std::uint32_t));
      continue;
    }
    const std::uint32_t* b = Row(src, colors, s.second);
    MixRows(a, b, out, w, s.weight);
  }
}

}  // namespace tropf
