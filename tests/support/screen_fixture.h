// A fresh screen on a headless host, for tests of single services.
#pragma once

#include <gtest/gtest.h>

#include "screen/headless/headless_host.h"
#include "screen/screen.h"

namespace tropf::test {

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { StartScreenServices(host); }
  HeadlessHost host;
};

// Mode 12 with the 80 x 60 grid, as the experiment uses it.
class Mode12Test : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    SetScreenMode(12);
    SetTextGrid(80, 60);
  }
};

inline std::string Cp(std::string_view utf8) {
  const auto bytes = Utf8ToCp437(utf8);
  if (!bytes) throw std::invalid_argument("no code page 437 form");
  return *bytes;
}

}  // namespace tropf::test
