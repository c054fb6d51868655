#pragma once

// SHA-256 through the system's cryptography (bcrypt), which every supported
// Windows has: the OpenSSL libraries are optional and may be missing.
#include <optional>
#include <string>
#include <string_view>

namespace vanix {

// 64 lower-case hex digits; nothing when the system cannot hash.
std::optional<std::string> Sha256Hex(std::string_view bytes);

} // namespace vanix
