#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "erase/engine/EraseNames.h"

namespace vanix {
namespace {

TEST(RandomName, TwentyAlphabetCharacters) {
  PseudoRandom random;
  random.Seed(12345);
  std::set<char> seen;
  // 2000 names of 20 characters are 40000 draws, about 645 for each of the 62 characters.
  for (int i = 0; i < 2000; ++i) {
    const std::string name = MakeRandomNameWith(random);
    ASSERT_EQ(name.size(), 20u);
    for (char c : name) {
      ASSERT_NE(kRandomNameAlphabet.find(c), std::string_view::npos) << name;
      seen.insert(c);
    }
  }
  EXPECT_EQ(seen.size(), 62u) << "every alphabet character should turn up";
}

TEST(RandomName, SameSeedSameName) {
  PseudoRandom first, second;
  first.Seed(7);
  second.Seed(7);
  EXPECT_EQ(MakeRandomNameWith(first), MakeRandomNameWith(second));
}

TEST(PatternByte, NeverTwoHundredFiftyFiveAndCoversTheRest) {
  PseudoRandom random;
  std::array<int, 256> counts{};
  // 200 seeds of 500 draws give 100000 bytes, about 392 for each of the 255 permitted values.
  for (std::uint32_t seed = 0; seed < 200; ++seed) {
    random.Seed(seed);
    for (int i = 0; i < 500; ++i)
      ++counts[DrawPatternByteWith(random)];
  }
  EXPECT_EQ(counts[255], 0);
  for (int value = 0; value < 255; ++value)
    EXPECT_GT(counts[value], 0) << value;
}

TEST(PseudoRandom, BelowStaysInRange) {
  PseudoRandom random;
  random.Seed(0xFFFFFFFFu);
  // With n = 1 the only answer in range is 0, and 0xFFFFFFFF leaves out just the largest 32-bit
  // value.
  for (std::uint32_t n : {1u, 2u, 3u, 62u, 255u, 0x80000001u, 0xFFFFFFFFu})
    for (int i = 0; i < 1000; ++i)
      ASSERT_LT(random.Below(n), n);
}

// Each use seeds the shared generator and draws from it under its lock: a
// draw is what a private generator with the same seed gives, even while
// another thread reseeds the shared one between every draw.
TEST(ProcessRandom, TwoThreadsAtOnce) {
  constexpr int kDraws = 20000;
  std::vector<std::string> expected(kDraws);
  for (int i = 0; i < kDraws; ++i) {
    PseudoRandom alone;
    alone.Seed(static_cast<std::uint32_t>(i));
    expected[i] = MakeRandomNameWith(alone);
  }
  auto worker = [&expected](std::uint32_t offset, int &mismatches) {
    for (int i = 0; i < kDraws; ++i) {
      // The workers walk the same seeds half the list apart: with offset 10000, i = 15000 gives
      // 25000 % 20000 = 5000.
      const int at = static_cast<int>((static_cast<std::uint32_t>(i) + offset) % kDraws);
      const std::string name = WithProcessRandom([at](PseudoRandom &random) {
        random.Seed(static_cast<std::uint32_t>(at));
        return MakeRandomNameWith(random);
      });
      if (name != expected[at])
        ++mismatches;
    }
  };
  // One counter per thread, read only after both joins, so they need no atomics.
  int firstMismatches = 0, secondMismatches = 0;
  std::thread first(worker, 0u, std::ref(firstMismatches));
  std::thread second(worker, static_cast<std::uint32_t>(kDraws / 2), std::ref(secondMismatches));
  first.join();
  second.join();
  EXPECT_EQ(firstMismatches, 0);
  EXPECT_EQ(secondMismatches, 0);
}

struct ChunkCase {
  std::uint64_t length;
  std::vector<std::size_t> chunks;
};

TEST(NextChunkSize, WholeLengthInMebibyteChunks) {
  const ChunkCase cases[] = {
      {0, {}},
      {1, {1}},
      {1048576, {1048576}},
      {1048577, {1048576, 1}},
      {3 * 1048576ull + 5, {1048576, 1048576, 1048576, 5}},
  };
  for (const auto &c : cases) {
    std::vector<std::size_t> chunks;
    std::uint64_t position = 0;
    // A chunk of 0 ends the loop. For length 1048577 the positions 0, 1048576 and 1048577 give
    // 1048576, 1 and then 0.
    while (const std::size_t chunk = NextChunkSize(position, c.length)) {
      chunks.push_back(chunk);
      position += chunk;
    }
    EXPECT_EQ(chunks, c.chunks) << c.length;
  }
}

} // namespace
} // namespace vanix
