#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "erase/engine/RandomGenerator.h"

namespace vanix {

inline constexpr std::string_view kRandomNameAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
inline constexpr std::size_t kRandomNameLength = 20;
inline constexpr std::size_t kPatternBufferSize = 1024 * 1024;
inline constexpr std::uint8_t kFirstPatternByte = 0xAA;
inline constexpr std::uint8_t kSecondPatternByte = 0x55;

// The byte of a pass that is not a method's last: 0xAA, then 0x55. The last
// pass (the only one, of one pass) writes a random value drawn when it
// begins: none here. `pass` counts from 0. A file's data, its named streams
// and the fill of free space all follow this one rule.
constexpr std::optional<std::uint8_t> FixedPassByte(std::size_t pass, std::size_t passes) {
  if (pass + 1 >= passes)
    return std::nullopt;
  return pass == 0 ? kFirstPatternByte : kSecondPatternByte;
}

// Twenty characters of the alphabet, no extension.
std::string MakeRandomNameWith(PseudoRandom &random);

// A pattern byte in 0..254: the value 255 never occurs.
std::uint8_t DrawPatternByteWith(PseudoRandom &random);

// How many bytes the next write of a pass covers: at most one pattern buffer.
std::size_t NextChunkSize(std::uint64_t position, std::uint64_t length);

} // namespace vanix
