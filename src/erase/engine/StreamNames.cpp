#include "erase/engine/StreamNames.h"

#include "shell/WidePath.h"

namespace vanix {

bool IsOpenableStreamName(std::wstring_view name) {
  if (name.empty())
    return false;
  for (const wchar_t c : name)
    if (c < 32 || c == L'\\' || c == L'/' || c == L':')
      return false;
  return true;
}

ListedStreamKind ClassifyListedStream(std::wstring_view listed, std::wstring &name) {
  name.clear();
  constexpr std::wstring_view kDataType = L":$DATA";
  if (listed.size() < 1 + kDataType.size() || listed.front() != L':' || !listed.ends_with(kDataType))
    return ListedStreamKind::Refused;
  const std::wstring_view bare = listed.substr(1, listed.size() - 1 - kDataType.size());
  if (bare.empty())
    return ListedStreamKind::Unnamed;
  if (!IsOpenableStreamName(bare))
    return ListedStreamKind::Refused;
  name.assign(bare);
  return ListedStreamKind::Named;
}

std::wstring StreamPathOf(const std::wstring &filePath, std::wstring_view name) {
  return filePath + L":" + std::wstring(name);
}

std::string StreamReasonPrefix(std::wstring_view name) { return "stream \"" + WideToUtf8(name) + "\""; }

} // namespace vanix
