/*
 * Converts between UTF-16 and Windows-1252 with one 32-entry table for the bytes 0x80 to 0x9F,
 * read by index in one direction and searched in the other.
 */
#include "identify/Cp1252.h"

#include <array>

namespace vanix {

namespace {

// 0x80..0x9F; the other bytes equal their code points.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char ByteFor(char16_t unit) {
  if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF))
    return static_cast<char>(unit);
  // The index is the offset from 0x80: U+20AC stands at index 0 and gives byte 0x80, U+2122 at
  // index 25 gives 0x99.
  for (std::size_t i = 0; i < kHighControls.size(); ++i)
    if (kHighControls[i] == unit)
      return static_cast<char>(0x80 + i);
  return '?';
}

bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

} // namespace

std::string Utf16ToCp1252(std::u16string_view text) {
  std::string result;
  result.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A lone surrogate fails this test and still ends as one "?" through ByteFor.
    if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      result += '?';
      ++i;
      continue;
    }
    result += ByteFor(text[i]);
  }
  return result;
}

std::u16string Cp1252ToUtf16(std::string_view text) {
  std::u16string result;
  result.reserve(text.size());
  for (char c : text) {
    // Where char is signed, bytes from 0x80 up are negative, and the range test and the index need
    // them as 128 to 255.
    const auto byte = static_cast<unsigned char>(c);
    result += (byte >= 0x80 && byte < 0xA0) ? kHighControls[byte - 0x80] : static_cast<char16_t>(byte);
  }
  return result;
}

} // namespace vanix
