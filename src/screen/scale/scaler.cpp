/*
 * Scales a page of palette indexes to 32-bit pixels inside the picture's rectangle, across first
 * and then down. Prepare turns the sizes into samples and lookup tables, and does so again only
 * when they change. ScaleRows walks the output rows, has Row colour and widen the source rows they
 * need, and mixes two of them where a sample asks for it. Two slots remember the rows scaled last,
 * so that neighbouring output rows share the work. The instruction level is fixed at construction,
 * and wider loops leave their remainder to narrower ones.
 */
#include "screen/scale/scaler.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace tropf {

namespace {

#if defined(__SSE2__)
// Four pixels of a and b mixed byte by byte, (a * (256 - w) + b * w) >> 8 in
// 16 bits, wLow and wHigh the weights of the first two and the last two.
inline __m128i Mix4(__m128i a, __m128i b, __m128i wLow, __m128i wHigh) {
  // Bytes widen to 16 bits. The two weights add up to 256, so the largest sum is 255 * 256 =
  // 65280: it fits unsigned, and the pack never has to clamp.
  const __m128i zero = _mm_setzero_si128();
  const __m128i whole = _mm_set1_epi16(256);
  const __m128i low = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), _mm_sub_epi16(whole, wLow)),
                                    _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), wLow));
  const __m128i high = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), _mm_sub_epi16(whole, wHigh)),
                                     _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), wHigh));
  const __m128i mixed = _mm_packus_epi16(_mm_srli_epi16(low, 8), _mm_srli_epi16(high, 8));
  // Alpha is set, not mixed, so mixed pixels come out opaque.
  return _mm_or_si128(mixed, _mm_set1_epi32(static_cast<int>(0xFF000000u)));
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
#define TROPF_SCALER_AVX2 1
// Eight pixels at a time where the processor has AVX2 (chosen while running).
[[gnu::target("avx2")]] std::size_t MixRowsAvx2(const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* out,
                                                std::size_t n, int weight) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i w = _mm256_set1_epi16(static_cast<std::int16_t>(weight));
  const __m256i v = _mm256_set1_epi16(static_cast<std::int16_t>(256 - weight));
  const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
  std::size_t x = 0;
  for (; x + 8 <= n; x += 8) {
    const __m256i pa = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + x));
    const __m256i pb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + x));
    const __m256i low = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(pa, zero), v),
                                         _mm256_mullo_epi16(_mm256_unpacklo_epi8(pb, zero), w));
    const __m256i high = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(pa, zero), v),
                                          _mm256_mullo_epi16(_mm256_unpackhi_epi8(pb, zero), w));
    // Unpack and pack both work within 128-bit lanes, so packing low with high restores the order
    // the pixels were loaded in.
    const __m256i mixed = _mm256_packus_epi16(_mm256_srli_epi16(low, 8), _mm256_srli_epi16(high, 8));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x), _mm256_or_si256(mixed, alpha));
  }
  // A multiple of 8; the caller does the columns from here on.
  return x;
}

// Sixteen pixels at a time where the processor has AVX-512 BW.
[[gnu::target("avx512bw")]] std::size_t MixRowsAvx512(const std::uint32_t* a, const std::uint32_t* b,
                                                      std::uint32_t* out, std::size_t n, int weight) {
  const __m512i zero = _mm512_setzero_si512();
  const __m512i w = _mm512_set1_epi16(static_cast<std::int16_t>(weight));
  const __m512i v = _mm512_set1_epi16(static_cast<std::int16_t>(256 - weight));
  const __m512i alpha = _mm512_set1_epi32(static_cast<int>(0xFF000000u));
  std::size_t x = 0;
  for (; x + 16 <= n; x += 16) {
    const __m512i pa = _mm512_loadu_si512(a + x);
    const __m512i pb = _mm512_loadu_si512(b + x);
    const __m512i low = _mm512_add_epi16(_mm512_mullo_epi16(_mm512_unpacklo_epi8(pa, zero), v),
                                         _mm512_mullo_epi16(_mm512_unpacklo_epi8(pb, zero), w));
    const __m512i high = _mm512_add_epi16(_mm512_mullo_epi16(_mm512_unpackhi_epi8(pa, zero), v),
                                          _mm512_mullo_epi16(_mm512_unpackhi_epi8(pb, zero), w));
    const __m512i mixed = _mm512_packus_epi16(_mm512_srli_epi16(low, 8), _mm512_srli_epi16(high, 8));
    _mm512_storeu_si512(out + x, _mm512_or_si512(mixed, alpha));
  }
  return x;
}

// Blocks of sixteen output columns of one source row (see Scaler): returns the
// columns written.
[[gnu::target("avx512bw")]] std::size_t ScaleBlocksAvx512(const std::uint32_t* c, const std::int32_t* base,
                                                          const std::uint8_t* index, const std::uint32_t* weight,
                                                          std::size_t blocks, std::uint32_t* out) {
  const __m512i zero = _mm512_setzero_si512();
  const __m512i whole = _mm512_set1_epi16(256);
  const __m512i alpha = _mm512_set1_epi32(static_cast<int>(0xFF000000u));
  // Zero-masked forms with every lane kept: the same instructions, without
  // the unset first operand of the plain forms' definitions.
  constexpr __mmask16 kAll = 0xFFFF;
  for (std::size_t k = 0; k < blocks; ++k) {
    // Sixteen index bytes become lane numbers that pick from the sixteen source pixels loaded at
    // base[k]; several outputs may pick the same one.
    const __m512i i =
        _mm512_maskz_cvtepu8_epi32(kAll, _mm_loadu_si128(reinterpret_cast<const __m128i*>(index + 16 * k)));
    const __m512i pa = _mm512_maskz_permutexvar_epi32(kAll, i, _mm512_loadu_si512(c + base[k]));
    const __m512i w = _mm512_loadu_si512(weight + 16 * k);
    // No column of this block mixes, so the picked colours are already the result.
    if (_mm512_test_epi32_mask(w, w) == 0) {
      _mm512_storeu_si512(out + 16 * k, pa);
      continue;
    }
    // Loaded one pixel further on, the same indexes pick each column's right-hand neighbour. This
    // is why Prepare admits only pairs with second == first + 1.
    const __m512i pb = _mm512_maskz_permutexvar_epi32(kAll, i, _mm512_loadu_si512(c + base[k] + 1));
    // A lane of w holds its weight twice in 16 bits. Doubling the lane gives four copies, one for
    // each byte of the pixel, in the order of the byte unpacks below.
    const __m512i wLow = _mm512_maskz_unpacklo_epi32(kAll, w, w);
    const __m512i wHigh = _mm512_maskz_unpackhi_epi32(kAll, w, w);
    const __m512i low =
        _mm512_add_epi16(_mm512_mullo_epi16(_mm512_unpacklo_epi8(pa, zero), _mm512_sub_epi16(whole, wLow)),
                         _mm512_mullo_epi16(_mm512_unpacklo_epi8(pb, zero), wLow));
    const __m512i high =
        _mm512_add_epi16(_mm512_mullo_epi16(_mm512_unpackhi_epi8(pa, zero), _mm512_sub_epi16(whole, wHigh)),
                         _mm512_mullo_epi16(_mm512_unpackhi_epi8(pb, zero), wHigh));
    const __m512i mixed = _mm512_packus_epi16(_mm512_srli_epi16(low, 8), _mm512_srli_epi16(high, 8));
    _mm512_storeu_si512(out + 16 * k, _mm512_or_si512(mixed, alpha));
  }
  return 16 * blocks;
}

#endif

// Two rows mixed into a third by one weight.
void MixRows([[maybe_unused]] ScalerLevel level, const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* out,
             std::size_t n, int weight) {
  std::size_t x = 0;
#if defined(TROPF_SCALER_AVX2)
  // Each width starts where the wider one stopped: at kAvx512, 45 pixels go as 32, then 8, then 4,
  // and the plain loop does the last one.
  if (level >= ScalerLevel::kAvx512) x = MixRowsAvx512(a, b, out, n, weight);
  if (level >= ScalerLevel::kAvx2) x += MixRowsAvx2(a + x, b + x, out + x, n - x, weight);
#endif
#if defined(__SSE2__)
  const __m128i w = _mm_set1_epi16(static_cast<std::int16_t>(weight));
  for (; level >= ScalerLevel::kSse2 && x + 4 <= n; x += 4) {
    const __m128i pa = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x));
    const __m128i pb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), Mix4(pa, pb, w, w));
  }
#endif
  for (; x < n; ++x) out[x] = MixPixels(a[x], b[x], weight);
}

// Two rows mixed into a third by a weight for each pixel (four copies each).
void MixColumns([[maybe_unused]] ScalerLevel level, const std::uint32_t* a, const std::uint32_t* b, std::uint32_t* out,
                std::size_t n, const std::uint16_t* weights) {
  std::size_t x = 0;
#if defined(__SSE2__)
  // Row passes the same array as a and out. That works because each step loads its pixels before
  // it stores to the same places.
  for (; level >= ScalerLevel::kSse2 && x + 4 <= n; x += 4) {
    const __m128i pa = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + x));
    const __m128i pb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + x));
    // Eight 16-bit weights cover two pixels, so four pixels take two loads, the first at 4 * x.
    const __m128i wLow = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + 4 * x));
    const __m128i wHigh = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + 4 * x + 8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), Mix4(pa, pb, wLow, wHigh));
  }
#endif
  for (; x < n; ++x) out[x] = MixPixels(a[x], b[x], weights[4 * x]);
}

}  // namespace

ScalerLevel MachineScalerLevel() {
  // The processor is asked once, widest level first; later calls return the stored answer.
  static const ScalerLevel level = [] {
#if defined(TROPF_SCALER_AVX2)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512bw") != 0) return ScalerLevel::kAvx512;
    if (__builtin_cpu_supports("avx2") != 0) return ScalerLevel::kAvx2;
#endif
#if defined(__SSE2__)
    return ScalerLevel::kSse2;
#else
    return ScalerLevel::kPlain;
#endif
  }();
  return level;
}

// The argument can only lower the level: instructions the processor lacks would end the program.
Scaler::Scaler(ScalerLevel widest) : level_(std::min(widest, MachineScalerLevel())) {}

void Scaler::Prepare(int srcW, int srcH, const Picture& picture) {
  // The whole picture is compared, its position included, so a mere move rebuilds the tables too.
  if (srcW == srcW_ && srcH == srcH_ && picture == picture_) return;
  srcW_ = srcW;
  srcH_ = srcH;
  picture_ = picture;
  xs_ = SharpBilinearAxis(srcW, picture.factorX, picture.rect.w);
  ys_ = SharpBilinearAxis(srcH, picture.factorY, picture.rect.h);
  xWhole_ = true;
  for (const AxisSample& s : xs_) xWhole_ = xWhole_ && s.weight == 0;
  // Nonzero only when the width is an exact multiple, as with 320 pixels by factor 4 in 1280: Row
  // then just repeats each colour.
  xRepeat_ = xWhole_ && picture.rect.w == srcW * picture.factorX ? picture.factorX : 0;
  const std::size_t n = xs_.size();
  firstX_.resize(n);
  weightX_.resize(4 * n);
  mixedX_.clear();
  for (std::size_t d = 0; d < n; ++d) {
    firstX_[d] = xs_[d].first;
    if (xs_[d].weight != 0) mixedX_.push_back({static_cast<std::int32_t>(d), xs_[d].second});
    // One copy for each byte of the pixel, the layout MixColumns loads.
    for (std::size_t k = 0; k < 4; ++k) weightX_[4 * d + k] = static_cast<std::uint16_t>(xs_[d].weight);
  }
  // The distinct weights are often few. 320 pixels on 800 have factor 2 and step 0.8, so the
  // pattern repeats every five outputs and only 128, 26 and 230 occur.
  weightsX_.clear();
  for (const AxisSample& x : xs_) {
    if (x.weight != 0 && std::find(weightsX_.begin(), weightsX_.end(), x.weight) == weightsX_.end()) {
      weightsX_.push_back(x.weight);
    }
  }
  // The table costs a mix per source pixel and weight; worth it while that is
  // no more than twice the output columns.
  const auto srcColumns = static_cast<std::size_t>(srcW);
  // In that example 3 * 320 = 960 is within 2 * 800 = 1600 and the table stays. An empty list
  // sends Row to another way of mixing.
  if (weightsX_.size() * srcColumns > 2 * n) weightsX_.clear();
  entryX_.assign(n, 0);
  for (std::size_t d = 0; d < n; ++d) {
    const auto at = std::find(weightsX_.begin(), weightsX_.end(), xs_[d].weight);
    // Block 0 of the table holds the plain colours, block 1 + j the mixes by weight j. With 320
    // source columns, the second weight at source pixel 1 gives entry 2 * 320 + 1 = 641. Once the
    // list has been cleared, Row does not read the entries.
    const std::size_t block = xs_[d].weight == 0 ? 0 : 1 + static_cast<std::size_t>(at - weightsX_.begin());
    entryX_[d] = static_cast<std::int32_t>(block * srcColumns) + xs_[d].first;
  }
  table_.assign((1 + weightsX_.size()) * srcColumns, 0);
  converted_.assign(srcColumns + 32, 0);  // room for a block's whole loads past the row's end
  blocksX_ = 0;
#if defined(TROPF_SCALER_AVX2)
  if (!xWhole_ && level_ >= ScalerLevel::kAvx512) {
    // Mixed columns with their next one only, sixteen outputs within sixteen sources.
    bool fits = true;
    // Columns after the last full block are left to the plain loop in Row.
    const std::size_t blocks = n / 16;
    blockBase_.assign(blocks, 0);
    blockIndex_.assign(16 * blocks, 0);
    blockWeight_.assign(16 * blocks, 0);
    for (std::size_t k = 0; k < blocks && fits; ++k) {
      const int base = xs_[16 * k].first;
      blockBase_[k] = base;
      for (std::size_t j = 0; j < 16; ++j) {
        const AxisSample& s = xs_[16 * k + j];
        // Shrinking 640 pixels to 320 fails here: the sixteenth output starts at source pixel 30,
        // out of reach of one load. blocksX_ then stays 0 and Row leaves these arrays alone.
        fits = fits && s.first - base < 16 && (s.weight == 0 || s.second == s.first + 1);
        blockIndex_[16 * k + j] = static_cast<std::uint8_t>(s.first - base);
        // The factor 0x10001 copies the weight into both 16-bit halves of the lane.
        blockWeight_[16 * k + j] = static_cast<std::uint32_t>(s.weight) * 0x10001u;
      }
    }
    if (fits) blocksX_ = blocks;
  }
#endif
  seconds_.assign(n, 0);
  for (auto& r : rows_) r.assign(n, 0);
  // -1 matches no source row; the slots must forget their rows, as the buffers behind them have
  // just been refilled.
  rowOf_[0] = rowOf_[1] = -1;
}

const std::uint32_t* Scaler::Cached(int row) {
  for (int i = 0; i < 2; ++i) {
    if (rowOf_[i] == row) {
      // A hit counts as a use, so the next miss overwrites the other slot.
      lastSlot_ = i;
      return rowAt_[i];
    }
  }
  return nullptr;
}

// One source row scaled across, into `into` (an output row) or a buffer of
// the scaler's own, and kept for the output rows that use it.
const std::uint32_t* Scaler::Row(const std::uint8_t* src, const std::uint32_t* colors, int row, std::uint32_t* into) {
  if (const std::uint32_t* cached = Cached(row)) return cached;
  // ScaleRows asks for two rows in turn and then mixes them, so fetching the second must not
  // overwrite the first.
  const int slot = 1 - lastSlot_;  // keeps the row used last
  lastSlot_ = slot;
  rowOf_[slot] = row;
  // With `into` given, the slot points into the caller's picture, and that output row must keep
  // its pixels until the call ends.
  std::uint32_t* out = into != nullptr ? into : rows_[slot].data();
  rowAt_[slot] = out;
  const std::uint8_t* in = src + static_cast<std::ptrdiff_t>(row) * srcW_;
  const std::size_t n = xs_.size();
#if defined(TROPF_SCALER_AVX2)
  if (blocksX_ > 0) {
    std::uint32_t* c = converted_.data();
    // Colours are looked up once per source pixel here, however many output columns show it.
    for (int x = 0; x < srcW_; ++x) c[x] = colors[in[x]];
    std::size_t d = ScaleBlocksAvx512(c, blockBase_.data(), blockIndex_.data(), blockWeight_.data(), blocksX_, out);
    for (; d < n; ++d) {
      const AxisSample& s = xs_[d];
      out[d] = s.weight == 0 ? c[s.first] : MixPixels(c[s.first], c[s.second], s.weight);
    }
    return out;
  }
#endif
  if (xRepeat_ == 2) {
    for (int x = 0; x < srcW_; ++x) out[2 * x] = out[2 * x + 1] = colors[in[x]];
  } else if (xRepeat_ > 0) {
    std::uint32_t* p = out;
    for (int x = 0; x < srcW_; ++x) {
      const std::uint32_t v = colors[in[x]];
      for (int k = 0; k < xRepeat_; ++k) *p++ = v;
    }
  } else if (!weightsX_.empty()) {
    // Mixed columns always mix a source column with the next one.
    std::uint32_t* t = table_.data();
    const auto w = static_cast<std::size_t>(srcW_);
    for (std::size_t x = 0; x < w; ++x) t[x] = colors[in[x]];
    // t and t + 1 pair each pixel with its next one. The last pixel has none, hence w - 1; no
    // entry points at the unset end of a mixed block, since a mixed column has first <= w - 2.
    for (std::size_t j = 0; j < weightsX_.size(); ++j) MixRows(level_, t, t + 1, t + (1 + j) * w, w - 1, weightsX_[j]);
    const std::int32_t* entry = entryX_.data();
    for (std::size_t d = 0; d < n; ++d) out[d] = t[entry[d]];
  } else {
    std::uint32_t* c = converted_.data();
    for (int x = 0; x < srcW_; ++x) c[x] = colors[in[x]];
    const std::int32_t* first = firstX_.data();
    for (std::size_t d = 0; d < n; ++d) out[d] = c[first[d]];
    if (!xWhole_) {
      // The second colour only where it counts: a weight of 0 keeps the first.
      std::uint32_t* b = seconds_.data();
      for (const MixedColumn& m : mixedX_) b[m.at] = c[m.second];
      // Mixes in place: out already holds the first colours and receives the result.
      MixColumns(level_, out, b, out, n, weightX_.data());
    }
  }
  return out;
}

void Scaler::Scale(const std::uint8_t* src, const std::uint32_t* colors, int srcW, int srcH, const Picture& picture,
                   std::uint32_t* dst, int dstPitch) {
  ScaleRows(src, colors, srcW, srcH, picture, dst, dstPitch, 0, srcH - 1);
}

// Redraws only the output rows that depend on source rows firstRow..lastRow, and returns the range
// of rows written.
Scaler::Rows Scaler::ScaleRows(const std::uint8_t* src, const std::uint32_t* colors, int srcW, int srcH,
                               const Picture& picture, std::uint32_t* dst, int dstPitch, int firstRow, int lastRow) {
  Rows written;
  if (picture.rect.w <= 0 || picture.rect.h <= 0 || srcW <= 0 || srcH <= 0) return written;
  Prepare(srcW, srcH, picture);
  rowOf_[0] = rowOf_[1] = -1;  // the page has changed since the last call
  const auto w = static_cast<std::size_t>(picture.rect.w);
  for (int y = 0; y < picture.rect.h; ++y) {
    const AxisSample& s = ys_[static_cast<std::size_t>(y)];
    if (s.first > lastRow) break;  // the source rows only go down the picture
    // A mixed row also depends on its second source row. With 2 source rows on 5 output rows and
    // only row 1 changed, outputs 0 and 1 are skipped and 2 to 4 written.
    if ((s.weight == 0 ? s.first : s.second) < firstRow) continue;
    // first > last stands for the empty range. Both count from the top of the picture, not of the
    // output.
    if (written.first > written.last) written.first = y;
    written.last = y;
    // dstPitch counts pixels, not bytes. Nothing outside the picture's rectangle is written, so
    // the bars are left as they were.
    std::uint32_t* out = dst + static_cast<std::ptrdiff_t>(picture.rect.y + y) * dstPitch + picture.rect.x;
    if (s.weight == 0) {
      // A row scaled for the first time goes straight into its output row,
      // which later rows read it from.
      if (const std::uint32_t* a = Cached(s.first)) {
        // An enlarged source row fills several output rows; the later ones are copies.
        std::memcpy(out, a, w * sizeof(std::uint32_t));
      } else {
        Row(src, colors, s.first, out);
      }
      continue;
    }
    // Going down the picture, the second row of one mix is often the first of the next and then
    // comes from its slot.
    const std::uint32_t* a = Row(src, colors, s.first);
    const std::uint32_t* b = Row(src, colors, s.second);
    MixRows(level_, a, b, out, w, s.weight);
  }
  return written;
}

}  // namespace tropf
