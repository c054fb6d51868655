// The reader's answers held against the platform's own version functions on
// the same files: the fixture images and truncated copies of them.
#include "identify/Cp1252.h"
#include "identify/VersionResource.h"

#include "FixtureFiles.h"
#include "support/TempFolder.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>

namespace vanix {
namespace {

std::wstring Wide(const std::string &ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// What GetFileVersionInfo and VerQueryValue say about a file.
class PlatformVersionInfo {
public:
  explicit PlatformVersionInfo(const std::string &path) {
    const std::wstring wide = Wide(path);
    DWORD handle = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(wide.c_str(), &handle);
    if (size == 0)
      return;
    data_.resize(size);
    if (!::GetFileVersionInfoW(wide.c_str(), 0, size, data_.data()))
      data_.clear();
  }

  bool Found() const { return !data_.empty(); }

  std::optional<VS_FIXEDFILEINFO> Fixed() {
    void *value = nullptr;
    UINT length = 0;
    if (!::VerQueryValueW(data_.data(), L"\\", &value, &length) || length < sizeof(VS_FIXEDFILEINFO))
      return std::nullopt;
    return *static_cast<VS_FIXEDFILEINFO *>(value);
  }

  std::vector<std::uint32_t> Translations() {
    void *value = nullptr;
    UINT length = 0;
    std::vector<std::uint32_t> result;
    if (::VerQueryValueW(data_.data(), L"\\VarFileInfo\\Translation", &value, &length))
      for (UINT i = 0; i + 4 <= length; i += 4)
        result.push_back(
            *reinterpret_cast<const std::uint32_t *>(static_cast<const std::uint8_t *>(value) + i));
    return result;
  }

  std::optional<std::string> String(const std::string &table, const std::string &key) {
    void *value = nullptr;
    UINT length = 0;
    const std::wstring query = Wide("\\StringFileInfo\\" + table + "\\" + key);
    if (!::VerQueryValueW(data_.data(), query.c_str(), &value, &length))
      return std::nullopt;
    if (length == 0)
      return std::string();
    const auto *text = static_cast<const char16_t *>(value);
    return Utf16ToCp1252(std::u16string(text));
  }

private:
  std::vector<std::uint8_t> data_;
};

const char *const kFixtures[] = {"vanix32",     "vanix64",        "noresource32",  "noresource64",
                                 "toolbetareg", "fileversion203", "secondtable",   "notranslation",
                                 "unmappable",  "setup",          "fileversion42", "tool64bitpro"};
const char *const kKeys[] = {"FileDescription", "CompanyName",    "FileVersion",
                             "InternalName",    "LegalCopyRight", "OriginalFileName",
                             "ProductName",     "ProductVersion", "Comments"};

// With whole files both must find the same; with truncated ones see below.
void ExpectSameAnswers(const std::string &path, const std::vector<std::uint8_t> &bytes, bool whole = true) {
  PlatformVersionInfo platform(path);
  const auto resource = FindVersionResource(bytes);
  const auto parsed = resource ? ParseVersionResource(*resource) : std::nullopt;
  if (whole) {
    ASSERT_EQ(platform.Found(), parsed.has_value());
  }
  if (!parsed || !platform.Found())
    return;
  const auto fixed = platform.Fixed();
  ASSERT_EQ(fixed.has_value(), parsed->Fixed.has_value());
  if (fixed) {
    EXPECT_EQ(fixed->dwFileVersionMS, parsed->Fixed->FileVersionMS);
    EXPECT_EQ(fixed->dwFileVersionLS, parsed->Fixed->FileVersionLS);
    EXPECT_EQ(fixed->dwProductVersionMS, parsed->Fixed->ProductVersionMS);
    EXPECT_EQ(fixed->dwProductVersionLS, parsed->Fixed->ProductVersionLS);
  }
  EXPECT_EQ(platform.Translations(), parsed->Translations);
  std::vector<std::string> tables;
  for (const auto &table : parsed->StringTables)
    tables.push_back(table.Name);
  tables.push_back("041104b0"); // a table no image has
  for (const std::string &table : tables)
    for (const char *key : kKeys)
      EXPECT_EQ(platform.String(table, key), QueryVersionString(*parsed, table, key)) << table << "\\" << key;
}

TEST(VersionResourcePlatformTest, SameAnswersOnTheFixtureImages) {
  for (const char *name : kFixtures) {
    SCOPED_TRACE(name);
    ExpectSameAnswers(test::FixturePath(name), test::FixtureBytes(name));
  }
}

// A cut file is where the two may differ by design: the platform wants the
// whole resource section in the file, and on the other hand takes version data
// that the end of the file cuts off (the missing part reads as zeros from the
// mapped page). This reader wants exactly the version data, all of it. Where
// both find one, they must agree.
TEST(VersionResourcePlatformTest, SameAnswersOnTruncatedCopies) {
  test::TempFolder folder;
  for (const char *name : {"vanix64", "secondtable"}) {
    const auto bytes = test::FixtureBytes(name);
    const auto full = FindVersionResource(bytes);
    ASSERT_TRUE(full);
    const std::size_t resourceEnd = static_cast<std::size_t>(full->data() - bytes.data()) + full->size();
    // Cuts in the headers, in the resource and just around its end.
    std::vector<std::size_t> lengths = {
        0, 2, 0x3C, 0x40, 0x80, 0x100, 0x200, 0x400, resourceEnd - 1, resourceEnd, resourceEnd + 1};
    for (std::size_t length = resourceEnd - full->size(); length < resourceEnd; length += 16)
      lengths.push_back(length);
    for (std::size_t length : lengths) {
      SCOPED_TRACE(std::string(name) + " cut at " + std::to_string(length));
      const std::vector<std::uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(length));
      const std::string path = folder / (std::string(name) + "-" + std::to_string(length) + ".exe");
      test::WriteFileBytes(path, cut);
      ExpectSameAnswers(path, cut, false);
      if (length < resourceEnd) {
        EXPECT_FALSE(FindVersionResource(cut));
      }
    }
  }
}

} // namespace
} // namespace vanix
