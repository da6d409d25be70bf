// Names the cases of a parameterised test by their `name` field:
//
//   INSTANTIATE_TEST_SUITE_P(Lines, DrawingLineTest, ::testing::ValuesIn(kLines), test::CaseName());
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace tropf::test {

struct CaseName {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& tested) const {
    return std::string(tested.param.name);
  }
};

}  // namespace tropf::test
