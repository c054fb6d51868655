// The console program's wildcards (a script's pattern against the names in a
// folder): the match agrees with a plain table of every prefix pair, a name
// without wildcards matches itself in any ASCII letter case, and "*" matches
// every name.
#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "cli/Wildcard.h"

#include <vector>

namespace {

// matches[p][n]: the first p pattern characters match the first n name characters.
bool TableMatch(std::wstring_view pattern, std::wstring_view name) {
  std::vector<std::vector<bool>> matches(pattern.size() + 1, std::vector<bool>(name.size() + 1, false));
  matches[0][0] = true;
  for (std::size_t p = 1; p <= pattern.size(); ++p) {
    const wchar_t c = pattern[p - 1];
    for (std::size_t n = 0; n <= name.size(); ++n) {
      if (c == L'*')
        matches[p][n] = matches[p - 1][n] || (n > 0 && matches[p][n - 1]);
      else if (n > 0)
        matches[p][n] =
            matches[p - 1][n - 1] && (c == L'?' || vanix::FoldAscii(c) == vanix::FoldAscii(name[n - 1]));
    }
  }
  return matches[pattern.size()][name.size()];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::wstring text = vanix::fuzz::AsWide(data, size);
  const auto cut = text.find(L'\n');
  const std::wstring pattern = text.substr(0, cut);
  const std::wstring name = cut == std::wstring::npos ? L"" : text.substr(cut + 1);
  const bool matched = vanix::WildcardMatch(pattern, name);
  if (pattern.size() * name.size() <= 1 << 16)
    FUZZ_CHECK(matched == TableMatch(pattern, name));
  FUZZ_CHECK(vanix::WildcardMatch(L"*", name));
  if (!vanix::HasWildcard(name)) {
    std::wstring upper;
    for (wchar_t c : name)
      upper.push_back(vanix::FoldAscii(c));
    FUZZ_CHECK(vanix::WildcardMatch(name, name) && vanix::WildcardMatch(upper, name));
  }
  return 0;
}
