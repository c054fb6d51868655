#include "shell/CidaDecode.h"

#include <cstring>

namespace vanix {

namespace {

constexpr std::size_t kUintSize = 4;

std::uint32_t ReadUint32(const std::uint8_t *at) {
  return static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
         static_cast<std::uint32_t>(at[2]) << 16 | static_cast<std::uint32_t>(at[3]) << 24;
}

// True when the identifier list at offset is a chain of items (each a 16-bit
// size that counts itself, so at least 2) ending with a zero size, all inside
// the block.
bool IdListFits(const std::uint8_t *block, std::size_t size, std::size_t offset) {
  std::size_t at = offset;
  for (;;) {
    if (at > size || size - at < 2)
      return false;
    const std::size_t itemSize = static_cast<std::size_t>(block[at]) | static_cast<std::size_t>(block[at + 1])
                                                                           << 8;
    if (itemSize == 0)
      return true;
    if (itemSize < 2 || itemSize > size - at)
      return false;
    at += itemSize;
  }
}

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
  for (std::size_t index = 0; index <= count; ++index) {
    const std::size_t offset = ReadUint32(block + kUintSize * (index + 1));
    if (!IdListFits(block, size, offset))
      return std::nullopt;
    if (index == 0)
      layout.parentOffset = offset;
    else
      layout.itemOffsets.push_back(offset);
  }
  return layout;
}

std::wstring CidaEntry(const std::wstring &parentPath, const std::wstring &itemPath, std::size_t skip) {
  std::wstring name = skip < itemPath.size() ? itemPath.substr(skip) : std::wstring();
  if (parentPath.empty())
    return name;
  if (parentPath.back() == L'\\')
    return parentPath + name;
  return parentPath + L'\\' + name;
}

} // namespace vanix
