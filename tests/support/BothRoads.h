#pragma once

// Runs a parameterised test once on each road of the wide path utilities:
// the wide functions, then the ANSI fallback.
#include <gtest/gtest.h>

#include "shell/U_UnicodeUtils.h"

namespace vanix::test {

class BothRoads : public ::testing::TestWithParam<bool> {
protected:
  void SetUp() override {
    saved_ = WideApiAvailable;
    WideApiAvailable = GetParam();
  }
  void TearDown() override { WideApiAvailable = saved_; }

private:
  bool saved_ = true;
};

inline std::string RoadName(const ::testing::TestParamInfo<bool> &road) {
  return road.param ? "Wide" : "Ansi";
}

} // namespace vanix::test
