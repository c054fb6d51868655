// The one registry key class against the Wine registry of the test prefix.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "shell/RegistryKey.h"

namespace vanix {
namespace {

constexpr wchar_t kTestKey[] = L"SOFTWARE\\VanixTests\\RegistryKey";

class RegistryKeyTest : public ::testing::Test {
protected:
  void SetUp() override {
    ::RegDeleteTreeW(HKEY_CURRENT_USER, kTestKey);
    key_ = RegistryKey::OpenOrCreate(HKEY_CURRENT_USER, kTestKey, KEY_ALL_ACCESS);
    ASSERT_TRUE(key_.valid());
  }
  void TearDown() override {
    key_ = RegistryKey();
    ::RegDeleteTreeW(HKEY_CURRENT_USER, kTestKey);
  }

  // Stores the units exactly, terminators and all.
  void SetRawText(const wchar_t *name, const std::wstring &units) {
    ASSERT_EQ(::RegSetValueExW(key_.get(), name, 0, REG_SZ, reinterpret_cast<const BYTE *>(units.data()),
                               static_cast<DWORD>(units.size() * sizeof(wchar_t))),
              ERROR_SUCCESS);
  }

  RegistryKey key_;
};

// Where a stored text ends: the settings and the identification cut at the
// first terminator, the probes only drop the terminators at the end.
TEST_F(RegistryKeyTest, TextEndsAsEachReaderAsks) {
  using namespace std::string_literals;
  struct Case {
    std::wstring stored;
    std::wstring upToFirstNul;
    std::wstring withoutTrailingNuls;
  };
  const std::vector<Case> cases = {
      {L"plain\0"s, L"plain", L"plain"},
      {L"no terminator"s, L"no terminator", L"no terminator"},
      {L"two\0\0"s, L"two", L"two"},
      {L"ab\0cd\0"s, L"ab", L"ab\0cd"s},
      {L""s, L"", L""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.upToFirstNul));
    SetRawText(L"Text", c.stored);
    const std::optional<RegistryValue> value = key_.ReadValue(L"Text");
    ASSERT_TRUE(value);
    EXPECT_TRUE(value->IsText());
    EXPECT_EQ(value->TextUpToFirstNul(), c.upToFirstNul);
    EXPECT_EQ(value->TextWithoutTrailingNuls(), c.withoutTrailingNuls);
  }
}

TEST_F(RegistryKeyTest, WrittenValuesReadBack) {
  ASSERT_TRUE(key_.WriteString(L"", L"default value"));
  ASSERT_TRUE(key_.WriteString(L"Name", L"\u00dcn\u00efcode \u2713"));
  ASSERT_TRUE(key_.WriteDword(L"Number", 4242));
  EXPECT_EQ(key_.ReadValue(L"").value().TextUpToFirstNul(), L"default value");
  EXPECT_EQ(key_.ReadValue(L"Name").value().TextUpToFirstNul(), L"\u00dcn\u00efcode \u2713");
  EXPECT_EQ(key_.ReadValue(L"Number").value().Dword(), 4242u);
  EXPECT_EQ(key_.ValueType(L"Number"), std::optional<DWORD>(REG_DWORD));
  EXPECT_FALSE(key_.ReadValue(L"Name").value().Dword());
  EXPECT_FALSE(key_.ValueType(L"Missing"));
  EXPECT_FALSE(key_.ReadValue(L"Missing"));
  EXPECT_TRUE(key_.DeleteValue(L"Number"));
  EXPECT_FALSE(key_.ValueType(L"Number"));
}

TEST_F(RegistryKeyTest, ListsNamesInEitherMode) {
  for (const wchar_t *child : {L"First", L"Second \u2713"})
    ASSERT_TRUE(RegistryKey::OpenOrCreate(key_.get(), child, KEY_READ).valid());
  ASSERT_TRUE(key_.WriteDword(L"Value", 1));
  const std::vector<std::wstring> expected = {L"First", L"Second \u2713"};
  EXPECT_EQ(key_.SubkeyNames(UnreadableSubkey::Skip), expected);
  EXPECT_EQ(key_.SubkeyNames(UnreadableSubkey::Stop), expected);
  EXPECT_EQ(key_.ValueNames(), std::vector<std::wstring>{L"Value"});
  EXPECT_TRUE(RegistryKey().SubkeyNames(UnreadableSubkey::Skip).empty());
  EXPECT_TRUE(RegistryKey().SubkeyNames(UnreadableSubkey::Stop).empty());
  EXPECT_FALSE(RegistryKey::Open(HKEY_CURRENT_USER, L"SOFTWARE\\VanixTests\\NoSuchKey", KEY_READ).valid());
}

// A name longer than the 255 characters Windows allows is one the listing
// cannot read (Wine's registry takes one more, which makes such a name here):
// skipping lists the names after it, stopping ends the listing there. The
// registry lists in order of the names, so the long one comes first.
TEST_F(RegistryKeyTest, TheModesDifferAfterAnUnreadableName) {
  const std::wstring tooLong(256, L'A');
  ASSERT_TRUE(RegistryKey::OpenOrCreate(key_.get(), tooLong, KEY_READ).valid())
      << "the test prefix's registry no longer takes a name of 256 characters";
  for (const wchar_t *child : {L"B first readable", L"C second readable"})
    ASSERT_TRUE(RegistryKey::OpenOrCreate(key_.get(), child, KEY_READ).valid());
  EXPECT_EQ(key_.SubkeyNames(UnreadableSubkey::Skip),
            (std::vector<std::wstring>{L"B first readable", L"C second readable"}));
  EXPECT_EQ(key_.SubkeyNames(UnreadableSubkey::Stop), std::vector<std::wstring>{});
}

} // namespace
} // namespace vanix
