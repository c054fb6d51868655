#pragma once

// A Recycle Bin on C: laid out as Windows lays it out: "$I" files of both
// versions, and the bin folders of the current user and of another user,
// removed again at the end.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/FileFixtures.h"
#include "support/TempFolder.h"

namespace vanix::test {

using Bytes = std::vector<std::uint8_t>;

inline constexpr wchar_t kBin[] = L"C:\\$Recycle.Bin";
inline constexpr wchar_t kOtherSid[] = L"S-1-5-21-1111111111-2222222222-3333333333-1001";

inline void PutUint(Bytes &bytes, std::uint64_t value, int width) {
  for (int index = 0; index < width; ++index)
    bytes.push_back(static_cast<std::uint8_t>(value >> (8 * index)));
}

// A "$I" file as Windows writes it: version 1 with its fixed 260-unit field,
// version 2 with a count of units that includes the terminator.
inline Bytes InfoFile(int version, std::uint64_t size, const std::wstring &path) {
  Bytes bytes;
  PutUint(bytes, static_cast<std::uint64_t>(version), 8);
  PutUint(bytes, size, 8);
  PutUint(bytes, 0x01DA000000000000ULL, 8);
  if (version == 2)
    PutUint(bytes, path.size() + 1, 4);
  for (wchar_t unit : path)
    PutUint(bytes, static_cast<std::uint16_t>(unit), 2);
  PutUint(bytes, 0, 2);
  if (version == 1)
    bytes.resize(24 + 520, 0);
  return bytes;
}

inline Bytes Content(char fill, std::size_t size) { return Bytes(size, static_cast<std::uint8_t>(fill)); }

// The bin folders of this test on C:, removed at the end. A bin that is there
// already belongs to someone: the test then stops without touching it.
class BinOnDriveC {
public:
  explicit BinOnDriveC(std::wstring sid) : mine_(std::wstring(kBin) + L"\\" + sid) {}
  ~BinOnDriveC() {
    if (made_)
      RemoveTree(kBin);
  }
  BinOnDriveC(const BinOnDriveC &) = delete;
  BinOnDriveC &operator=(const BinOnDriveC &) = delete;

  // The bin and the other user's folder; the current user's too unless it is
  // to be made another way.
  bool Make(bool withMine = true) {
    if (WideExists(kBin))
      return false;
    made_ = true;
    CreateWideFolder(kBin);
    if (withMine)
      CreateWideFolder(mine_);
    CreateWideFolder(Other());
    return true;
  }
  std::wstring Mine(const std::wstring &name = L"") const {
    return name.empty() ? mine_ : mine_ + L"\\" + name;
  }
  std::wstring Other(const std::wstring &name = L"") const {
    const std::wstring other = std::wstring(kBin) + L"\\" + kOtherSid;
    return name.empty() ? other : other + L"\\" + name;
  }

private:
  std::wstring mine_;
  bool made_ = false;
};

} // namespace vanix::test
