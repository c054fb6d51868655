/*
 * Pins down the byte-string helpers with tables of inputs and expected results, mostly walked by a
 * loop of EXPECTs so that one failing row does not hide the rest. The comparing helpers with Text
 * in their names fold the case of ASCII letters only, and prefix and suffix removal follows the
 * same rule, while StartsString, TextAfter and TextBefore are case-sensitive. Accented letters are
 * written as single bytes such as \xE9 and compare exactly. The tests share no state and can run
 * in any order.
 */
#include "util/OrmandText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vanix {
namespace {

// The roles of the two strings depend on the helper: ContainsText takes the needle first and the
// text second, while StartsText and EndsText take the text first and the prefix or suffix second.
struct PairCase {
  std::string a;
  std::string b;
  bool expected;
};

// A \x escape swallows every hexadecimal digit that follows it. The accented rows work because 't'
// is not one; a letter from a to f in its place would change the byte.
TEST(OrmandText, ContainsText) {
  const PairCase cases[] = {
      {"", "anything", false}, // empty needle never matches
      {"", "", false},
      {"MOZ", "Mozilla Firefox", true}, // ASCII case folded
      {"fox", "Mozilla Firefox", true},
      {"foxes", "Mozilla Firefox", false},
      {"\xC9t\xE9", "\xE9t\xE9", false}, // accented letters are not folded
      {"\xE9t\xE9", "l'\xE9t\xE9", true},
      {"a[b", "xA[By", true}, // '[' and '{' differ by the case bit but are no letters
      {"a{b", "xA[By", false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(ContainsText(c.a, c.b), c.expected) << '"' << c.a << "\" in \"" << c.b << '"';
}

// An empty prefix or suffix matches any text, even an empty one, unlike the empty needle of
// ContainsText.
TEST(OrmandText, StartsAndEndsText) {
  const PairCase starts[] = {
      {"Trelvik Vanix 4.1", "trelvik vanix", true},
      {"Trelvik", "Trelvik Vanix", false}, // prefix longer than the text
      {"abc", "", true},
      {"", "", true},
      {"\xC9t\xE9 2024", "\xE9t\xE9", false}, // upper-case accented letter
      {"@bc", "`bc", false},                  // 0x40 and 0x60 are no letters
  };
  for (const auto &c : starts)
    EXPECT_EQ(StartsText(c.a, c.b), c.expected) << '"' << c.a << "\" starts \"" << c.b << '"';

  const PairCase ends[] = {
      {"setup.EXE", ".exe", true}, {"exe", "setup.exe", false}, {"abc", "", true},
      {"abc", "bc", true},         {"abc", "ab", false},
  };
  for (const auto &c : ends)
    EXPECT_EQ(EndsText(c.a, c.b), c.expected) << '"' << c.a << "\" ends \"" << c.b << '"';

  EXPECT_TRUE(StartsString("Vanix", "Van"));
  EXPECT_FALSE(StartsString("Vanix", "van"));
  EXPECT_TRUE(StartsString("Vanix", ""));
  EXPECT_TRUE(SameText("NOTEPAD.exe", "notepad.EXE"));
  EXPECT_FALSE(SameText("notepad.exe", "notepad.ex"));
}

struct TextCase {
  std::string text;
  std::string arg;
  std::string expected;
};

// The text comes back unchanged unless the argument matches at the right end: "x" closes "Vanix"
// but is no prefix of it. What is removed may differ in case from the argument.
TEST(OrmandText, RemovePrefixAndSuffixText) {
  const TextCase prefix[] = {
      {"Trelvik Vanix", "TRELVIK ", "Vanix"},
      {"Trelvik", "Trelvik Vanix", "Trelvik"},
      {"Vanix", "x", "Vanix"},
      {"Vanix", "", "Vanix"},
  };
  for (const auto &c : prefix)
    EXPECT_EQ(RemovePrefixText(c.text, c.arg), c.expected);
  const TextCase suffix[] = {
      {"Firefox (x64 en-US)", " (X64 EN-US)", "Firefox"},
      {"x64", "Firefox x64", "x64"},
      {"Vanix", "a", "Vanix"},
      {"Vanix", "", "Vanix"},
  };
  for (const auto &c : suffix)
    EXPECT_EQ(RemoveSuffixText(c.text, c.arg), c.expected);
}

TEST(OrmandText, StripTrailingUrls) {
  const std::pair<std::string, std::string> cases[] = {
      {"Trelvik http://www.trelvik.example", "Trelvik"},
      {"Trelvik HTTPS://www.trelvik.example", "Trelvik"},
      {"Trelvik HtTp://a  hTTpS://b", "Trelvik"},               // both schemes, spaces between
      {"Trelvik https://a http://b", "Trelvik"},                // either order
      {"Trelvik Ltd.\t http://a", "Trelvik Ltd."},              // blanks and tabs before it go too
      {"see http://a for details", "see http://a for details"}, // not trailing
      {"http://only.example", "http://only.example"},           // a single word stays
      {"Trelvik ftp://a", "Trelvik ftp://a"},
      {"Trelvik http:/a", "Trelvik http:/a"},
      {"Trelvik ", "Trelvik "}, // last word empty: nothing to strip, nothing trimmed
      {"", ""},
  };
  for (const auto &[text, expected] : cases)
    EXPECT_EQ(StripTrailingUrls(text), expected) << '"' << text << '"';
}

// A long name that is almost all addresses (the fuzzer's 32 KiB case had
// 4,000 of them): all go, whatever the mix of schemes and blanks.
TEST(OrmandText, StripTrailingUrlsOfManyWords) {
  std::string text = "Trelvik Tools";
  std::string words;
  // Three forms take turns, one of them a bare scheme with nothing behind it, for about 260,000
  // characters in all. A strip that recursed once per address would go 20,000 calls deep.
  for (int word = 0; word < 20000; ++word)
    words += word % 3 == 0 ? " http://a" : word % 3 == 1 ? "\t HTTPS://b.example/x" : "  hTtP://";
  EXPECT_EQ(StripTrailingUrls(text + words), text);
  // One ordinary word at the end keeps every address in front of it, blanks and tabs included.
  EXPECT_EQ(StripTrailingUrls(text + words + " tail"), text + words + " tail");
}

// The count is clamped to the length of the text: negative gives nothing, too large gives all of
// it. INT32_MAX would overflow if a position were added to it in 32 bits.
TEST(OrmandText, LeftAndRightChars) {
  const struct {
    int n;
    std::string left;
    std::string right;
  } cases[] = {
      {-1, "", ""},        {0, "", ""},         {2, "ab", "cd"},
      {4, "abcd", "abcd"}, {5, "abcd", "abcd"}, {INT32_MAX, "abcd", "abcd"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(LeftChars("abcd", c.n), c.left) << c.n;
    EXPECT_EQ(RightChars("abcd", c.n), c.right) << c.n;
  }
}

// The last pair would overflow in a comparison done by subtraction.
TEST(OrmandText, MaxOfTwo) {
  EXPECT_EQ(MaxOfTwo(1, 2), 2);
  EXPECT_EQ(MaxOfTwo(-1, -2), -1);
  EXPECT_EQ(MaxOfTwo(INT32_MIN, INT32_MAX), INT32_MAX);
}

// Each character of `delimiters` separates by itself, and neighbouring ones enclose an empty
// token, so "a,,b" has 2 delimiters and 3 tokens. Only an empty text has none.
TEST(OrmandText, CountAndGetTokens) {
  const struct {
    std::string text;
    std::string delimiters;
    int count;
    std::vector<std::string> tokens; // indexes 0 .. count-1
  } cases[] = {
      {"", ",", 0, {}},        {"a,,b", ",", 3, {"a", "", "b"}},    {"a", ",", 1, {"a"}},
      {",", ",", 2, {"", ""}}, {"a,b;c", ",;", 3, {"a", "b", "c"}}, {"1.2.3.4", ".", 4, {"1", "2", "3", "4"}},
      {"a b", "", 1, {"a b"}},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(CountTokens(c.text, c.delimiters), c.count) << '"' << c.text << '"';
    for (int i = 0; i < c.count; ++i)
      EXPECT_EQ(GetToken(c.text, i, c.delimiters), c.tokens[i]) << '"' << c.text << "\" #" << i;
    // An index out of range gives the same "" as an empty token; only CountTokens tells the two
    // apart.
    EXPECT_EQ(GetToken(c.text, c.count, c.delimiters), "") << "past the end of \"" << c.text << '"';
    EXPECT_EQ(GetToken(c.text, -1, c.delimiters), "");
  }
}

// The split is at the first separator. When it is missing or empty, both helpers return the whole
// text, so an empty result means that the separator was found at that end.
TEST(OrmandText, TextAfterAndBefore) {
  const struct {
    std::string text;
    std::string separator;
    std::string after;
    std::string before;
  } cases[] = {
      {"key=value=x", "=", "value=x", "key"},
      {"key=value", "", "key=value", "key=value"},
      {"key=value", ":", "key=value", "key=value"},
      {"Version: 1.2", ": ", "1.2", "Version"},
      {"aXb", "x", "aXb", "aXb"}, // case-sensitive
      {"=x", "=", "x", ""},
      {"x=", "=", "", "x"},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(TextAfter(c.text, c.separator), c.after) << c.text;
    EXPECT_EQ(TextBefore(c.text, c.separator), c.before) << c.text;
  }
}

// Letters, digits, '-', '.' and '_' stay; every other byte becomes %XX in upper case, the tilde
// included, and a space is %20, not '+'. The NUL row passes its length, since a plain literal
// would end at the first byte.
TEST(OrmandText, UrlEncode) {
  const std::pair<std::string, std::string> cases[] = {
      {"a b~c", "a%20b%7Ec"},
      {"AZaz09-._", "AZaz09-._"},
      {"/+?&=%", "%2F%2B%3F%26%3D%25"},
      {"\x7F\x80\xE9\xFF", "%7F%80%E9%FF"},
      {std::string("\0\n", 2), "%00%0A"},
      {"", ""},
  };
  for (const auto &[text, expected] : cases)
    EXPECT_EQ(UrlEncode(text), expected);
}

// The cut is at the last dot of the file name, even when that is its first character: ".config" is
// all extension and leaves nothing.
TEST(OrmandText, FileNameWithoutExtension) {
  const std::pair<std::string, std::string> cases[] = {
      {"C:\\x\\archive.tar.gz", "archive.tar"},
      {"C:\\x\\README", "README"},
      {"C:\\x\\.config", ""},
      {"C:\\x\\.config.bak", ".config"},
      {"C:\\x.d\\README", "README"}, // a dot in the folder is not the extension
      {"C:setup.exe", "setup"},      // drive-relative
      {"setup.exe", "setup"},
      {"C:\\x\\", ""},
      {"name.", "name"},
      {"", ""},
  };
  for (const auto &[path, expected] : cases)
    EXPECT_EQ(FileNameWithoutExtension(path), expected) << path;
}

// Hexadecimal input may fill all 32 bits and wraps to negative, so $FFFFFFFF is -1, while the
// decimal 2147483648 is out of range. Leading spaces are skipped, but a leading tab or anything
// after the number is refused.
TEST(OrmandText, TextToIntDef) {
  const std::pair<std::string, std::int32_t> cases[] = {
      {"0", 0},
      {"42", 42},
      {"  42", 42},
      {"+42", 42},
      {"-42", -42},
      {"$1F", 31},
      {"0x1f", 31},
      {"0X1F", 31},
      {"-$10", -16},
      {"$FFFFFFFF", -1},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"007", 7},
  };
  // No row expects 99, so a fallback cannot pass for a parsed value.
  for (const auto &[text, expected] : cases)
    EXPECT_EQ(TextToIntDef(text, 99), expected) << '"' << text << '"';
  // Everything that is not a whole number gives the fallback.
  const std::string bad[] = {"",     " ",          "-",           "+",          "$",   "0x",
                             "42 ",  "4 2",        "\t42",        "42\r\n",     "4.5", "abc",
                             "0x1G", "2147483648", "-2147483649", "$100000000", "1e3"};
  for (const auto &text : bad)
    EXPECT_EQ(TextToIntDef(text, 99), 99) << '"' << text << '"';
}

} // namespace
} // namespace vanix
