/*
 * Converts settings.ini numbers between text and 32-bit patterns, and forms or tests path texts
 * without touching the disk.
 */
#include "settings/IniValues.h"

#include "shell/WidePath.h"
#include "util/OrmandText.h"

namespace vanix {

std::int32_t ParseIniInteger(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
    ++at;
  const std::optional<IntegerText> number = ScanIntegerText(text.substr(at));
  // Decimal values above the signed range are the DWORD they name.
  if (!number || (number->negative && number->magnitude > 0x80000000u))
    return 0;
  // Negating in unsigned arithmetic keeps -2147483648 free of signed overflow: "-5" gives 0 - 5 =
  // 4294967291, whose bits read as -5.
  const auto bits = static_cast<std::uint32_t>(number->magnitude);
  return static_cast<std::int32_t>(number->negative ? 0u - bits : bits);
}

std::string FormatIniDword(std::uint32_t value) { return std::to_string(static_cast<std::int32_t>(value)); }

std::wstring VirtualStoreMirrorPath(std::wstring_view localAppData, std::wstring_view programFolder) {
  // The length test keeps substr from throwing on a text shorter than three characters; "C:\Apps\"
  // leaves "Apps\".
  const std::wstring_view tail = programFolder.size() > 3 ? programFolder.substr(3) : std::wstring_view();
  return WithTrailingBackslashUnlessEmpty(localAppData) + L"VirtualStore\\" + std::wstring(tail);
}

bool NameMatchesExtensionMask(std::wstring_view name, std::wstring_view mask) {
  if (mask == L"*")
    return true;
  // Taking the last dot means "a.b.SPK" is tested as "SPK".
  const std::size_t dot = name.rfind(L'.');
  if (dot == std::wstring_view::npos)
    return false;
  return SameAsciiTextWide(name.substr(dot + 1), mask);
}

} // namespace vanix
