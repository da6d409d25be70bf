// The software side of the picture: a page of colour numbers, through a table
// of 256 opaque 32-bit colours (PackColor of the palette: 0xFF in the top
// byte), scaled sharp-bilinear into a 32-bit frame buffer such as the window's
// surface. Each source row is converted and scaled across once, while it is in
// the cache; the mixes work on whole rows, four pixels at a time where the
// machine has SSE2 (eight or sixteen where the processor has AVX2 or AVX-512),
// one at a time in plain C++ elsewhere, with the same result. Where the
// processor has AVX-512, a row with mixed columns is also scaled across
// sixteen output columns at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "screen/scale/geometry.h"

namespace tropf {

// The widest instructions a scaler may use. Every level gives the same
// pixels; a scaler takes the widest the processor has, up to the one asked
// for (tests take each in turn).
enum class ScalerLevel { kPlain, kSse2, kAvx2, kAvx512 };

// The widest level this processor and build have.
ScalerLevel MachineScalerLevel();

class Scaler {
 public:
  explicit Scaler(ScalerLevel widest = ScalerLevel::kAvx512);
  ScalerLevel Level() const { return level_; }

  // Writes the picture's rectangle of dst (pitch in pixels); leaves the rest alone.
  void Scale(const std::uint8_t* src, const std::uint32_t* colors, int srcW, int srcH, const Picture& picture,
             std::uint32_t* dst, int dstPitch);
  // Only the output rows that show source rows firstRow..lastRow, for a page
  // that changed only there since dst was scaled from it: the picture's other
  // rows are already right. Returns the output rows written (relative to the
  // picture's top; none when first > last).
  struct Rows {
    int first = 0, last = -1;
  };
  Rows ScaleRows(const std::uint8_t* src, const std::uint32_t* colors, int srcW, int srcH, const Picture& picture,
                 std::uint32_t* dst, int dstPitch, int firstRow, int lastRow);

 private:
  void Prepare(int srcW, int srcH, const Picture& picture);
  const std::uint32_t* Cached(int row);  // nullptr when not kept
  const std::uint32_t* Row(const std::uint8_t* src, const std::uint32_t* colors, int row,
                           std::uint32_t* into = nullptr);

  ScalerLevel level_;
  int srcW_ = 0, srcH_ = 0;
  Picture picture_{};
  std::vector<AxisSample> xs_, ys_;
  bool xWhole_ = false;  // every output column shows one source column
  int xRepeat_ = 0;      // > 0: each source column is exactly this many output columns
  // Across, for each output column: its first source column and the weight of
  // the second, four times over (one for each byte of a pixel); the mixed
  // columns with their second source column.
  struct MixedColumn {
    std::int32_t at, second;
  };
  std::vector<std::int32_t> firstX_;
  std::vector<std::uint16_t> weightX_;
  std::vector<MixedColumn> mixedX_;
  // With few different weights across: each output column is one entry of a
  // table made per source row, the row's colours followed by the mix of
  // every neighbour pair at each of those weights.
  std::vector<int> weightsX_;
  std::vector<std::int32_t> entryX_;
  std::vector<std::uint32_t> table_;
  std::vector<std::uint32_t> converted_, seconds_;  // a source row's colours; the second columns' colours
  // Where the processor has AVX-512: the output columns in blocks of sixteen,
  // each taken from the sixteen source columns from its base by one permute
  // (index within the block) and mixed with the next column by its weight
  // (twice in 32 bits); blocksX_ 0 where a block would span more.
  std::vector<std::int32_t> blockBase_;
  std::vector<std::uint8_t> blockIndex_;
  std::vector<std::uint32_t> blockWeight_;
  std::size_t blocksX_ = 0;
  std::vector<std::uint32_t> rows_[2];
  int rowOf_[2] = {-1, -1};
  const std::uint32_t* rowAt_[2] = {nullptr, nullptr};  // where each kept row is: rows_ or an output row
  int lastSlot_ = 0;
};

// The mix of two opaque pixels, weight 0..256 for b.
inline std::uint32_t MixPixels(std::uint32_t a, std::uint32_t b, int weight) {
  const auto w = static_cast<std::uint32_t>(weight);
  const std::uint32_t v = 256 - w;
  const std::uint32_t rb = (((a & 0xFF00FFu) * v + (b & 0xFF00FFu) * w) >> 8) & 0xFF00FFu;
  const std::uint32_t g = (((a & 0x00FF00u) * v + (b & 0x00FF00u) * w) >> 8) & 0x00FF00u;
  return 0xFF000000u | rb | g;
}

}  // namespace tropf
