// The reference for the scaler: the sharp-bilinear scaling one pixel at a
// time, each source row scaled across with a mix per output pixel, each output
// row a copy or a mix of two such rows.
#pragma once

#include <cstdint>

#include "screen/scale/geometry.h"

namespace tropf::test {

void ScaleOracle(const std::uint8_t* src, const std::uint32_t* colors, int srcW, int srcH, const Picture& picture,
                 std::uint32_t* dst, int dstPitch);

}  // namespace tropf::test
