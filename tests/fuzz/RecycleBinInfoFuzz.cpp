// A Recycle Bin "$I" file (any bytes on a disk): a taken one is version 1 or
// 2 with a non-empty name that lies inside the bytes and holds no zero unit;
// the bin folder's pairing of names (from the same bytes) keeps each "$R" and
// "$I" entry once.
#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "erase/recyclebin/RecycleBinInfo.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (const auto info = vanix::ParseRecycleBinInfo(data, size)) {
    FUZZ_CHECK(info->version == 1 || info->version == 2);
    FUZZ_CHECK(!info->originalPath.empty());
    FUZZ_CHECK(info->originalPath.find(u'\0') == std::u16string::npos);
    // The name and its terminator inside the bytes, where the version keeps it:
    // version 2 after its length, which counts them.
    const std::size_t nameAt = info->version == 1 ? 24 : 28;
    FUZZ_CHECK(nameAt + 2 * (info->originalPath.size() + 1) <= size);
    FUZZ_CHECK(data[nameAt + 2 * info->originalPath.size()] == 0 &&
               data[nameAt + 2 * info->originalPath.size() + 1] == 0);
    if (info->version == 2)
      FUZZ_CHECK((data[24] | data[25] << 8 | data[26] << 16 | std::size_t{data[27]} << 24) ==
                 info->originalPath.size() + 1);
    vanix::RecycleBinDisplayName(std::wstring(info->originalPath.begin(), info->originalPath.end()));
  }
  // The same bytes as a bin folder's names, one per line; a name's first
  // unit above 0x7F marks a folder.
  std::vector<vanix::RecycleBinEntry> entries;
  for (std::wstring &name : vanix::fuzz::SplitAt<wchar_t>(vanix::fuzz::AsWide(data, size), L'\n')) {
    const bool isFolder = !name.empty() && name.front() > 0x7F;
    entries.push_back({std::move(name), isFolder});
  }
  std::size_t marked = 0;
  for (const auto &pair : vanix::PairRecycleBinEntries(entries))
    marked += !pair.contentName.empty() + !pair.infoName.empty();
  std::size_t candidates = 0;
  for (const auto &entry : entries)
    candidates += entry.name.size() > 2 && entry.name[0] == L'$';
  FUZZ_CHECK(marked <= candidates);
  return 0;
}
