#pragma once

// The erase methods, Windows-free: the settings, the free-space wipe's
// passes and the console program read them without the engine.
#include <cstdint>

namespace vanix {

enum EraseMethod : std::uint8_t {
  kEraseNoOverwrite = 0,
  kEraseOnce = 1,       // one pass of a random byte value
  kEraseThreeTimes = 2, // 0xAA, 0x55, then a random byte value
};

// How many passes a method writes over each file (and over free space): the
// one answer the engine, the run's progress and the wipe all take.
constexpr int PassesOf(std::uint8_t method) {
  return method == kEraseThreeTimes ? 3 : method == kEraseOnce ? 1 : 0;
}

// The method that writes `passes` (1 or 3) passes.
constexpr std::uint8_t MethodWithPasses(int passes) { return passes == 1 ? kEraseOnce : kEraseThreeTimes; }

} // namespace vanix
