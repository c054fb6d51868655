// Lookups in a form's text storage by design-time wording.
#include <gtest/gtest.h>

#include "dialogs/C_TextStorage.h"

namespace vanix {
namespace {

TTextStorage Loaded(const TTextStorage::Lines &lines) {
  TTextStorage storage;
  storage.SetItems(lines);
  storage.Loaded();
  return storage;
}

TEST(TextStorage, StartsEmptyAndAnswersWithTheKey) {
  TTextStorage storage;
  EXPECT_TRUE(storage.Items().empty());
  EXPECT_TRUE(storage.Keys().empty());
  EXPECT_EQ(storage.GetText("About"), "About");
}

TEST(TextStorage, GetTextCases) {
  const TTextStorage storage =
      Loaded({"About", "Application Name :", "unused", "Version :", "About", "Twice"});
  struct Case {
    std::string key, expected;
  };
  const Case cases[] = {
      {"About", "About"},
      {"Version :", "Version :"},
      {"VERSION :", "Version :"}, // case ignored, stored wording returned
      {"application name :", "Application Name :"},
      {"Missing", "Missing"}, // not stored: the key itself
      {"unused", "unused"},   // the retired slot answers with the key
      {"UNUSED", "UNUSED"},   // ...whatever its case
      {"", ""},
      {"Version", "Version"}, // whole lines only
  };
  for (const Case &c : cases)
    EXPECT_EQ(storage.GetText(c.key), c.expected) << c.key;
}

TEST(TextStorage, RunTimeListOfTheSameLengthIsReadByPosition) {
  TTextStorage storage = Loaded({"About", "Application Name :", "Version :", "Version :"});
  storage.SetItems({"Info", "Nom :", "Version :", "Ausgabe :"});
  EXPECT_EQ(storage.GetText("About"), "Info");
  EXPECT_EQ(storage.GetText("application NAME :"), "Nom :");
  // Duplicated keys: the first position wins.
  EXPECT_EQ(storage.GetText("Version :"), "Version :");
  EXPECT_EQ(storage.Keys(), (TTextStorage::Lines{"About", "Application Name :", "Version :", "Version :"}));
}

TEST(TextStorage, ReplacementMarkedUnusedFallsBackToTheKey) {
  TTextStorage storage = Loaded({"About", "Version :"});
  storage.SetItems({"Unused", "unused"});
  EXPECT_EQ(storage.GetText("About"), "Unused"); // only the exact lower-case marker
  EXPECT_EQ(storage.GetText("Version :"), "Version :");
}

TEST(TextStorage, DesignTimeAssignmentMovesTheKeys) {
  TTextStorage storage = Loaded({"About"});
  storage.SetItems({"Info"}, /*designTime=*/true);
  EXPECT_EQ(storage.Keys(), TTextStorage::Lines{"Info"});
  EXPECT_EQ(storage.GetText("About"), "About");
  EXPECT_EQ(storage.GetText("info"), "Info");
}

TEST(TextStorage, ShorterRunTimeListAnswersWithTheKey) {
  TTextStorage storage = Loaded({"About", "Version :"});
  storage.SetItems({"Info"});
  EXPECT_EQ(storage.GetText("About"), "Info");
  EXPECT_EQ(storage.GetText("Version :"), "Version :");
}

#if defined(_WIN32)
TEST(TextStorage, LocaleComparisonFoldsAccentedLetters) {
  // "\xC9t\xE9" and "\xE9T\xC9" are "Été" and "éTÉ" in the 1252 code page.
  const TTextStorage storage = Loaded({"\xC9t\xE9"});
  EXPECT_EQ(storage.GetText("\xE9T\xC9"), "\xC9t\xE9");
}
#endif

} // namespace
} // namespace vanix
