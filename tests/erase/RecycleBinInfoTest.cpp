// The Recycle Bin's "$I" files read from byte blocks built here (both
// versions, cut short, garbage), and the pairing of a bin folder's entries.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "erase/recyclebin/RecycleBinInfo.h"

namespace vanix {

// The names are ASCII in every case here.
void PrintTo(const RecycleBinPair &pair, std::ostream *out) {
  *out << "{" << std::string(pair.contentName.begin(), pair.contentName.end())
       << (pair.contentIsFolder ? "/" : "") << ", " << std::string(pair.infoName.begin(), pair.infoName.end())
       << "}";
}

namespace {

using Bytes = std::vector<std::uint8_t>;

// Puts the lowest byte first, whatever the byte order of the machine: 260 with a width of 4
// becomes 04 01 00 00.
void PutUint(Bytes &bytes, std::uint64_t value, int width) {
  for (int index = 0; index < width; ++index)
    bytes.push_back(static_cast<std::uint8_t>(value >> (8 * index)));
}

// Adds no terminator: each caller supplies its own zero unit, or leaves it out to build a broken
// file.
void PutUnits(Bytes &bytes, const std::u16string &text) {
  for (char16_t unit : text)
    PutUint(bytes, unit, 2);
}

// Needs more than 32 bits and has five different low bytes, so a size cut short or read in the
// wrong byte order comes out different.
constexpr std::uint64_t kSize = 0x123456789AULL;
constexpr std::uint64_t kTime = 0x01D9F00DCAFEBABEULL;
// A name outside every ANSI code page, so that a narrowing conversion shows.
const std::u16string kPath = u"C:\\Users\\me\\r\u00e9sum\u00e9 \u65e5\u672c.txt";

// Three fields of 8 bytes: the 24 in the sizes and cuts below is the length of this header.
Bytes Header(std::uint64_t version) {
  Bytes bytes;
  PutUint(bytes, version, 8);
  PutUint(bytes, kSize, 8);
  PutUint(bytes, kTime, 8);
  return bytes;
}

// Vista's layout: the path in a fixed field of 260 units, zero-filled.
Bytes Version1(const std::u16string &path) {
  Bytes bytes = Header(1);
  PutUnits(bytes, path);
  // 260 units of 2 bytes make 520. The zeros added here are also the terminator, so 259 units is
  // the longest path that still has one.
  bytes.resize(24 + 520, 0);
  return bytes;
}

// Windows 10's layout: a 32-bit count of units (terminator included), then the units.
Bytes Version2(const std::u16string &path, std::uint32_t units) {
  // The count comes from the caller and is not worked out from the path, so that a case can state
  // a wrong one over otherwise sound bytes.
  Bytes bytes = Header(2);
  PutUint(bytes, units, 4);
  PutUnits(bytes, path);
  PutUint(bytes, 0, 2);
  return bytes;
}

Bytes Cut(Bytes bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

// Fills all 260 units and so reaches the full 544 bytes: the length is right, and only the missing
// zero unit can lead to refusal.
Bytes Version1Unterminated() {
  Bytes bytes = Header(1);
  PutUnits(bytes, std::u16string(260, u'a'));
  return bytes;
}

// Long enough for either layout, so length is no ground for refusal; the first eight bytes (11,
// 48, 85, 122 and on) give a version that is neither 1 nor 2.
Bytes Garbage() {
  Bytes bytes;
  for (int index = 0; index < 600; ++index)
    bytes.push_back(static_cast<std::uint8_t>(index * 37 + 11));
  return bytes;
}

struct InfoCase {
  const char *name;
  Bytes bytes;
  std::optional<std::u16string> path; // nullopt: refused
};

// The wrong counts fail in different ways. One unit too many reaches 2 bytes past the end, three
// too few puts a letter where the terminator belongs, and 28 + 2 * 0xFFFFFFFF wraps to 26 in
// 32-bit arithmetic, which would look like a length that fits.
std::vector<InfoCase> InfoCases() {
  const auto units = static_cast<std::uint32_t>(kPath.size() + 1);
  const Bytes v2 = Version2(kPath, units);
  return {
      {"version 1", Version1(kPath), kPath},
      {"version 1 with a 259-unit path", Version1(std::u16string(259, u'x')), std::u16string(259, u'x')},
      {"version 2", v2, kPath},
      {"version 2 with trailing bytes",
       [&] {
         Bytes bytes = v2;
         // The count says where the path ends, not the end of the file, so these six bytes must
         // not change the result.
         bytes.resize(bytes.size() + 6, 0xEE);
         return bytes;
       }(),
       kPath},
      {"empty", {}, std::nullopt},
      {"header only", Header(2), std::nullopt},
      {"version 1 cut inside the name field", Cut(Version1(kPath), 24 + 518), std::nullopt},
      {"version 1 without a terminator", Version1Unterminated(), std::nullopt},
      {"version 1 with an empty name", Version1(u""), std::nullopt},
      {"version 2 cut inside the count", Cut(v2, 26), std::nullopt},
      {"version 2 cut before the terminator", Cut(v2, v2.size() - 2), std::nullopt},
      {"version 2 count past the end", Version2(kPath, units + 1), std::nullopt},
      {"version 2 count shorter than the name", Version2(kPath, units - 3), std::nullopt},
      {"version 2 count zero", Version2(kPath, 0), std::nullopt},
      {"version 2 count huge", Version2(kPath, 0xFFFFFFFFu), std::nullopt},
      {"version 2 with an empty name", Version2(u"", 1), std::nullopt},
      {"version 3",
       [] {
         Bytes bytes = Version2(kPath, static_cast<std::uint32_t>(kPath.size() + 1));
         // Changes only the lowest byte of the version; the rest stays a sound version 2 file, so
         // the number alone must cause the refusal.
         bytes[0] = 3;
         return bytes;
       }(),
       std::nullopt},
      {"garbage", Garbage(), std::nullopt},
  };
}

TEST(RecycleBinInfoTest, ReadsBothVersionsAndRefusesBrokenFiles) {
  for (const InfoCase &test : InfoCases()) {
    SCOPED_TRACE(test.name);
    const auto info = ParseRecycleBinInfo(test.bytes.data(), test.bytes.size());
    // Ends the whole test at the first mismatch, so past this line an empty result is one the case
    // expected.
    ASSERT_EQ(info.has_value(), test.path.has_value());
    if (!info)
      continue;
    EXPECT_EQ(info->originalPath, *test.path);
    EXPECT_EQ(info->size, kSize);
    EXPECT_EQ(info->deletionTime, kTime);
    EXPECT_EQ(info->version, static_cast<std::uint64_t>(test.bytes[0]));
  }
}

TEST(RecycleBinInfoTest, NoBytesAreRefused) { EXPECT_FALSE(ParseRecycleBinInfo(nullptr, 0)); }

struct PairCase {
  const char *name;
  std::vector<RecycleBinEntry> entries;
  std::vector<RecycleBinPair> pairs;
};

TEST(RecycleBinInfoTest, PairsContentWithItsInfo) {
  const std::vector<PairCase> cases = {
      {"a file and a folder",
       {{L"$IAB12CD.txt", false}, {L"$RAB12CD.txt", false}, {L"$IXYZ987", false}, {L"$RXYZ987", true}},
       {{L"$RAB12CD.txt", false, L"$IAB12CD.txt"}, {L"$RXYZ987", true, L"$IXYZ987"}}},
      {"letter case of the id and the mark aside",
       {{L"$rab12cd.TXT", false}, {L"$IAB12CD.txt", false}},
       {{L"$rab12cd.TXT", false, L"$IAB12CD.txt"}}},
      {"content without its info", {{L"$RQQ1.doc", false}}, {{L"$RQQ1.doc", false, L""}}},
      {"info without its content", {{L"$IQQ2.doc", false}}, {{L"", false, L"$IQQ2.doc"}}},
      {"not items: desktop.ini, bare marks, other names, an info folder",
       {{L"desktop.ini", false},
        {L"$R", false},
        {L"$I", false},
        {L"R123", false},
        {L"$XABC", false},
        {L"$IFOLDER", true}},
       {}},
  };
  for (const PairCase &test : cases) {
    SCOPED_TRACE(test.name);
    // The pairs must agree in order and number too. A missing half shows as an empty name; the
    // item is still expected.
    EXPECT_EQ(PairRecycleBinEntries(test.entries), test.pairs);
  }
}

TEST(RecycleBinInfoTest, DisplayNameSaysWhereTheItemIs) {
  EXPECT_EQ(RecycleBinDisplayName(L"C:\\a\\b.txt"), L"C:\\a\\b.txt (Recycle Bin)");
}

} // namespace
} // namespace vanix
