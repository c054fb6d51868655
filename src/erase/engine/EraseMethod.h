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

} // namespace vanix
