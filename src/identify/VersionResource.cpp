/*
 * Finds the version resource in the raw bytes of a PE file and parses it into fixed numbers,
 * string tables and translations. FindVersionResource goes from the headers through the section
 * table to the resource directory and returns a part of the file's bytes, which must outlive that
 * result. ParseVersionResource then walks the tree of nodes in those bytes, and the two functions
 * at the end read its result. Offsets are carried in 64 bits and checked against the data, so a
 * cut-off file gives an empty or partial result.
 */
#include "identify/VersionResource.h"

#include "identify/Cp1252.h"
#include "util/OrmandText.h"

#include <algorithm>
#include <cstdio>

namespace vanix {

namespace {

// Little-endian reads that refuse to leave the data.
bool Read16(ByteSpan data, std::uint64_t offset, std::uint16_t &value) {
  // The offset is tested first because the unsigned subtraction would wrap for an offset past the
  // end; adding 2 to the offset instead could overflow.
  if (offset > data.size() || data.size() - offset < 2)
    return false;
  value = static_cast<std::uint16_t>(data[offset] | (data[offset + 1] << 8));
  return true;
}

bool Read32(ByteSpan data, std::uint64_t offset, std::uint32_t &value) {
  if (offset > data.size() || data.size() - offset < 4)
    return false;
  value = static_cast<std::uint32_t>(data[offset]) | (static_cast<std::uint32_t>(data[offset + 1]) << 8) |
          (static_cast<std::uint32_t>(data[offset + 2]) << 16) |
          (static_cast<std::uint32_t>(data[offset + 3]) << 24);
  return true;
}

// Rounds up to a multiple of 4: 30 gives 32, and 32 stays 32.
constexpr std::uint64_t Align4(std::uint64_t offset) { return (offset + 3) & ~std::uint64_t{3}; }

// ---- PE image ---------------------------------------------------------------

constexpr std::uint16_t kResourceTypeVersion = 16;
constexpr std::uint16_t kVersionResourceName = 1;
constexpr std::uint32_t kSubdirectoryFlag = 0x80000000u;
constexpr int kResourceDirectoryIndex = 2;

struct Section {
  std::uint32_t VirtualAddress;
  std::uint32_t VirtualSize;
  std::uint32_t RawSize;
  std::uint32_t RawOffset;
};

struct PeLayout {
  std::vector<Section> Sections;
  std::uint32_t ResourceRva = 0;
  std::uint32_t ResourceSize = 0;
};

// Gives no layout at all when a header is cut off or inconsistent, so callers never see a partly
// filled section list.
std::optional<PeLayout> ReadPeLayout(ByteSpan file) {
  std::uint16_t mz = 0;
  std::uint32_t peOffset = 0, signature = 0;
  if (!Read16(file, 0, mz) || mz != 0x5A4D || !Read32(file, 0x3C, peOffset) ||
      !Read32(file, peOffset, signature) || signature != 0x00004550)
    return std::nullopt;
  const std::uint64_t coff = std::uint64_t{peOffset} + 4;
  std::uint16_t sectionCount = 0, optionalSize = 0, magic = 0;
  if (!Read16(file, coff + 2, sectionCount) || !Read16(file, coff + 16, optionalSize))
    return std::nullopt;
  const std::uint64_t optional = coff + 20;
  if (!Read16(file, optional, magic))
    return std::nullopt;
  std::uint64_t directoryCountOffset = 0;
  // PE32 and PE32+ keep the directory count at different offsets, because some fields before it
  // are wider in PE32+.
  if (magic == 0x10B)
    directoryCountOffset = 92;
  else if (magic == 0x20B)
    directoryCountOffset = 108;
  else
    return std::nullopt;
  std::uint32_t directoryCount = 0;
  if (!Read32(file, optional + directoryCountOffset, directoryCount) ||
      directoryCount <= kResourceDirectoryIndex)
    return std::nullopt;
  // Skips the 4-byte count and two 8-byte entries: 92 + 4 + 16 puts the resource entry at 112 in
  // PE32, and 128 in PE32+.
  const std::uint64_t resourceEntry = optional + directoryCountOffset + 4 + 8 * kResourceDirectoryIndex;
  // The directory entry must lie inside the declared optional header.
  if (resourceEntry + 8 > optional + optionalSize)
    return std::nullopt;
  PeLayout layout;
  if (!Read32(file, resourceEntry, layout.ResourceRva) ||
      !Read32(file, resourceEntry + 4, layout.ResourceSize))
    return std::nullopt;
  // The sections start where the declared optional header size says, whatever the magic suggests.
  const std::uint64_t sectionTable = optional + optionalSize;
  for (std::uint16_t i = 0; i < sectionCount; ++i) {
    const std::uint64_t entry = sectionTable + 40ull * i;
    Section section{};
    if (!Read32(file, entry + 8, section.VirtualSize) || !Read32(file, entry + 12, section.VirtualAddress) ||
        !Read32(file, entry + 16, section.RawSize) || !Read32(file, entry + 20, section.RawOffset))
      return std::nullopt;
    layout.Sections.push_back(section);
  }
  return layout;
}

// The file bytes that back an RVA range, when a section holds all of them;
// with partial, as many of them as the section and the file hold.
std::optional<ByteSpan> BytesAtRva(ByteSpan file, const PeLayout &layout, std::uint32_t rva,
                                   std::uint32_t size, bool partial = false) {
  for (const Section &section : layout.Sections) {
    // The first test keeps the subtraction from wrapping. Matching uses RawSize because only that
    // part of a section has bytes in the file.
    if (rva < section.VirtualAddress || rva - section.VirtualAddress >= section.RawSize)
      continue;
    const std::uint64_t delta = rva - section.VirtualAddress;
    // With a section at RVA 0x3000 and raw offset 0x1200, RVA 0x3010 lies at file offset 0x1210.
    const std::uint64_t start = std::uint64_t{section.RawOffset} + delta;
    if (start >= file.size())
      return std::nullopt;
    const std::uint64_t available = std::min<std::uint64_t>(section.RawSize - delta, file.size() - start);
    // The first matching section decides; a range that runs past its end is refused, not continued
    // in another section.
    if (available < size && !partial)
      return std::nullopt;
    return file.subspan(static_cast<std::size_t>(start),
                        static_cast<std::size_t>(std::min<std::uint64_t>(available, size)));
  }
  return std::nullopt;
}

// The OffsetToData field of a directory's entry: with an id, the first entry
// with that id; without, the first entry of all.
std::optional<std::uint32_t> FindDirectoryEntry(ByteSpan resources, std::uint32_t directory,
                                                std::optional<std::uint16_t> id) {
  std::uint16_t namedCount = 0, idCount = 0;
  if (!Read16(resources, std::uint64_t{directory} + 12, namedCount) ||
      !Read16(resources, std::uint64_t{directory} + 14, idCount))
    return std::nullopt;
  // Entries named by text and entries with an id share one array behind the 16-byte header, so
  // both counts make up its length.
  const std::uint32_t total = std::uint32_t{namedCount} + idCount;
  for (std::uint32_t i = 0; i < total; ++i) {
    const std::uint64_t entry = std::uint64_t{directory} + 16 + 8ull * i;
    std::uint32_t name = 0, offset = 0;
    if (!Read32(resources, entry, name) || !Read32(resources, entry + 4, offset))
      return std::nullopt;
    // The high bit marks an entry named by text, whose remaining bits are an offset and must not
    // be taken for an id.
    if (!id || ((name & kSubdirectoryFlag) == 0 && name == *id))
      return offset;
  }
  return std::nullopt;
}

// ---- VS_VERSIONINFO tree ----------------------------------------------------

struct Node {
  // All positions count from the start of the resource data, not from the node, and each end is
  // exclusive.
  std::uint64_t Start = 0;
  std::uint64_t End = 0; // clamped to the parent's end
  std::uint16_t ValueLength = 0;
  std::uint16_t Type = 0;
  std::string Key;
  std::uint64_t ValueStart = 0;
  std::uint64_t ValueEnd = 0; // clamped to End
  std::uint64_t ChildrenStart = 0;
};

// Reads one node: three 16-bit words (length, value length, type), a zero-terminated UTF-16 key,
// then value and children, each aligned to 4 bytes. A length under 6 could not even cover the
// three words and is refused.
std::optional<Node> ReadNode(ByteSpan data, std::uint64_t start, std::uint64_t limit) {
  Node node;
  node.Start = start;
  std::uint16_t length = 0;
  if (start + 6 > limit || !Read16(data, start, length) || length < 6 ||
      !Read16(data, start + 2, node.ValueLength) || !Read16(data, start + 4, node.Type))
    return std::nullopt;
  node.End = std::min<std::uint64_t>(start + length, limit);
  std::u16string key;
  std::uint64_t at = start + 6;
  for (;;) {
    std::uint16_t unit = 0;
    if (at + 2 > node.End || !Read16(data, at, unit))
      return std::nullopt; // a key must end inside its node
    at += 2;
    if (unit == 0)
      break;
    key += static_cast<char16_t>(unit);
  }
  node.Key = Utf16ToCp1252(key);
  // For a node at 0 with the key "Translation", the 11 characters and terminator end at 6 + 24 =
  // 30, so the value starts at 32.
  node.ValueStart = std::min(Align4(at), node.End);
  // Type 1 is text, whose length counts 16-bit units; otherwise it counts bytes. A value length of
  // 10 thus covers 20 bytes as text.
  const std::uint64_t valueBytes = node.Type == 1 ? 2ull * node.ValueLength : node.ValueLength;
  node.ValueEnd = std::min(node.ValueStart + valueBytes, node.End);
  node.ChildrenStart = std::min(Align4(node.ValueStart + valueBytes), node.End);
  return node;
}

// Stops at the first unreadable child and keeps those before it, so damage late in a block does
// not lose the earlier entries.
std::vector<Node> Children(ByteSpan data, const Node &parent) {
  std::vector<Node> children;
  std::uint64_t at = parent.ChildrenStart;
  while (at < parent.End) {
    auto child = ReadNode(data, at, parent.End);
    if (!child)
      break;
    // Siblings start on 4-byte boundaries, while a node's length may leave out the padding behind
    // it.
    const std::uint64_t next = Align4(child->End);
    children.push_back(std::move(*child));
    if (next <= at)
      break;
    at = next;
  }
  return children;
}

// A string value as callers of the platform's query see it: the text up to its
// terminator, inside the node; empty when the node declares no value.
std::string StringValue(ByteSpan data, const Node &node) {
  if (node.ValueLength == 0)
    return {};
  std::u16string text;
  // Runs to the node's end, not to ValueEnd, so a declared length that is too short does not cut
  // the text.
  for (std::uint64_t at = node.ValueStart; at + 2 <= node.End; at += 2) {
    std::uint16_t unit = 0;
    if (!Read16(data, at, unit) || unit == 0)
      break;
    text += static_cast<char16_t>(unit);
  }
  return Utf16ToCp1252(text);
}

// The result points into the given vector, which must stay alive and unchanged while it is used.
const Node *FirstChildNamed(const std::vector<Node> &nodes, std::string_view key) {
  for (const Node &node : nodes)
    if (SameText(node.Key, key))
      return &node;
  return nullptr;
}

} // namespace

bool IsPe64ImageBytes(ByteSpan file) {
  std::uint16_t mz = 0, magic = 0;
  std::uint32_t peOffset = 0, signature = 0;
  // The magic follows the 4-byte signature and the 20-byte COFF header, hence 24. Sections are not
  // read, so the leading bytes up to the magic are enough.
  return Read16(file, 0, mz) && mz == 0x5A4D && Read32(file, 0x3C, peOffset) &&
         Read32(file, peOffset, signature) && signature == 0x00004550 &&
         Read16(file, std::uint64_t{peOffset} + 24, magic) && magic == 0x20B;
}

std::optional<ByteSpan> FindVersionResource(ByteSpan file) {
  const auto layout = ReadPeLayout(file);
  if (!layout || layout->ResourceRva == 0 || layout->ResourceSize == 0)
    return std::nullopt;
  // Partial is allowed here because the declared size may exceed what is stored; later reads are
  // checked against the bytes obtained.
  const auto resources = BytesAtRva(file, *layout, layout->ResourceRva, layout->ResourceSize, true);
  if (!resources)
    return std::nullopt;
  // Three levels: type, name, language; the first two must be subdirectories,
  // the last points at a data entry.
  std::uint32_t directory = 0;
  // The language level has no id, so the first language listed is taken.
  const std::optional<std::uint16_t> levels[] = {kResourceTypeVersion, kVersionResourceName, std::nullopt};
  for (int level = 0; level < 3; ++level) {
    const auto offset = FindDirectoryEntry(*resources, directory, levels[level]);
    if (!offset)
      return std::nullopt;
    const bool subdirectory = (*offset & kSubdirectoryFlag) != 0;
    if (subdirectory != (level < 2))
      return std::nullopt;
    // The flag is stripped to leave an offset from the start of the resources: 0x80000018 leads to
    // the subdirectory at 0x18.
    directory = *offset & ~kSubdirectoryFlag;
  }
  std::uint32_t dataRva = 0, dataSize = 0;
  if (!Read32(*resources, directory, dataRva) ||
      !Read32(*resources, std::uint64_t{directory} + 4, dataSize) || dataSize == 0)
    return std::nullopt;
  // A data entry holds an RVA, not an offset into the resources, so it is resolved through the
  // sections again. This time all bytes must be present.
  return BytesAtRva(file, *layout, dataRva, dataSize);
}

std::optional<VersionResource> ParseVersionResource(ByteSpan resource) {
  const auto root = ReadNode(resource, 0, resource.size());
  if (!root)
    return std::nullopt;
  VersionResource result;
  // 52 bytes is the size of VS_FIXEDFILEINFO. ValueEnd never passes the data's end, so the reads
  // below cannot fail; with a shorter value, Fixed is left unset.
  if (root->ValueEnd - root->ValueStart >= 52) {
    VersionFixedInfo fixed;
    Read32(resource, root->ValueStart + 8, fixed.FileVersionMS);
    Read32(resource, root->ValueStart + 12, fixed.FileVersionLS);
    Read32(resource, root->ValueStart + 16, fixed.ProductVersionMS);
    Read32(resource, root->ValueStart + 20, fixed.ProductVersionLS);
    result.Fixed = fixed;
  }
  // Held in a local because FirstChildNamed returns pointers into it.
  const auto blocks = Children(resource, *root);
  if (const Node *stringInfo = FirstChildNamed(blocks, "StringFileInfo")) {
    for (const Node &table : Children(resource, *stringInfo)) {
      VersionStringTable strings;
      strings.Name = table.Key;
      for (const Node &value : Children(resource, table))
        strings.Values.emplace_back(value.Key, StringValue(resource, value));
      result.StringTables.push_back(std::move(strings));
    }
  }
  if (const Node *varInfo = FirstChildNamed(blocks, "VarFileInfo")) {
    const auto vars = Children(resource, *varInfo);
    if (const Node *translation = FirstChildNamed(vars, "Translation")) {
      // The value is an array of 32-bit entries, and a remainder under 4 bytes is ignored. Bytes
      // 09 04 E4 04 give 0x04E40409: language 0x0409 in the low half, code page 1252 in the high
      // half.
      for (std::uint64_t at = translation->ValueStart; at + 4 <= translation->ValueEnd; at += 4) {
        std::uint32_t entry = 0;
        if (Read32(resource, at, entry))
          result.Translations.push_back(entry);
      }
    }
  }
  return result;
}

std::optional<std::string> QueryVersionString(const VersionResource &resource, std::string_view table,
                                              std::string_view key) {
  for (const VersionStringTable &strings : resource.StringTables) {
    if (!SameText(strings.Name, table))
      continue;
    for (const auto &[name, text] : strings.Values)
      if (SameText(name, key))
        return text;
    // The first table with this name decides; a later one of the same name is not searched.
    return std::nullopt;
  }
  return std::nullopt;
}

std::string FixedFileVersionText(const VersionFixedInfo &fixed) {
  char text[64];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", fixed.FileVersionMS >> 16, fixed.FileVersionMS & 0xFFFF,
                fixed.FileVersionLS >> 16, fixed.FileVersionLS & 0xFFFF);
  return text;
}

} // namespace vanix
