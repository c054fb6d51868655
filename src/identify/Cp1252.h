#pragma once

// Windows-1252 <-> UTF-16 by table. The identification's texts are defined in
// this code page whatever the process's ANSI code page is, so it never goes
// through CP_ACP.
#include <string>
#include <string_view>

namespace vanix {

// Characters without a Windows-1252 byte become "?" (a surrogate pair counts
// as one character). No best-fit mapping: "Ā" is "?", not "A".
std::string Utf16ToCp1252(std::u16string_view text);
// The five bytes that Windows-1252 leaves undefined map to U+0081 etc., as the
// platform does, so that both directions round-trip.
std::u16string Cp1252ToUtf16(std::string_view text);

} // namespace vanix
