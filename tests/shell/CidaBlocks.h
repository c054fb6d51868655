#pragma once

// Item-list drop blocks of a chosen size, for the decoding's tests and its
// benchmark: a normal one (one short list per item) and crafted ones whose
// offsets all point into one long list.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace vanix::test {

using CidaBytes = std::vector<std::uint8_t>;

inline void PutCidaUint32(CidaBytes &bytes, std::size_t at, std::uint32_t value) {
  for (int byte = 0; byte < 4; ++byte)
    bytes[at + byte] = static_cast<std::uint8_t>(value >> (8 * byte));
}

inline void PutCidaItemSize(CidaBytes &bytes, std::size_t at, std::uint16_t size) {
  bytes[at] = static_cast<std::uint8_t>(size);
  bytes[at + 1] = static_cast<std::uint8_t>(size >> 8);
}

// count items, each with a list of one item of itemSize bytes; the block is
// exactly as large as that needs.
inline CidaBytes NormalCidaBlock(std::uint32_t count, std::uint16_t itemSize) {
  const std::size_t table = 4 * (std::size_t{count} + 2);
  const std::size_t list = std::size_t{itemSize} + 2;
  CidaBytes block(table + (std::size_t{count} + 1) * list, 0x41);
  PutCidaUint32(block, 0, count);
  for (std::size_t index = 0; index <= count; ++index) {
    const std::size_t at = table + index * list;
    PutCidaUint32(block, 4 * (index + 1), static_cast<std::uint32_t>(at));
    PutCidaItemSize(block, at, itemSize);
    PutCidaItemSize(block, at + itemSize, 0);
  }
  return block;
}

// How the crafted block's offsets point into its one list.
enum class CidaCraft {
  kAllAtItsStart, // every offset names the list's first item
  kEachItemOn,    // offset i names the list's i-th item (each a suffix of the list)
};

// A block of `size` bytes: half of it the offset table, half one list of
// two-byte items (the smallest), ended by its terminator.
inline CidaBytes CraftedCidaBlock(std::size_t size, CidaCraft craft) {
  const std::size_t count = size / 8 - 2;
  const std::size_t listAt = 4 * (count + 2);
  CidaBytes block(size, 0);
  PutCidaUint32(block, 0, static_cast<std::uint32_t>(count));
  const std::size_t terminatorAt = size - 2;
  for (std::size_t at = listAt; at < terminatorAt; at += 2)
    PutCidaItemSize(block, at, 2);
  PutCidaItemSize(block, terminatorAt, 0);
  for (std::size_t index = 0; index <= count; ++index) {
    const std::size_t at = craft == CidaCraft::kAllAtItsStart ? listAt : listAt + 2 * index;
    PutCidaUint32(block, 4 * (index + 1), static_cast<std::uint32_t>(at));
  }
  return block;
}

} // namespace vanix::test
