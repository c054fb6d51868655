#include "erase/recyclebin/RecycleBinInfo.h"

#include <algorithm>
#include <map>

namespace vanix {

namespace {

// Header of both versions: version, size and deletion time, 64 bits each.
constexpr std::size_t kHeaderSize = 24;
// Version 1 stores the path in a fixed field of 260 UTF-16 units.
constexpr std::size_t kVersion1NameUnits = 260;
// The longest path the system's wide functions take, terminator included.
constexpr std::uint32_t kMaxNameUnits = 32768;

std::uint64_t ReadUint64(const std::uint8_t *bytes) {
  std::uint64_t value = 0;
  for (int index = 7; index >= 0; --index)
    value = (value << 8) | bytes[index];
  return value;
}

std::uint32_t ReadUint32(const std::uint8_t *bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// The units before the first zero among `units`; nullopt when none is zero.
std::optional<std::u16string> TerminatedName(const std::uint8_t *bytes, std::size_t units) {
  std::u16string name;
  for (std::size_t index = 0; index < units; ++index) {
    const auto unit = static_cast<char16_t>(bytes[2 * index] | bytes[2 * index + 1] << 8);
    if (unit == 0)
      return name;
    name.push_back(unit);
  }
  return std::nullopt;
}

bool IsMarked(const std::wstring &name, wchar_t letter) {
  return name.size() > 2 && name[0] == L'$' && (name[1] == letter || name[1] == letter + (L'a' - L'A'));
}

std::wstring LowerAsciiId(const std::wstring &name) {
  std::wstring id = name.substr(2);
  std::transform(id.begin(), id.end(), id.begin(), [](wchar_t c) {
    return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c;
  });
  return id;
}

} // namespace

std::optional<RecycleBinInfo> ParseRecycleBinInfo(const std::uint8_t *bytes, std::size_t size) {
  if (bytes == nullptr || size < kHeaderSize)
    return std::nullopt;
  RecycleBinInfo info;
  info.version = ReadUint64(bytes);
  info.size = ReadUint64(bytes + 8);
  info.deletionTime = ReadUint64(bytes + 16);
  std::optional<std::u16string> name;
  if (info.version == 1) {
    if (size < kHeaderSize + 2 * kVersion1NameUnits)
      return std::nullopt;
    name = TerminatedName(bytes + kHeaderSize, kVersion1NameUnits);
  } else if (info.version == 2) {
    if (size < kHeaderSize + 4)
      return std::nullopt;
    const std::uint32_t units = ReadUint32(bytes + kHeaderSize);
    if (units == 0 || units > kMaxNameUnits || size < kHeaderSize + 4 + 2 * std::size_t{units})
      return std::nullopt;
    name = TerminatedName(bytes + kHeaderSize + 4, units);
    // The length counts the terminator: a zero before it means a broken length.
    if (name && name->size() != units - 1)
      return std::nullopt;
  } else {
    return std::nullopt;
  }
  if (!name || name->empty())
    return std::nullopt;
  info.originalPath = std::move(*name);
  return info;
}

std::vector<RecycleBinPair> PairRecycleBinEntries(const std::vector<RecycleBinEntry> &entries) {
  std::vector<RecycleBinPair> pairs;
  std::map<std::wstring, std::size_t> pairOfId;
  for (const RecycleBinEntry &entry : entries) {
    if (!IsMarked(entry.name, L'R'))
      continue;
    const std::wstring id = LowerAsciiId(entry.name);
    if (pairOfId.count(id))
      continue;
    pairOfId.emplace(id, pairs.size());
    pairs.push_back({entry.name, entry.isFolder, L""});
  }
  for (const RecycleBinEntry &entry : entries) {
    if (entry.isFolder || !IsMarked(entry.name, L'I'))
      continue;
    const std::wstring id = LowerAsciiId(entry.name);
    const auto found = pairOfId.find(id);
    if (found == pairOfId.end()) {
      pairOfId.emplace(id, pairs.size());
      pairs.push_back({L"", false, entry.name});
    } else if (pairs[found->second].infoName.empty()) {
      pairs[found->second].infoName = entry.name;
    }
  }
  return pairs;
}

std::wstring RecycleBinDisplayName(const std::wstring &name) { return name + L" (Recycle Bin)"; }

} // namespace vanix
