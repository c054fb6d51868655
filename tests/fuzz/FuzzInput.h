#pragma once

// Ways the fuzz programs read their input: as text, as UTF-16 units, and as a
// list split at a separator.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vanix::fuzz {

inline std::string_view AsText(const std::uint8_t *data, std::size_t size) {
  return {reinterpret_cast<const char *>(data), size};
}

// Little-endian UTF-16 units as wide characters (a trailing odd byte is dropped).
inline std::wstring AsWide(const std::uint8_t *data, std::size_t size) {
  std::wstring text;
  for (std::size_t at = 0; at + 1 < size; at += 2)
    text.push_back(static_cast<wchar_t>(data[at] | data[at + 1] << 8));
  return text;
}

template <class Char>
std::vector<std::basic_string<Char>> SplitAt(std::basic_string_view<Char> text, Char separator) {
  std::vector<std::basic_string<Char>> parts;
  for (;;) {
    const auto at = text.find(separator);
    parts.emplace_back(text.substr(0, at));
    if (at == std::basic_string_view<Char>::npos)
      return parts;
    text.remove_prefix(at + 1);
  }
}

} // namespace vanix::fuzz
