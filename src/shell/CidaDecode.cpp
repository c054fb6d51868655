#include "shell/CidaDecode.h"

#include <vector>

namespace vanix {

namespace {

constexpr std::size_t kUintSize = 4;

std::uint32_t ReadUint32(const std::uint8_t *at) {
  return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
         static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

// The identifier lists of one block, each checked once. A list is a chain of
// items (each a 16-bit size that counts itself, so at least 2) ending with a
// zero size, all inside the block. Where the chain goes from a position
// depends on that position alone, so a position once walked to a good end
// needs no second walk: a crafted block whose offsets all point into one long
// list costs one walk of it, not one per offset. Chains only go forward, so a
// walk never meets its own marks; after a refusal the whole block is refused
// and the checker is asked nothing more.
class IdListChecker {
public:
  IdListChecker(const std::uint8_t *block, std::size_t size) : block_(block), size_(size) {}

  bool Fits(std::size_t offset) {
    if (offset >= size_)
      return false;
    if (good_.empty())
      good_.assign(size_, false);
    std::size_t at = offset;
    for (;;) {
      if (at >= size_ || size_ - at < 2)
        return false;
      if (good_[at])
        break;
      good_[at] = true;
      const std::size_t itemSize =
          static_cast<std::size_t>(block_[at]) | static_cast<std::size_t>(block_[at + 1]) << 8;
      if (itemSize == 0)
        break;
      if (itemSize < 2 || itemSize > size_ - at)
        return false;
      at += itemSize;
    }
    return true;
  }

private:
  const std::uint8_t *block_;
  std::size_t size_;
  std::vector<bool> good_; // walked: each chain ends well, unless the walk in hand fails
};

} // namespace

std::optional<CidaLayout> DecodeCida(const std::uint8_t *block, std::size_t size) {
  if (block == nullptr || size < kUintSize)
    return std::nullopt;
  const std::uint64_t count = ReadUint32(block);
  // The count, then count + 1 offsets.
  if ((count + 2) * kUintSize > size)
    return std::nullopt;
  CidaLayout layout;
  layout.itemOffsets.reserve(static_cast<std::size_t>(count));
  IdListChecker lists(block, size);
  for (std::size_t index = 0; index <= count; ++index) {
    const std::size_t offset = ReadUint32(block + kUintSize * (index + 1));
    if (!lists.Fits(offset))
      return std::nullopt;
    if (index == 0)
      layout.parentOffset = offset;
    else
      layout.itemOffsets.push_back(offset);
  }
  return layout;
}

} // namespace vanix
