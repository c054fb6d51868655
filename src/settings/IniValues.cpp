#include "settings/IniValues.h"

#include "util/OrmandText.h"
#include "util/TextAndPath.h"

#include <limits>

namespace vanix {

namespace {

int DigitValue(char c, int base) {
  int value = -1;
  if (c >= '0' && c <= '9')
    value = c - '0';
  else if (c >= 'a' && c <= 'f')
    value = c - 'a' + 10;
  else if (c >= 'A' && c <= 'F')
    value = c - 'A' + 10;
  return value < base ? value : -1;
}

} // namespace

std::int32_t ParseIniInteger(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
    ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    negative = text[at] == '-';
    ++at;
  }
  int base = 10;
  if (text.substr(at, 1) == "$") {
    base = 16;
    at += 1;
  } else if (text.substr(at, 2) == "0x" || text.substr(at, 2) == "0X") {
    base = 16;
    at += 2;
  }
  if (at == text.size())
    return 0;
  std::uint64_t magnitude = 0;
  for (; at < text.size(); ++at) {
    const int digit = DigitValue(text[at], base);
    if (digit < 0)
      return 0;
    magnitude = magnitude * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
    if (magnitude > std::numeric_limits<std::uint32_t>::max())
      return 0;
  }
  if (negative && magnitude > 0x80000000u)
    return 0;
  const std::uint32_t bits = static_cast<std::uint32_t>(negative ? (0x100000000ull - magnitude) : magnitude);
  return static_cast<std::int32_t>(bits);
}

std::string FormatIniDword(std::uint32_t value) { return std::to_string(static_cast<std::int32_t>(value)); }

std::vector<std::string> SplitNullList(const char *buffer, std::size_t length) {
  std::vector<std::string> names;
  std::size_t start = 0;
  for (std::size_t at = 0; at < length; ++at) {
    if (buffer[at] != '\0')
      continue;
    if (at == start)
      break; // the second null: end of the list
    names.emplace_back(buffer + start, at - start);
    start = at + 1;
  }
  if (start < length && buffer[start] != '\0') {
    std::size_t end = start;
    while (end < length && buffer[end] != '\0')
      ++end;
    if (end == length)
      names.emplace_back(buffer + start, end - start);
  }
  return names;
}

std::string VirtualStoreMirrorPath(std::string_view localAppData, std::string_view programFolder) {
  const std::string_view tail = programFolder.size() > 3 ? programFolder.substr(3) : std::string_view();
  return WithTrailingBackslashUnlessEmpty(localAppData) + "VirtualStore\\" + std::string(tail);
}

bool NameMatchesExtensionMask(std::string_view name, std::string_view mask) {
  if (mask == "*")
    return true;
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos)
    return false;
  const std::string_view extension = name.substr(dot + 1);
  return SameText(extension, mask);
}

} // namespace vanix
