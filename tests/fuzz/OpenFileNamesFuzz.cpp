// The file dialog's name buffer (UTF-16 units): each answered path is the
// folder part joined with one name, or the one path alone; none holds a zero
// unit, and there is never more than one path per name in the buffer.
#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "app/OpenFileNames.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::wstring buffer = vanix::fuzz::AsWide(data, size);
  const std::vector<std::wstring> paths = vanix::SplitOpenFileNames(buffer);
  // The parts before the first empty one: the folder (or the only path), then the names.
  std::vector<std::wstring> parts;
  for (std::wstring &part : vanix::fuzz::SplitAt<wchar_t>(buffer, L'\0')) {
    if (part.empty())
      break;
    parts.push_back(std::move(part));
  }
  if (parts.size() <= 1) {
    FUZZ_CHECK(paths == parts);
    return 0;
  }
  FUZZ_CHECK(paths.size() == parts.size() - 1);
  std::wstring folder = parts.front();
  if (folder.back() != L'\\')
    folder += L'\\';
  for (std::size_t index = 0; index < paths.size(); ++index) {
    FUZZ_CHECK(paths[index] == folder + parts[index + 1]);
    FUZZ_CHECK(paths[index].find(L'\0') == std::wstring::npos);
  }
  return 0;
}
