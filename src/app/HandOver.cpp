/*
 * Packs a list of arguments into bytes and unpacks it again, with a zero unit closing each
 * argument, so an empty argument survives as a lone zero.
 */
#include "app/HandOver.h"

namespace vanix {

std::vector<std::uint8_t> EncodeHandOver(const std::vector<std::wstring> &arguments) {
  std::vector<std::uint8_t> bytes;
  // Low byte first, as the decoder reads it: L'A' (0x0041) becomes 41 00.
  auto putUnit = [&bytes](std::uint16_t unit) {
    bytes.push_back(static_cast<std::uint8_t>(unit));
    bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
  };
  for (const std::wstring &argument : arguments) {
    for (wchar_t unit : argument)
      putUnit(static_cast<std::uint16_t>(unit));
    putUnit(0);
  }
  return bytes;
}

std::optional<std::vector<std::wstring>> DecodeHandOver(const std::uint8_t *bytes, std::size_t size) {
  std::vector<std::wstring> arguments;
  if (size == 0)
    return arguments;
  if (bytes == nullptr || size % 2 != 0)
    return std::nullopt;
  std::wstring current;
  bool terminated = true;
  for (std::size_t at = 0; at < size; at += 2) {
    const auto unit = static_cast<wchar_t>(bytes[at] | bytes[at + 1] << 8);
    if (unit == 0) {
      arguments.push_back(std::move(current));
      // A moved-from string has no specified content, so it is cleared before the next argument is
      // gathered.
      current.clear();
      terminated = true;
    } else {
      current.push_back(unit);
      terminated = false;
    }
  }
  if (!terminated)
    return std::nullopt;
  return arguments;
}

} // namespace vanix
