/*
 * Checks the two texts that carry work across a sign-in: the list of files still to erase, and the
 * results that say what became of each. Both are a header line followed by one line per file, and
 * both are written by a Format function and read by a Parse function that gives no value at all
 * when one line is wrong. The tests pair the two for a round trip, then feed the parsers texts
 * with a single flaw. The command line that names a list by its hash is checked last.
 */
#include "erase/run/SignInList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vanix {
namespace {

using Paths = std::vector<std::wstring>;

TEST(SignInList, AListReadsBackExactly) {
  // One character beyond the first plane: a pair of units on Windows.
  const std::wstring emoji =
      sizeof(wchar_t) == 2 ? std::wstring(L"\xD83D\xDE00") : std::wstring(1, wchar_t(0x1F600));
  // Besides plain drive paths the list must carry Cyrillic letters, a share path and a name ending
  // in a dot without changing them.
  const Paths paths = {L"C:\\Users\\a\\report.docx", L"D:\\\x0416\x0443\x0440\x043d\x0430\x043b.txt",
                       L"\\\\server\\share\\held.log", L"C:\\a\\name ending in a dot.",
                       L"C:\\a\\" + emoji + L" emoji.txt"};
  const auto back = ParseSignInList(FormatSignInList(paths));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(*back, paths);
  // A list of no files is still a list, header and all, and reads back as an empty vector; a text
  // without the header is refused.
  EXPECT_EQ(ParseSignInList(FormatSignInList({})), Paths{});
}

// A list is read only as Vanix writes it: anything else is refused whole, so
// that nothing another program slipped in is ever erased.
TEST(SignInList, AnythingButAListOfPlainFilesIsRefusedWhole) {
  // This must match the header the parser expects to the letter. Were it to differ, every case
  // below would be refused for its header, and its own flaw would go untested.
  const std::string header = "Vanix sign-in list 1\n";
  const struct {
    const char *what;
    std::string text;
  } cases[] = {
      {"empty", ""},
      {"another header", "Vanix sign-in list 2\nC:\\a.txt\n"},
      {"no last line break", header + "C:\\a.txt"},
      {"carriage return", header + "C:\\a.txt\r\n"},
      {"relative", header + "a.txt\n"},
      {"drive-relative", header + "C:a.txt\n"},
      {"a root", header + "C:\\\n"},
      {"a folder form", header + "C:\\a\\\n"},
      {"a dot part", header + "C:\\a\\.\\b.txt\n"},
      {"a parent part", header + "C:\\a\\..\\Windows\\b.dll\n"},
      {"a wildcard", header + "C:\\a\\*\n"},
      {"a device", header + "\\\\.\\PhysicalDrive0\n"},
      {"a long-path device", header + "\\\\?\\GLOBALROOT\\Device\\HarddiskVolume1\\x\n"},
      {"an object path", header + "\\??\\C:\\a.txt\n"},
      {"a named stream", header + "C:\\a.txt:Zone.Identifier\n"},
      {"a share without a file", header + "\\\\server\\share\n"},
      {"forward slashes", header + "C:/a.txt\n"},
      {"a control character", header + "C:\\a\tb.txt\n"},
      {"an empty line", header + "C:\\a.txt\n\n"},
      {"broken UTF-8", header + "C:\\\xff.txt\n"},
      {"a lone surrogate", header + "C:\\\xed\xa0\x80.txt\n"},
      {"a good line then a bad one", header + "C:\\a.txt\nC:\\*\n"},
  };
  for (const auto &c : cases)
    EXPECT_FALSE(ParseSignInList(c.text).has_value()) << c.what;
  std::string many = header;
  // The loop runs up to and including the limit, so it writes kMostSignInFiles + 1 good lines and
  // only their number can be the cause of refusal.
  for (std::size_t i = 0; i <= kMostSignInFiles; ++i)
    many += "C:\\f" + std::to_string(i) + ".txt\n";
  EXPECT_FALSE(ParseSignInList(many).has_value()) << "one more than a list holds";
}

TEST(SignInList, ResultsReadBackAndSayWhatBecameOfEachFile) {
  // SignInResultOf takes the outcome from the flag and the reason: a reason starting with "in use
  // by" means StillInUse, another one Failed. An empty reason on a file not erased becomes "still
  // exists", since a failed line without a reason would not parse.
  const std::vector<SignInResult> results = {
      SignInResultOf(L"C:\\a\\done.txt", true, ""),
      SignInResultOf(L"C:\\a\\held.txt", false, "in use by Notepad (1234)"),
      SignInResultOf(L"C:\\a\\plain-held.txt", false, "in use by another program"),
      SignInResultOf(L"C:\\a\\gone.txt", false, "not found"),
      SignInResultOf(L"C:\\a\\odd.txt", false, ""),
  };
  EXPECT_EQ(results[1].outcome, SignInOutcome::StillInUse);
  EXPECT_EQ(results[2].outcome, SignInOutcome::StillInUse);
  EXPECT_EQ(results[3].outcome, SignInOutcome::Failed);
  const auto back = ParseSignInResults(FormatSignInResults(results));
  ASSERT_TRUE(back.has_value());
  ASSERT_EQ(back->size(), results.size());
  const char *const messages[] = {"Erased at sign-in", "Still in use by Notepad (1234)",
                                  "Still in use by another program", "Not erased at sign-in: not found",
                                  "Not erased at sign-in: still exists"};
  for (std::size_t i = 0; i < results.size(); ++i) {
    EXPECT_EQ((*back)[i].path, results[i].path);
    EXPECT_EQ((*back)[i].outcome, results[i].outcome);
    EXPECT_EQ((*back)[i].reason, results[i].reason);
    EXPECT_EQ(SignInRowMessage((*back)[i]), messages[i]);
  }
  // The counts are one Erased, two StillInUse and two Failed. Outcomes that did not occur are left
  // out, as the next check shows.
  EXPECT_EQ(SignInStatusText(results), "At sign-in: 1 file erased, 2 still in use, 2 not erased");
  EXPECT_EQ(SignInStatusText({results[0], results[0]}), "At sign-in: 2 files erased");
}

TEST(SignInList, ResultsInAnyOtherFormAreRefused) {
  const std::string header = "Vanix sign-in results 1\n";
  // A line is outcome, path and reason with a tab between them. The reason field is there even
  // when it is empty.
  const char *const bodies[] = {
      "erased\tC:\\a.txt\n",              // too few fields
      "erased\tC:\\a.txt\tnot empty\n",   // an erased file has no reason
      "failed\tC:\\a.txt\t\n",            // a failure has one
      "deleted\tC:\\a.txt\t\n",           // no such outcome
      "in-use\tC:\\*\tin use by x\n",     // not a path of a list
      "failed\tC:\\a.txt\tbad\x01text\n", // a control character
  };
  for (const char *body : bodies)
    EXPECT_FALSE(ParseSignInResults(header + body).has_value()) << body;
  EXPECT_FALSE(ParseSignInResults("Vanix sign-in list 1\n").has_value());
}

TEST(SignInList, TheSignInCommandNamesTheListByItsHash) {
  const std::string hash(64, 'a');
  EXPECT_TRUE(IsSha256Hex(hash));
  EXPECT_FALSE(IsSha256Hex(std::string(63, 'a')));
  // Only lower-case digits count, so a hash has a single spelling.
  EXPECT_FALSE(IsSha256Hex(std::string(64, 'A')));
  EXPECT_FALSE(IsSha256Hex(std::string(63, 'a') + " "));
  // The program path is quoted because it may hold spaces. The hash stands last, where
  // SignInStoreTest cuts it off again.
  EXPECT_EQ(SignInCommandLine(L"C:\\Program Files\\Vanix\\vanixc.exe", hash),
            L"\"C:\\Program Files\\Vanix\\vanixc.exe\" --sign-in-run " + std::wstring(64, L'a'));
}

} // namespace
} // namespace vanix
