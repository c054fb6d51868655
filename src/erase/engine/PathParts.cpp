#include "erase/engine/PathParts.h"

namespace vanix {
namespace {

bool StartsWith(std::wstring_view text, std::wstring_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool IsTrailingDotOrSpace(wchar_t c) { return c == L'.' || c == L' '; }

std::wstring_view WithoutTrailingDots(std::wstring_view name) {
  while (!name.empty() && IsTrailingDotOrSpace(name.back()))
    name.remove_suffix(1);
  return name;
}

} // namespace

std::wstring_view WithoutLongPrefix(std::wstring_view path, bool &share) {
  share = false;
  for (std::wstring_view unc : {L"\\\\?\\UNC\\", L"\\??\\UNC\\"}) {
    if (StartsWith(path, unc)) {
      share = true;
      return path.substr(unc.size());
    }
  }
  for (std::wstring_view prefix : {L"\\\\?\\", L"\\??\\", L"\\\\.\\"}) {
    if (StartsWith(path, prefix))
      return path.substr(prefix.size());
  }
  if (StartsWith(path, L"\\\\")) {
    share = true;
    return path.substr(2);
  }
  return path;
}

std::vector<std::wstring_view> PathPartsOf(std::wstring_view path) {
  std::vector<std::wstring_view> parts;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == L'\\' || path[i] == L'/') {
      if (i > start)
        parts.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

PathMatch MatchPathParts(std::wstring_view listed, std::wstring_view reached, const PartEqual &equal) {
  bool listedShare = false, reachedShare = false;
  const std::wstring_view plainListed = WithoutLongPrefix(listed, listedShare);
  const std::wstring_view plainReached = WithoutLongPrefix(reached, reachedShare);
  // A share and a drive are different roots, whatever their names.
  if (listedShare != reachedShare)
    return PathMatch::Different;
  const std::vector<std::wstring_view> a = PathPartsOf(plainListed);
  const std::vector<std::wstring_view> b = PathPartsOf(plainReached);
  if (a.empty() || a.size() != b.size())
    return PathMatch::Different;
  for (std::size_t i = 0; i + 1 < a.size(); ++i) {
    if (!equal(a[i], b[i]))
      return PathMatch::Different;
  }
  if (equal(a.back(), b.back()))
    return PathMatch::Same;
  const std::wstring_view lastA = WithoutTrailingDots(a.back());
  const std::wstring_view lastB = WithoutTrailingDots(b.back());
  if (!lastA.empty() && equal(lastA, lastB))
    return PathMatch::SameButTrailingDots;
  return PathMatch::Different;
}

} // namespace vanix
