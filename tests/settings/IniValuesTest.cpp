/*
 * Checks the text rules behind the settings file: reading and writing integers, splitting lists of
 * names separated by nulls, building the VirtualStore path and matching file extensions. These are
 * functions from input to result, so the tests need no file, registry key or fixture. The integer
 * reader and writer are tested apart and then against each other.
 */
#include "settings/IniValues.h"
#include "shell/WidePath.h"

#include <gtest/gtest.h>

#include <string>

namespace vanix {
namespace {

struct IntegerCase {
  const char *text;
  std::int32_t expected;
};

TEST(IniValues, ParseIniIntegerReadsDecimalAndHexadecimal) {
  // The accepted range runs from -2147483648 to 4294967295. Values above 2147483647 keep their 32
  // bits and come out negative, so 4294967295 gives -1.
  const IntegerCase cases[] = {
      {"0", 0},
      {"1", 1},
      {"-1", -1},
      {"+42", 42},
      {"  7", 7}, // leading blanks are skipped
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"4294967295", -1}, // the DWORD it names
      {"2147483648", INT32_MIN},
      {"0x10", 16},
      {"0XfF", 255},
      {"$FF", 255},
      {"$ffffffff", -1},
      {"0x00000000000A", 10}, // leading zeros do not count towards the width
      {"-$10", -16},
      {"-0x80000000", INT32_MIN},
  };
  for (const IntegerCase &c : cases)
    EXPECT_EQ(ParseIniInteger(c.text), c.expected) << '"' << c.text << '"';
}

// The whole text has to be a number: "12abc" gives 0 and not 12, and a trailing blank spoils "1 ".
// 4294967296 and -2147483649 lie one step outside the range.
TEST(IniValues, ParseIniIntegerReadsAnythingElseAsZero) {
  const char *const texts[] = {"",           "abc", "12abc", "1 ",          "0x",         "$",
                               "-",          "+",   "1.5",   "0x1G",        "4294967296", "-2147483649",
                               "$1FFFFFFFF", "--1", "0b101", "-0x80000001", "x10",        "\t"};
  for (const char *text : texts)
    EXPECT_EQ(ParseIniInteger(text), 0) << '"' << text << '"';
}

TEST(IniValues, FormatIniDwordWritesTheSignedValue) {
  EXPECT_EQ(FormatIniDword(0), "0");
  EXPECT_EQ(FormatIniDword(1), "1");
  EXPECT_EQ(FormatIniDword(4294967295u), "-1");
  EXPECT_EQ(FormatIniDword(2147483648u), "-2147483648");
  EXPECT_EQ(FormatIniDword(2147483647u), "2147483647");
}

// The values lie on both sides of the sign bit. 2147483648 is written as "-2147483648", read back
// as INT32_MIN, and the cast restores the same 32 bits.
TEST(IniValues, DwordTextsComeBackUnchanged) {
  const std::uint32_t values[] = {0, 1, 255, 2147483647u, 2147483648u, 4294967295u, 123456789u};
  for (std::uint32_t value : values)
    EXPECT_EQ(static_cast<std::uint32_t>(ParseIniInteger(FormatIniDword(value))), value) << value;
}

TEST(IniValues, SplitNullListStopsAtTheEmptyName) {
  const char list[] = "LogMode\0BaseUrl\0\0Ignored\0";
  EXPECT_EQ(SplitNullList(list, sizeof list), (std::vector<std::string>{"LogMode", "BaseUrl"}));
  const char empty[] = "\0\0";
  EXPECT_TRUE(SplitNullList(empty, sizeof empty).empty());
  EXPECT_TRUE(SplitNullList(empty, 0).empty());
  // A list cut without its final null keeps what it has.
  const char cut[] = {'a', '\0', 'b', 'c'};
  EXPECT_EQ(SplitNullList(cut, sizeof cut), (std::vector<std::string>{"a", "bc"}));
  const wchar_t wide[] = L"\u0414\0b\0\0";
  // The length counts characters, not bytes, hence the division.
  EXPECT_EQ(SplitNullList(wide, sizeof wide / sizeof wide[0]), (std::vector<std::wstring>{L"\u0414", L"b"}));
}

TEST(IniValues, VirtualStoreMirrorDropsTheDrive) {
  // The local folder is accepted with or without its closing backslash, and a bare "D:" leaves
  // just the store folder.
  EXPECT_EQ(VirtualStoreMirrorPath(L"C:\\Users\\\u0414\u043c\\AppData\\Local", L"C:\\Program Files\\Vanix\\"),
            L"C:\\Users\\\u0414\u043c\\AppData\\Local\\VirtualStore\\Program Files\\Vanix\\");
  EXPECT_EQ(VirtualStoreMirrorPath(L"L:\\Local\\", L"D:\\Tools\\"), L"L:\\Local\\VirtualStore\\Tools\\");
  EXPECT_EQ(VirtualStoreMirrorPath(L"L:\\Local\\", L"D:"), L"L:\\Local\\VirtualStore\\");
}

// The part after the last dot must equal the mask, ignoring case. "SPK" without a dot therefore
// does not match, and neither does "a.SPK.txt".
TEST(IniValues, ExtensionMaskIsExact) {
  struct Case {
    const wchar_t *name;
    const wchar_t *mask;
    bool matches;
  } const cases[] = {
      {L"a.SPK", L"SPK", true},      {L"a.spk", L"SPK", true},       {L"a.b.Spk", L"SPK", true},
      {L"a.SPKX", L"SPK", false},    {L"a.SP", L"SPK", false},       {L"SPK", L"SPK", false},
      {L"a.txt", L"SPK", false},     {L"anything", L"*", true},      {L"a.SPK.txt", L"SPK", false},
      {L"\u0444.spk", L"SPK", true}, {L"a.\uff33PK", L"SPK", false}, // full-width S is not S
  };
  for (const Case &c : cases)
    EXPECT_EQ(NameMatchesExtensionMask(c.name, c.mask), c.matches) << WideToUtf8(c.name);
}

} // namespace
} // namespace vanix
