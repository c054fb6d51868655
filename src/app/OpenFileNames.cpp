/*
 * Cuts the buffer at its NULs; a lone part is returned unchanged, otherwise the first is joined to
 * each later one.
 */
#include "app/OpenFileNames.h"

namespace vanix {

std::vector<std::wstring> SplitOpenFileNames(std::wstring_view buffer) {
  std::vector<std::wstring> parts;
  std::size_t start = 0;
  while (start < buffer.size()) {
    const std::size_t end = buffer.find(L'\0', start);
    const std::size_t stop = end == std::wstring_view::npos ? buffer.size() : end;
    if (stop == start)
      break; // the closing double NUL
    parts.emplace_back(buffer.substr(start, stop - start));
    start = stop + 1;
  }
  if (parts.size() <= 1)
    return parts;
  std::wstring folder = parts.front();
  if (!folder.empty() && folder.back() != L'\\')
    folder += L'\\';
  std::vector<std::wstring> paths;
  for (std::size_t i = 1; i < parts.size(); ++i)
    paths.push_back(folder + parts[i]);
  return paths;
}

} // namespace vanix
