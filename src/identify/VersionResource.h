#pragma once

// Reading PE headers and the version resource from a file's bytes, without the
// platform. Every offset and length read from the data is checked against the
// data: truncated, corrupt or hostile input gives "nothing found", never a read
// outside the buffer.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vanix {

using ByteSpan = std::span<const std::uint8_t>;

// "MZ", the PE signature where the offset at 0x3C points, and the PE32+
// optional-header magic 0x20B 24 bytes after the signature.
bool IsPe64ImageBytes(ByteSpan file);

// The version resource of a PE32 or PE32+ image: type 16, name 1, the first
// language entry. Nothing when the image has none or its tables are broken.
std::optional<ByteSpan> FindVersionResource(ByteSpan file);

struct VersionFixedInfo {
  std::uint32_t FileVersionMS = 0;
  std::uint32_t FileVersionLS = 0;
  std::uint32_t ProductVersionMS = 0;
  std::uint32_t ProductVersionLS = 0;
};

struct VersionStringTable {
  std::string Name;                                        // eight hexadecimal digits: language and code page
  std::vector<std::pair<std::string, std::string>> Values; // key, text (Windows-1252)
};

// The parts of a VS_VERSIONINFO tree the identification uses. The string
// tables and the translations come from the first "StringFileInfo" and the
// first "VarFileInfo\Translation", as the platform's query finds them.
struct VersionResource {
  std::optional<VersionFixedInfo> Fixed; // present when the root value has the fixed block's size
  std::vector<VersionStringTable> StringTables;
  std::vector<std::uint32_t> Translations; // low word language, high word code page
};

// Nothing when the data does not even hold a root node.
std::optional<VersionResource> ParseVersionResource(ByteSpan resource);

// "\StringFileInfo\<table>\<key>" as the platform's query answers it: the first
// table and then the first value whose names match, ignoring case.
std::optional<std::string> QueryVersionString(const VersionResource &resource, std::string_view table,
                                              std::string_view key);

// "a.b.c.d" from the fixed file version.
std::string FixedFileVersionText(const VersionFixedInfo &fixed);

} // namespace vanix
