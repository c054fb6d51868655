// The item-list drop data (a block from another process): a block that is
// taken names only offsets inside it, one per item its count gives, each the
// start of a list that ends inside it; cut short by any byte it is refused.
#include "FuzzCheck.h"
#include "shell/CidaDecode.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// The list's walk, item by item, as a reader of the block would take it.
bool ListEndsInside(const std::uint8_t *block, std::size_t size, std::size_t at) {
  while (at + 2 <= size) {
    const std::size_t itemSize = block[at] | block[at + 1] << 8;
    if (itemSize == 0)
      return true;
    if (itemSize < 2)
      return false;
    at += itemSize;
  }
  return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const auto layout = vanix::DecodeCida(data, size);
  if (!layout)
    return 0;
  const std::uint32_t count =
      data[0] | data[1] << 8 | data[2] << 16 | static_cast<std::uint32_t>(data[3]) << 24;
  FUZZ_CHECK(layout->itemOffsets.size() == count);
  FUZZ_CHECK(layout->parentOffset < size);
  // Each list walked again on its own (the first few, so that a large count
  // stays cheap here).
  FUZZ_CHECK(ListEndsInside(data, size, layout->parentOffset));
  for (std::size_t index = 0; index < layout->itemOffsets.size(); ++index) {
    FUZZ_CHECK(layout->itemOffsets[index] < size);
    if (index < 64)
      FUZZ_CHECK(ListEndsInside(data, size, layout->itemOffsets[index]));
  }
  // The same block one byte shorter: its last list loses its terminator, or
  // the table no longer fits, so it is refused or names only offsets inside.
  std::vector<std::uint8_t> shorter(data, data + size - 1);
  shorter.shrink_to_fit();
  if (const auto cut = vanix::DecodeCida(shorter.data(), shorter.size())) {
    FUZZ_CHECK(cut->parentOffset < shorter.size());
    for (std::size_t offset : cut->itemOffsets)
      FUZZ_CHECK(offset < shorter.size());
  }
  return 0;
}
