#include "cli/Wildcard.h"

namespace vanix {

bool HasWildcard(std::wstring_view text) { return text.find_first_of(L"*?") != std::wstring_view::npos; }

wchar_t FoldAscii(wchar_t c) { return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c; }

bool WildcardMatch(std::wstring_view pattern, std::wstring_view name, CharFold fold) {
  // Greedy with one backtrack point: the last "*" seen takes one more
  // character whenever the rest fails. Linear in practice, never exponential.
  std::size_t p = 0, n = 0;
  std::size_t starAt = std::wstring_view::npos, resumeName = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == L'*') {
      starAt = p++;
      resumeName = n;
    } else if (p < pattern.size() && (pattern[p] == L'?' || fold(pattern[p]) == fold(name[n]))) {
      ++p;
      ++n;
    } else if (starAt != std::wstring_view::npos) {
      p = starAt + 1;
      n = ++resumeName;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == L'*')
    ++p;
  return p == pattern.size();
}

} // namespace vanix
