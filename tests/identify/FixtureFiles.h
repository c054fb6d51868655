#pragma once

// The fixture images that the build makes with windres and the MinGW linker.
#include "TallixFixtures.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace vanix::test {

inline std::string FixturePath(const std::string &name) {
  return std::string(VANIX_TALLIX_FIXTURES) + name + ".exe";
}

inline std::vector<std::uint8_t> FixtureBytes(const std::string &name) {
  std::ifstream file(FixturePath(name), std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

} // namespace vanix::test
