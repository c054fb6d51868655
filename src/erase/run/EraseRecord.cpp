#include "erase/run/EraseRecord.h"

#include <algorithm>
#include <cstdint>

#include "erase/engine/EraseNames.h"
#include "shell/WidePath.h"

namespace vanix {
namespace {

constexpr std::u16string_view kHeader = u"\xFEFFVanix erase record\n";
constexpr std::u16string_view kPathKey = u"path=";
constexpr std::u16string_view kMovedKey = u"moved=";
constexpr std::u16string_view kCheckKey = u"check=";
constexpr std::size_t kMaxPathUnits = 32767;
constexpr std::wstring_view kFilePrefix = L"Erasing-";
constexpr std::wstring_view kFileSuffix = L".txt";

void AppendUnits(std::string &bytes, std::u16string_view units) {
  for (const char16_t unit : units) {
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
}

// UTF-16 units; where wchar_t is 32 bits wide (the native build), a code
// point beyond the first plane becomes its surrogate pair.
std::u16string ToUnits(std::wstring_view text) {
  std::u16string units;
  units.reserve(text.size());
  for (const wchar_t unit : text) {
    const auto code = static_cast<std::uint32_t>(unit);
    if (code > 0xFFFF && code <= 0x10FFFF) {
      units += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
      units += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      units += static_cast<char16_t>(code & 0xFFFF);
    }
  }
  return units;
}

std::wstring FromUnits(std::u16string_view units) { return std::wstring(units.begin(), units.end()); }

std::uint32_t Fnv1a(std::string_view bytes) {
  std::uint32_t hash = 2166136261u;
  for (const char byte : bytes) {
    hash ^= static_cast<std::uint8_t>(byte);
    hash *= 16777619u;
  }
  return hash;
}

std::u16string Hex8(std::uint32_t value) {
  std::u16string text(8, u'0');
  for (int digit = 7; digit >= 0; --digit, value >>= 4)
    text[static_cast<std::size_t>(digit)] = u"0123456789abcdef"[value & 0xF];
  return text;
}

bool IsAsciiLetter(char16_t unit) { return (unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z'); }

// One part of a path as this program lists it: not empty, not "." or "..",
// none of the characters the system refuses in a name or reads as a
// wildcard, a stream or a device separator.
bool IsPlainName(std::u16string_view name) {
  if (name.empty() || name == u"." || name == u"..")
    return false;
  return std::all_of(name.begin(), name.end(), [](char16_t unit) {
    return unit >= 0x20 && std::u16string_view(u"<>:\"/\\|?*").find(unit) == std::u16string_view::npos;
  });
}

// "server\share\" at the start of `rest`: its length, 0 when it is not one.
std::size_t ShareLength(std::u16string_view rest) {
  const std::size_t serverEnd = rest.find(u'\\');
  if (serverEnd == std::u16string_view::npos || !IsPlainName(rest.substr(0, serverEnd)))
    return 0;
  const std::size_t shareEnd = rest.find(u'\\', serverEnd + 1);
  if (shareEnd == std::u16string_view::npos ||
      !IsPlainName(rest.substr(serverEnd + 1, shareEnd - serverEnd - 1)))
    return 0;
  return shareEnd + 1;
}

// The length of the path's root ("X:\", "\\server\share\", "\\?\X:\",
// "\\?\UNC\server\share\"); 0 for anything else (relative paths, devices,
// "\\.\", "\??\", "\\?\GLOBALROOT").
std::size_t RootLength(std::u16string_view path) {
  auto isDriveRoot = [](std::u16string_view text) {
    return text.size() >= 3 && IsAsciiLetter(text[0]) && text[1] == u':' && text[2] == u'\\';
  };
  constexpr std::u16string_view kLong = u"\\\\?\\";
  if (path.substr(0, kLong.size()) == kLong) {
    const std::u16string_view rest = path.substr(kLong.size());
    if (isDriveRoot(rest))
      return kLong.size() + 3;
    constexpr std::u16string_view kUnc = u"UNC\\";
    if (rest.substr(0, kUnc.size()) != kUnc)
      return 0;
    const std::size_t share = ShareLength(rest.substr(kUnc.size()));
    return share == 0 ? 0 : kLong.size() + kUnc.size() + share;
  }
  if (path.substr(0, 2) == u"\\\\") {
    const std::size_t share = ShareLength(path.substr(2));
    return share == 0 ? 0 : 2 + share;
  }
  return isDriveRoot(path) ? 3 : 0;
}

// An absolute path of a file, as this program would have listed it.
bool IsRecordablePath(std::u16string_view path) {
  if (path.size() > kMaxPathUnits)
    return false;
  const std::size_t root = RootLength(path);
  if (root == 0 || root == path.size())
    return false;
  std::u16string_view rest = path.substr(root);
  for (;;) {
    const std::size_t end = rest.find(u'\\');
    if (!IsPlainName(rest.substr(0, end)))
      return false;
    if (end == std::u16string_view::npos)
      return true;
    rest.remove_prefix(end + 1);
  }
}

// The random name the engine gives a file: in the file's own folder, of the
// engine's length and alphabet.
bool IsRandomNameBeside(std::u16string_view moved, std::u16string_view path) {
  const std::size_t folderEnd = path.rfind(u'\\') + 1;
  if (moved.size() != folderEnd + kRandomNameLength ||
      moved.substr(0, folderEnd) != path.substr(0, folderEnd))
    return false;
  const std::u16string_view name = moved.substr(folderEnd);
  return std::all_of(name.begin(), name.end(), [](char16_t unit) {
    return unit < 0x80 && kRandomNameAlphabet.find(static_cast<char>(unit)) != std::string_view::npos;
  });
}

// Takes "<key><value>\n" off the front of `text`.
bool TakeLine(std::u16string_view &text, std::u16string_view key, std::u16string_view &value) {
  if (text.substr(0, key.size()) != key)
    return false;
  const std::size_t end = text.find(u'\n', key.size());
  if (end == std::u16string_view::npos)
    return false;
  value = text.substr(key.size(), end - key.size());
  text.remove_prefix(end + 1);
  return true;
}

} // namespace

std::string InterruptedEraseReason(std::wstring_view path, std::wstring_view where) {
  std::string reason = kInterruptedEraseReason;
  if (!where.empty() && where != path)
    reason += " (the file is now " + WideToUtf8(where) + ")";
  return reason;
}

std::string FormatEraseRecord(const EraseRecord &record) {
  std::string bytes;
  AppendUnits(bytes, kHeader);
  AppendUnits(bytes, kPathKey);
  AppendUnits(bytes, ToUnits(record.path));
  AppendUnits(bytes, u"\n");
  if (!record.movedTo.empty()) {
    AppendUnits(bytes, kMovedKey);
    AppendUnits(bytes, ToUnits(record.movedTo));
    AppendUnits(bytes, u"\n");
  }
  const std::uint32_t check = Fnv1a(bytes);
  AppendUnits(bytes, kCheckKey);
  AppendUnits(bytes, Hex8(check));
  AppendUnits(bytes, u"\n");
  return bytes;
}

ParsedEraseRecord ParseEraseRecord(std::string_view bytes) {
  ParsedEraseRecord parsed;
  if (bytes.size() > kMaxEraseRecordBytes)
    return parsed;
  // The record ends at its first zero unit; only zero bytes may follow.
  std::u16string units;
  std::size_t used = 0;
  while (used + 1 < bytes.size()) {
    const char16_t unit = static_cast<char16_t>(static_cast<std::uint8_t>(bytes[used]) |
                                                (static_cast<std::uint8_t>(bytes[used + 1]) << 8));
    if (unit == 0)
      break;
    units += unit;
    used += 2;
  }
  if (std::any_of(bytes.begin() + static_cast<std::ptrdiff_t>(used), bytes.end(),
                  [](char b) { return b != 0; }))
    return parsed;
  if (units.empty()) {
    parsed.state = EraseRecordState::Empty;
    return parsed;
  }
  std::u16string_view text = units;
  if (text.substr(0, kHeader.size()) != kHeader)
    return parsed;
  text.remove_prefix(kHeader.size());
  std::u16string_view path, moved, check;
  if (!TakeLine(text, kPathKey, path))
    return parsed;
  const bool wasMoved = text.substr(0, kMovedKey.size()) == kMovedKey;
  if (wasMoved && (!TakeLine(text, kMovedKey, moved) || moved.empty()))
    return parsed;
  const std::size_t checked = (units.size() - text.size()) * 2;
  if (!TakeLine(text, kCheckKey, check) || !text.empty() || check != Hex8(Fnv1a(bytes.substr(0, checked))))
    return parsed;
  if (!IsRecordablePath(path) || (!moved.empty() && !IsRandomNameBeside(moved, path)))
    return parsed;
  parsed.state = EraseRecordState::Valid;
  parsed.record = EraseRecord{FromUnits(path), FromUnits(moved)};
  return parsed;
}

bool IsPlainFilePath(std::wstring_view path) { return IsRecordablePath(ToUnits(path)); }

std::wstring RecordedPathRoot(std::wstring_view path) {
  const std::u16string units = ToUnits(path);
  return FromUnits(std::u16string_view(units).substr(0, RootLength(units)));
}

std::wstring EraseRecordFileName(std::string_view randomName) {
  return std::wstring(kFilePrefix) + std::wstring(randomName.begin(), randomName.end()) +
         std::wstring(kFileSuffix);
}

bool IsEraseRecordFileName(std::wstring_view name) {
  if (name.size() != kFilePrefix.size() + kRandomNameLength + kFileSuffix.size() ||
      name.substr(0, kFilePrefix.size()) != kFilePrefix ||
      name.substr(name.size() - kFileSuffix.size()) != kFileSuffix)
    return false;
  const std::wstring_view random = name.substr(kFilePrefix.size(), kRandomNameLength);
  return std::all_of(random.begin(), random.end(), [](wchar_t unit) {
    return unit < 0x80 && kRandomNameAlphabet.find(static_cast<char>(unit)) != std::string_view::npos;
  });
}

} // namespace vanix
