// The PE and version-resource reader on real images built by the test build,
// and on truncated and corrupted copies of them.
#include "identify/Cp1252.h"
#include "identify/VersionResource.h"

#include "FixtureFiles.h"
#include "version.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vanix {
namespace {

using test::FixtureBytes;

struct FixtureCase {
  const char *name;
  bool pe64;
  const char *fixedVersion; // nullptr: no version resource
  const char *firstTable;
  std::vector<std::pair<const char *, const char *>> firstValues; // a few, not all
  std::vector<std::uint32_t> translations;
};

const std::vector<FixtureCase> &Cases() {
  static const std::vector<FixtureCase> cases = {
      {"vanix32",
       false,
       VANIX_VERSION_TEXT,
       "040904E4",
       {{"ProductName", "Vanix"},
        {"CompanyName", "Trelvik"},
        {"FileDescription", "Vanix - Secured file deletion made easy"},
        {"FileVersion", VANIX_VERSION_TEXT}},
       {0x04E40409}},
      {"vanix64", true, VANIX_VERSION_TEXT, "040904E4", {{"ProductName", "Vanix"}}, {0x04E40409}},
      {"noresource32", false, nullptr, "", {}, {}},
      {"noresource64", true, nullptr, "", {}, {}},
      {"toolbetareg", false, "1.0.0.0", "040904E4", {{"ProductName", "Tool\xAE Suite"}}, {0x04E40409}},
      {"tool64bit", false, "1.0.0.0", "040904E4", {{"ProductName", "Tool (64-bit)"}}, {0x04E40409}},
      {"fileversion203",
       false,
       "2.0.0.0",
       "040904E4",
       {{"FileVersion", "2.0.3"}, {"ProductVersion", ""}},
       {0x04E40409}},
      {"fileversion42", true, "1.0.0.0", "040904E4", {{"FileVersion", "4.2"}}, {0x04E40409}},
      {"secondtable", true, "3.1.0.7", "040904E4", {{"ProductName", "First Table"}}, {0x04B00407}},
      {"notranslation", true, "5.0.0.0", "040904E4", {{"InternalName", "lonely"}}, {}},
      {"unmappable",
       true,
       "1.2.3.4",
       "040904E4",
       {{"FileDescription", "Caf\xE9 ?"}, {"FileVersion", "1, 2, 3, 4"}},
       {0x04E40409}},
  };
  return cases;
}

TEST(VersionResourceTest, ReadsTheFixtureImages) {
  for (const FixtureCase &c : Cases()) {
    SCOPED_TRACE(c.name);
    const auto bytes = FixtureBytes(c.name);
    ASSERT_GT(bytes.size(), 512u);
    EXPECT_EQ(IsPe64ImageBytes(bytes), c.pe64);
    const auto resource = FindVersionResource(bytes);
    ASSERT_EQ(resource.has_value(), c.fixedVersion != nullptr);
    if (!resource)
      continue;
    const auto parsed = ParseVersionResource(*resource);
    ASSERT_TRUE(parsed);
    ASSERT_TRUE(parsed->Fixed);
    EXPECT_EQ(FixedFileVersionText(*parsed->Fixed), c.fixedVersion);
    ASSERT_FALSE(parsed->StringTables.empty());
    EXPECT_EQ(parsed->StringTables[0].Name, c.firstTable);
    for (const auto &[key, value] : c.firstValues)
      EXPECT_EQ(QueryVersionString(*parsed, c.firstTable, key), std::string(value)) << key;
    EXPECT_EQ(parsed->Translations, c.translations);
  }
}

TEST(VersionResourceTest, QueriesIgnoreCaseOfTableAndKey) {
  const auto bytes = FixtureBytes("secondtable");
  const auto parsed = ParseVersionResource(*FindVersionResource(bytes));
  ASSERT_TRUE(parsed);
  ASSERT_EQ(parsed->StringTables.size(), 2u);
  EXPECT_EQ(QueryVersionString(*parsed, "040704b0", "LegalCopyRight"), "(c) 2005 Beispiel\xA9");
  EXPECT_EQ(QueryVersionString(*parsed, "040704B0", "originalfilename"), "werkzeug.exe");
  EXPECT_EQ(QueryVersionString(*parsed, "040704B0", "ProductName"), "Werkzeug \x80");
  EXPECT_EQ(QueryVersionString(*parsed, "040704B0", "Comments"), std::nullopt);
  EXPECT_EQ(QueryVersionString(*parsed, "041104B0", "ProductName"), std::nullopt);
}

// Where to cut an image: every length for a small one; for a large one (the
// program's own executable with its pictures) every length through the headers
// and around and inside the version resource, and a sparse stride elsewhere, so
// that the test stays quadratic only where the reader has something to read.
std::vector<std::size_t> CutLengths(std::size_t size, std::size_t resourceStart, std::size_t resourceEnd) {
  constexpr std::size_t kEveryLengthUpTo = 64 * 1024;
  constexpr std::size_t kHeaders = 4096;
  constexpr std::size_t kMargin = 256;
  constexpr std::size_t kStride = 4093;
  std::vector<std::size_t> lengths;
  for (std::size_t length = 0; length < size; ++length) {
    const bool nearResource = length + kMargin >= resourceStart && length <= resourceEnd + kMargin;
    if (size <= kEveryLengthUpTo || length < kHeaders || nearResource || length % kStride == 0)
      lengths.push_back(length);
  }
  return lengths;
}

// Every prefix of every image: nothing is read past the end, and an image cut
// before the end of its version resource has none.
TEST(VersionResourceTest, TruncatedImagesGiveNothingOrTheWholeAnswer) {
  for (const FixtureCase &c : Cases()) {
    SCOPED_TRACE(c.name);
    const auto bytes = FixtureBytes(c.name);
    const auto full = FindVersionResource(bytes);
    const std::size_t resourceEnd =
        full ? static_cast<std::size_t>(full->data() - bytes.data()) + full->size() : 0;
    for (const std::size_t length :
         CutLengths(bytes.size(), resourceEnd - (full ? full->size() : 0), resourceEnd)) {
      // A copy of its own, so that the sanitizer sees any read past the cut.
      const std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
      const auto resource = FindVersionResource(cut);
      if (length < resourceEnd || !full) {
        EXPECT_FALSE(resource) << length;
      } else {
        ASSERT_TRUE(resource) << length;
        EXPECT_TRUE(std::equal(resource->begin(), resource->end(), full->begin(), full->end()));
      }
      if (length < 0x40) {
        EXPECT_FALSE(IsPe64ImageBytes(cut));
      }
      if (resource) {
        ParseVersionResource(*resource);
      }
    }
  }
}

// Each byte of the headers and of the resource replaced by a few hostile values:
// whatever the tables then say, the reader stays inside the data.
TEST(VersionResourceTest, CorruptedImagesAreReadSafely) {
  for (const char *name : {"vanix32", "secondtable"}) {
    SCOPED_TRACE(name);
    const auto bytes = FixtureBytes(name);
    const auto full = FindVersionResource(bytes);
    ASSERT_TRUE(full);
    const std::size_t resourceStart = static_cast<std::size_t>(full->data() - bytes.data());
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < 0x400 && i < bytes.size(); ++i)
      offsets.push_back(i);
    for (std::size_t i = resourceStart; i < resourceStart + full->size(); ++i)
      offsets.push_back(i);
    for (std::size_t offset : offsets) {
      for (std::uint8_t value : {0x00, 0x7F, 0x80, 0xFF}) {
        auto copy = bytes;
        copy[offset] = value;
        IsPe64ImageBytes(copy);
        if (const auto resource = FindVersionResource(copy)) {
          ASSERT_GE(resource->data(), copy.data());
          ASSERT_LE(resource->data() + resource->size(), copy.data() + copy.size());
          if (const auto parsed = ParseVersionResource(*resource))
            for (const auto &table : parsed->StringTables)
              QueryVersionString(*parsed, table.Name, "ProductName");
        }
      }
    }
  }
}

TEST(VersionResourceTest, ResourceTreesWithBrokenLengths) {
  const auto bytes = FixtureBytes("vanix64");
  const auto full = FindVersionResource(bytes);
  ASSERT_TRUE(full);
  const std::vector<std::uint8_t> resource(full->begin(), full->end());
  // Root lengths below a header, zero, odd, and far beyond the data.
  for (std::uint16_t length : {0, 1, 5, 6, 7, 0x41, 0xFFFF}) {
    auto copy = resource;
    copy[0] = static_cast<std::uint8_t>(length & 0xFF);
    copy[1] = static_cast<std::uint8_t>(length >> 8);
    const auto parsed = ParseVersionResource(copy);
    if (length < 6) {
      EXPECT_FALSE(parsed) << length;
    }
  }
  // A key without a terminator inside its node.
  std::vector<std::uint8_t> unterminated = {8, 0, 0, 0, 0, 0, 'A', 0};
  EXPECT_FALSE(ParseVersionResource(unterminated));
  EXPECT_FALSE(ParseVersionResource({}));
}

TEST(VersionResourceTest, PeMagicRule) {
  std::vector<std::uint8_t> image(0x100, 0);
  image[0] = 'M';
  image[1] = 'Z';
  image[0x3C] = 0x80;
  image[0x80] = 'P';
  image[0x81] = 'E';
  image[0x80 + 24] = 0x0B;
  image[0x80 + 25] = 0x02;
  EXPECT_TRUE(IsPe64ImageBytes(image));
  image[0x80 + 25] = 0x01;
  EXPECT_FALSE(IsPe64ImageBytes(image));
  image[0x80 + 25] = 0x02;
  image[0x3C] = 0xF0; // the magic would lie past the end
  EXPECT_FALSE(IsPe64ImageBytes(image));
  image[0x3C] = 0xFF;
  image[0x3F] = 0xFF; // an offset near 4 GiB
  EXPECT_FALSE(IsPe64ImageBytes(image));
}

TEST(Cp1252Test, ConvertsByTable) {
  EXPECT_EQ(Utf16ToCp1252(u"A\u00AE\u00A9\u2122\u20AC\u0178"), "A\xAE\xA9\x99\x80\x9F");
  EXPECT_EQ(Utf16ToCp1252(u"\u0100\u4E2D"), "??");
  EXPECT_EQ(Utf16ToCp1252(u"\U0001F600x"), "?x");
  EXPECT_EQ(Utf16ToCp1252(u"\xD800x"), "?x"); // a lone surrogate
  std::string all;
  for (int byte = 1; byte < 256; ++byte)
    all += static_cast<char>(byte);
  EXPECT_EQ(Utf16ToCp1252(Cp1252ToUtf16(all)), all);
}

} // namespace
} // namespace vanix
