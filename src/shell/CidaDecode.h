#pragma once

// Reading the shell's item-list drop data ("Shell IDList Array") without the
// platform: the block comes from another process, so every count and offset is
// checked against the block before anything is read through it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace vanix {

// Where the identifier lists of one block start, as offsets into the block.
struct CidaLayout {
  std::size_t parentOffset = 0;
  std::vector<std::size_t> itemOffsets;
};

// The layout of a block: a 32-bit item count, then count + 1 offsets (the
// parent folder first, then one per item). Refused (nullopt) when the offset
// table does not fit, or an offset points at an identifier list that does not
// end inside the block with its two-byte zero terminator.
std::optional<CidaLayout> DecodeCida(const std::uint8_t *block, std::size_t size);

} // namespace vanix
