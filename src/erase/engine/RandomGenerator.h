#pragma once

#include <cstdint>
#include <mutex>

namespace vanix {

// A small non-cryptographic generator (splitmix64). Draws below n are exact:
// rejection sampling removes the modulo bias.
class PseudoRandom {
public:
  void Seed(std::uint32_t seed) { state_ = seed; }
  std::uint64_t Next();
  // Uniform in 0..n-1; n must be at least 1.
  std::uint32_t Below(std::uint32_t n);

private:
  std::uint64_t state_ = 0;
};

// The wipe engine's one process-wide generator. The worker thread and the main
// thread (log wipe) may use it at the same time, so every use holds its lock for
// the whole seed-and-draw sequence.
template <class Action> auto WithProcessRandom(Action &&action) {
  extern PseudoRandom g_processRandom;
  extern std::mutex g_processRandomLock;
  std::lock_guard<std::mutex> guard(g_processRandomLock);
  return action(g_processRandom);
}

} // namespace vanix
