#pragma once

// The arguments a later start hands to the running instance, as the bytes of
// one data-carrying window message: each argument in UTF-16 followed by a zero
// unit, in order. The bytes come from another process and are checked.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vanix {

std::vector<std::uint8_t> EncodeHandOver(const std::vector<std::wstring> &arguments);
// Refused (nullopt) when the byte count is odd or the last argument is not
// terminated. No bytes at all are no arguments.
std::optional<std::vector<std::wstring>> DecodeHandOver(const std::uint8_t *bytes, std::size_t size);

} // namespace vanix
