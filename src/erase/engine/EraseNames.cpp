#include "erase/engine/EraseNames.h"

#include <algorithm>

namespace vanix {

std::string MakeRandomNameWith(PseudoRandom &random) {
  std::string name;
  name.reserve(kRandomNameLength);
  for (std::size_t i = 0; i < kRandomNameLength; ++i)
    name += kRandomNameAlphabet[random.Below(static_cast<std::uint32_t>(kRandomNameAlphabet.size()))];
  return name;
}

std::uint8_t DrawPatternByteWith(PseudoRandom &random) {
  return static_cast<std::uint8_t>(random.Below(255));
}

std::size_t NextChunkSize(std::uint64_t position, std::uint64_t length) {
  if (position >= length)
    return 0;
  return static_cast<std::size_t>(std::min<std::uint64_t>(length - position, kPatternBufferSize));
}

} // namespace vanix
