#include "erase/engine/RandomGenerator.h"

namespace vanix {

PseudoRandom g_processRandom;
std::mutex g_processRandomLock;

std::uint64_t PseudoRandom::Next() {
  state_ += 0x9E3779B97F4A7C15ull;
  std::uint64_t z = state_;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

std::uint32_t PseudoRandom::Below(std::uint32_t n) {
  // Accept only draws from the largest multiple of n below 2^32.
  const std::uint32_t limit = static_cast<std::uint32_t>(-n) % n; // 2^32 mod n
  for (;;) {
    const auto draw = static_cast<std::uint32_t>(Next() >> 32);
    if (draw >= limit)
      return draw % n;
  }
}

} // namespace vanix
