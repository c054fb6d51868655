// The portable settings file's values (settings.ini, a file any user can
// edit) and the profile functions' name lists. Properties: an integer read is
// the number its decimal text names (or 0); a DWORD written and read back is
// the same 32 bits; a name list splits into names without a null, no more of
// them than the buffer can hold; an extension mask matches what it names.
#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "settings/IniValues.h"

#include <algorithm>
#include <optional>

namespace {

// The value of a plain decimal text (blanks, a sign, up to ten digits), or
// nothing for any other text.
std::optional<long long> PlainDecimal(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    text.remove_prefix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty() || text.size() > 10 ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  long long value = 0;
  for (char c : text)
    value = value * 10 + (c - '0');
  return negative ? -value : value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::string_view text = vanix::fuzz::AsText(data, size);
  const std::int32_t value = vanix::ParseIniInteger(text);
  if (const auto decimal = PlainDecimal(text)) {
    const bool fits = *decimal >= -2147483648LL && *decimal <= 4294967295LL;
    FUZZ_CHECK(value == (fits ? static_cast<std::int32_t>(static_cast<std::uint32_t>(*decimal)) : 0));
  }
  FUZZ_CHECK(vanix::ParseIniInteger(vanix::FormatIniDword(static_cast<std::uint32_t>(value))) == value);
  if (size >= 4) {
    const std::uint32_t bits =
        data[0] | data[1] << 8 | data[2] << 16 | static_cast<std::uint32_t>(data[3]) << 24;
    FUZZ_CHECK(static_cast<std::uint32_t>(vanix::ParseIniInteger(vanix::FormatIniDword(bits))) == bits);
  }

  const std::vector<std::string> names = vanix::SplitNullList(text.data(), text.size());
  std::size_t used = 0;
  for (const std::string &name : names) {
    FUZZ_CHECK(!name.empty() && name.find('\0') == std::string::npos);
    used += name.size() + 1;
  }
  FUZZ_CHECK(used <= text.size() + 1);

  // A name and a mask, split at the first line break.
  std::wstring wide;
  for (unsigned char c : text)
    wide.push_back(c);
  const auto cut = wide.find(L'\n');
  const std::wstring name = wide.substr(0, cut);
  const std::wstring mask = cut == std::wstring::npos ? L"" : wide.substr(cut + 1);
  const bool matches = vanix::NameMatchesExtensionMask(name, mask);
  if (mask != L"*") {
    const auto dot = name.rfind(L'.');
    FUZZ_CHECK(!matches || (dot != std::wstring::npos && name.size() - dot - 1 == mask.size()));
  }
  if (mask.find(L'.') == std::wstring::npos) // a mask is one extension, without its dot
    FUZZ_CHECK(vanix::NameMatchesExtensionMask(name + L"." + mask, mask));
  vanix::VirtualStoreMirrorPath(mask, name);
  return 0;
}
