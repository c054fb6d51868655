// The building blocks of the identification: text clean-ups, version texts,
// the XML reader and the system-folder mapping.
#include "identify/TallixLookups.h"
#include "identify/U_TallixFct.h"
#include "identify/TallixCleaners.h"
#include "identify/TallixReaders.h"

#include <gtest/gtest.h>

namespace vanix {
namespace {

struct TextCase {
  std::string input;
  std::string expected;
};

TEST(TallixBlocksTest, CleanUpCopyrightText) {
  const std::vector<TextCase> cases = {
      {"Copyright (C) 2009-2012 Example Ltd. All rights reserved.", "Example Ltd"},
      {"(c) 2005 Foo Bar", "Foo Bar"},
      {"Foo Inc., All Rights Reserved", "Foo Inc."},
      {"Trelvik", "Trelvik"},
      {"", ""},
      {"\xA9 2001 Somebody", "Somebody"},
      {"Copyright \xC2\xA9 Acme", "Acme"}, // the word, then the UTF-8 form of the sign
      {"Copyright\xC2\xA9 Acme", "Acme"},
      {"by Jane Doe", "Jane Doe"},
      {"Acme 2015", "Acme"},
      {"12/2010 Acme", "Acme"}, // the month, then the year in a round of its own
      {"Acme Corp under the GPL.", "Acme Corp"},
      {"Acme, 1999.", "Acme"}, // the year with its dot, then the comma
      {"-Acme-", "Acme"},
      {",", ""},
  };
  for (const TextCase &c : cases)
    EXPECT_EQ(CleanUpCopyrightText(c.input), c.expected) << c.input;
}

TEST(TallixBlocksTest, CleanUpProductText) {
  const std::vector<TextCase> cases = {
      {"  Tool  ", "Tool"},
      {"?Tool -", "Tool"},
      {"??Tool", "Tool"},
      {"@", ""},
      {"Tool http://example.org", "Tool"},
      {"Tool http://a.example https://b.example", "Tool"},
      {"http://example.org Tool", "http://example.org Tool"},
      {"Tool - -", "Tool"},
  };
  for (const TextCase &c : cases)
    EXPECT_EQ(CleanUpProductText(c.input), c.expected) << c.input;
}

// Each round may take only a few characters of a long hostile text: the
// clean-ups must not grow the stack with the rounds (a resource string can be
// 32K characters; these sizes keep the test quick, rounds cost O(length)).
TEST(TallixBlocksTest, CleanUpsOfLongHostileTexts) {
  std::string years;
  for (int i = 0; i < 400; ++i)
    years += "1999 ";
  EXPECT_EQ(CleanUpCopyrightText(years + "Acme"), "Acme");
  EXPECT_EQ(CleanUpProductText(std::string(3000, '?') + "Tool"), "Tool");
  std::string dashes = "Tool";
  for (int i = 0; i < 1500; ++i)
    dashes += " -";
  EXPECT_EQ(CleanUpProductText(dashes), "Tool");
}

TEST(TallixBlocksTest, VersionTexts) {
  EXPECT_EQ(LeadingVersionDigits("1, 2, 3, 4"), "1.2.3.4");
  EXPECT_EQ(LeadingVersionDigits("2.5 beta"), "2.5");
  EXPECT_EQ(LeadingVersionDigits("v2.5"), "");
  EXPECT_EQ(LeadingVersionDigits(""), "");
  EXPECT_TRUE(IsDigitsAndDots(""));
  EXPECT_TRUE(IsDigitsAndDots("1.2.3"));
  EXPECT_FALSE(IsDigitsAndDots("1.2b"));
  EXPECT_FALSE(IsDigitsAndDots("1, 2"));
  EXPECT_FALSE(IsUsableVersionText(""));
  EXPECT_FALSE(IsUsableVersionText("0.0.0.0"));
  EXPECT_FALSE(IsUsableVersionText("abc"));
  EXPECT_TRUE(IsUsableVersionText("0.0.0.1"));
  EXPECT_TRUE(IsUsableVersionText("2.5"));
}

TEST(TallixBlocksTest, VersionWords) {
  for (const char *word : {"2.5", "V2", "v2", "v1.0", "10", ".5", "1.2.3.4", "2"})
    EXPECT_TRUE(IsVersionWord(word)) << word;
  for (const char *word : {"2010", "", "x2", "V2a", "Pro", "v10a", "a.1"})
    EXPECT_FALSE(IsVersionWord(word)) << word;
}

TEST(TallixBlocksTest, FindXmlElementText) {
  const std::vector<std::string> lines = {
      "<application>",
      "  <name>First</name>",
      "  <!-- <name>App name goes here</name> -->",
      "  <filename>tool</filename>",
      "  <versionNumber>1.2.3</versionNumber>",
  };
  // The last line holding the tag wins, even when its text is empty.
  EXPECT_EQ(FindXmlElementText("name", lines), "");
  EXPECT_EQ(FindXmlElementText("filename", lines), "tool");
  EXPECT_EQ(FindXmlElementText("versionNumber", lines), "1.2.3");
  EXPECT_EQ(FindXmlElementText("copyright", lines), "");
  EXPECT_EQ(FindXmlElementText("name", {"<name> Tool </name>", "<name>Other</name>  "}), "Other");
  EXPECT_EQ(FindXmlElementText("name", {"<!-- <name>Hidden</name> -->"}), "Hidden");
  // The line is found ignoring case, but the tags are cut case-sensitively.
  EXPECT_EQ(FindXmlElementText("name", {"<NAME>Upper</NAME>"}), "<NAME>Upper</NAME>");
}

struct MapCase {
  std::string path;
  bool wow64;
  std::string systemFolder;
  std::string expected;
};

TEST(TallixBlocksTest, MapToSysnative) {
  const std::vector<MapCase> cases = {
      {"C:\\Windows\\system32\\x.exe", true, "C:\\Windows\\system32", "C:\\Windows\\sysnative\\x.exe"},
      {"C:\\Windows\\System32\\x.exe", true, "C:\\Windows\\System32", "C:\\Windows\\sysnative\\x.exe"},
      // The folder test is case-sensitive: another letter case stays as it is.
      {"c:\\Windows\\system32\\x.exe", true, "C:\\Windows\\system32", "c:\\Windows\\system32\\x.exe"},
      {"C:\\Windows\\system32\\x.exe", false, "C:\\Windows\\system32", "C:\\Windows\\system32\\x.exe"},
      {"C:\\Windows\\system32\\x.exe", true, "", "C:\\Windows\\system32\\x.exe"},
      {"C:\\Tools\\system32\\x.exe", true, "C:\\Windows\\system32", "C:\\Tools\\system32\\x.exe"},
      // Only the first occurrence.
      {"C:\\Windows\\system32\\system32\\x.exe", true, "C:\\Windows\\system32",
       "C:\\Windows\\sysnative\\system32\\x.exe"},
      // Mapping twice changes nothing more.
      {"C:\\Windows\\sysnative\\x.exe", true, "C:\\Windows\\system32", "C:\\Windows\\sysnative\\x.exe"},
  };
  for (const MapCase &c : cases)
    EXPECT_EQ(MapToSysnative(c.path, c.wow64, c.systemFolder), c.expected) << c.path << " " << c.wow64;
}

TEST(TallixBlocksTest, DisplayNameTexts) {
  EXPECT_EQ(TrailingNumber("Pack 5.2"), "5.2");
  EXPECT_EQ(TrailingNumber("Tool 1.2 (x64)"), "64");
  EXPECT_EQ(TrailingNumber("Tool"), "");
  EXPECT_EQ(TrailingNumber("7"), "7");
  EXPECT_EQ(CleanDisplayVersion("V2.1 "), "2.1");
  EXPECT_EQ(CleanDisplayVersion(" V2.1"), "V2.1"); // the letter is removed before the trim
  EXPECT_EQ(CleanDisplayVersion("v 3"), "3");
  EXPECT_EQ(CleanDisplayVersion("2.10"), "2.10");
}

} // namespace
} // namespace vanix
