#pragma once

// The Windows-free rules of the portable settings file and of the paths the
// settings code forms: integer texts, name lists, folder parts.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vanix {

// Reads an integer value of settings.ini: optional leading blanks, an optional
// sign, then decimal digits or hexadecimal digits after "0x", "0X" or "$".
// Anything else, trailing characters included, reads as 0, as does a value
// that does not fit in 32 bits. Decimal values from 2147483648 to 4294967295
// are taken as the DWORD they name, so the result is the 32-bit pattern.
std::int32_t ParseIniInteger(std::string_view text);

// A DWORD as settings.ini holds it: the 32 bits taken as signed, in decimal
// (4294967295 becomes -1).
std::string FormatIniDword(std::uint32_t value);

// Splits a list of names as the profile functions return it: each name ends
// with a null character, the list with a second one. The length bounds the
// scan when the list was cut without its final null.
template <class Char>
std::vector<std::basic_string<Char>> SplitNullList(const Char *buffer, std::size_t length) {
  std::vector<std::basic_string<Char>> names;
  std::size_t start = 0;
  for (std::size_t at = 0; at < length; ++at) {
    if (buffer[at] != Char{})
      continue;
    if (at == start)
      return names; // the second null: end of the list
    names.emplace_back(buffer + start, at - start);
    start = at + 1;
  }
  if (start < length)
    names.emplace_back(buffer + start, length - start); // cut without its final null
  return names;
}

// The VirtualStore mirror of a program folder: the local application-data
// folder, "VirtualStore\", then the program folder without its first three
// characters (drive letter, colon and backslash).
std::wstring VirtualStoreMirrorPath(std::wstring_view localAppData, std::wstring_view programFolder);

// True when a file name's extension (after its last dot) equals the mask,
// ignoring ASCII case. A mask "*" matches every name.
bool NameMatchesExtensionMask(std::wstring_view name, std::wstring_view mask);

} // namespace vanix
