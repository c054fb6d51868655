// Drop-data benchmark: 1 MiB item-list blocks decoded as the window decodes a
// drop, a crafted one whose offsets all point into one long list against a
// normal one of the same size and a plain read of the same bytes, all
// measured in this run. Windows-free: built natively and for Windows.
#include "shell/CidaDecode.h"
#include "CidaBlocks.h" // tests/shell

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <numeric>
#include <vector>

namespace {

using vanix::test::CidaBytes;

// The best of a few runs, in seconds: the least disturbed by the machine.
double BestSeconds(const std::function<void()> &work) {
  double best = 1e9;
  for (int run = 0; run < 7; ++run) {
    const auto start = std::chrono::steady_clock::now();
    work();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

bool Decodes(const CidaBytes &block, std::size_t items) {
  const auto layout = vanix::DecodeCida(block.data(), block.size());
  return layout && layout->itemOffsets.size() == items;
}

} // namespace

int main() {
  constexpr std::size_t kSize = 1 << 20;
  // A normal block: 12 bytes an item (its offset, one 6-byte item, the terminator).
  const std::uint32_t normalCount = static_cast<std::uint32_t>(kSize / 12 - 1);
  const CidaBytes normal = vanix::test::NormalCidaBlock(normalCount, 6);
  int failures = 0;
  volatile unsigned sink = 0;
  const double plain = BestSeconds([&] { sink = std::accumulate(normal.begin(), normal.end(), 0u); });
  const double baseline = BestSeconds([&] { failures += !Decodes(normal, normalCount); });
  std::printf("cida: normal block, %zu bytes, %u items: %.2f ms (a plain read of it: %.3f ms)\n",
              normal.size(), normalCount, baseline * 1e3, plain * 1e3);
  const struct {
    const char *name;
    vanix::test::CidaCraft craft;
  } crafts[] = {
      {"every offset at the list's start", vanix::test::CidaCraft::kAllAtItsStart},
      {"offset i at the list's i-th item", vanix::test::CidaCraft::kEachItemOn},
  };
  for (const auto &c : crafts) {
    const CidaBytes crafted = vanix::test::CraftedCidaBlock(kSize, c.craft);
    const std::size_t items = kSize / 8 - 2;
    const double seconds = BestSeconds([&] { failures += !Decodes(crafted, items); });
    std::printf("cida: crafted block, %zu bytes, %zu items into one list of %zu (%s): %.2f ms = %.2f x the "
                "normal block, %.1f x a plain read\n",
                crafted.size(), items, kSize / 4, c.name, seconds * 1e3, seconds / baseline, seconds / plain);
  }
  if (failures != 0)
    std::printf("cida: %d decodes gave a wrong answer\n", failures);
  return failures == 0 ? 0 : 1;
}
