#include "shell/EnteringPath.h"

#include <windows.h>

#include "shell/WidePath.h"

namespace vanix {

namespace {

// True when a component ends in a dot or a space, which the system's own path
// functions would strip ("." and ".." themselves are components to resolve).
bool HasTrimmableName(const std::wstring &path) {
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find_first_of(L"\\/", start);
    if (end == std::wstring::npos)
      end = path.size();
    const std::wstring_view part(path.data() + start, end - start);
    if (!part.empty() && part != L"." && part != L".." && (part.back() == L'.' || part.back() == L' '))
      return true;
    start = end + 1;
  }
  return false;
}

// The system's answer, only where it cannot rename: a drive-relative path
// needs that drive's own current folder, which only the system knows.
std::optional<std::wstring> SystemFullPath(const std::wstring &path) {
  if (HasTrimmableName(path.substr(2))) // after "E:": "E:." is that drive's current folder
    return std::nullopt;
  const DWORD size = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0)
    return std::nullopt;
  std::wstring full(size, L'\0');
  const DWORD length = ::GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size)
    return std::nullopt;
  full.resize(length);
  return AbsolutePathOnly(full);
}

} // namespace

std::wstring CurrentFolder() {
  std::wstring folder;
  for (DWORD size = MAX_PATH;;) {
    folder.resize(size);
    const DWORD length = ::GetCurrentDirectoryW(size, folder.data());
    if (length == 0)
      return {};
    if (length < size) {
      folder.resize(length);
      return folder;
    }
    size = length; // too small: the answer counts the terminating zero
  }
}

std::optional<std::wstring> AbsolutePathHere(const std::wstring &path) {
  if (auto absolute = MakeAbsoluteWidePath(path, CurrentFolder()))
    return absolute;
  if (path.size() >= 2 && path[1] == L':' && !IsAbsoluteWidePath(path))
    return SystemFullPath(path);
  return std::nullopt;
}

std::optional<std::wstring> AbsolutePathOnly(const std::wstring &path) {
  if (!IsAbsoluteWidePath(path))
    return std::nullopt;
  // Against no folder: only an absolute path resolves.
  return MakeAbsoluteWidePath(path, std::wstring_view());
}

} // namespace vanix
