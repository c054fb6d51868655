#pragma once

// The Recycle Bin's layout without the platform. Each deleted item is a pair
// of entries in the user's bin folder (X:\$Recycle.Bin\<SID>\): "$R" + id
// holds the content (a file or a folder), "$I" + id the original path, size
// and deletion time. The "$I" file is read as outside data: every length is
// checked against the bytes before anything is taken from them.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vanix {

struct RecycleBinInfo {
  std::uint64_t version = 0;      // 1 (fixed 260-character name) or 2 (length-prefixed name)
  std::uint64_t size = 0;         // the original size in bytes
  std::uint64_t deletionTime = 0; // FILETIME: 100 ns units since 1601
  std::u16string originalPath;    // UTF-16 as stored, without its terminator
};

// The contents of a "$I" file; nullopt when it is cut short, names another
// version, or its name is empty or not terminated where its length says.
std::optional<RecycleBinInfo> ParseRecycleBinInfo(const std::uint8_t *bytes, std::size_t size);

// One entry of a bin folder as the folder listing gives it.
struct RecycleBinEntry {
  std::wstring name;
  bool isFolder = false;
};

// One deleted item: the names of its two entries, either of which may be
// missing (a "$R" whose "$I" is gone, a "$I" left behind by its content).
struct RecycleBinPair {
  std::wstring contentName; // "$R..." (empty when missing)
  bool contentIsFolder = false;
  std::wstring infoName; // "$I..." (empty when missing)

  bool operator==(const RecycleBinPair &) const = default;
};

// Pairs the "$R" and "$I" entries of a bin folder by the id after the two
// characters (letter case aside), in the order of the content names, then
// the lone "$I" files. Anything else in the folder (desktop.ini, a "$I"
// folder) is no item and is left out.
std::vector<RecycleBinPair> PairRecycleBinEntries(const std::vector<RecycleBinEntry> &entries);

// The name shown for an item: its original path, or the stored name when the
// "$I" could not be read, followed by " (Recycle Bin)".
std::wstring RecycleBinDisplayName(const std::wstring &name);

} // namespace vanix
