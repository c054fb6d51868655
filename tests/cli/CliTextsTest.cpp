/*
 * Checks the texts vanixc shows or logs, and its exit codes, by calling the functions that build
 * them with values set in memory; no program is started. Most texts are compared whole, so
 * spacing, plurals and the order of parts are fixed here. Where a text contains an amount or a
 * status built by another function, that function is called for the expected value as well, and
 * only the way the two are joined is tested.
 */
#include <gtest/gtest.h>

#include <string>

#include "cli/CliTexts.h"
#include "shell/WidePath.h"

namespace vanix {
namespace {

// A stop wins over failures: stopped with 3 failures still gives Stopped. The count itself never
// reaches the exit code, so 40 failures give the same code as one.
TEST(CliTexts, ExitCodes) {
  struct Case {
    bool stopped;
    long long failures;
    CliExit exit;
  };
  for (const Case &c :
       {Case{false, 0, CliExit::Ok}, Case{false, 1, CliExit::Failed}, Case{false, 40, CliExit::Failed},
        Case{true, 0, CliExit::Stopped}, Case{true, 3, CliExit::Stopped}})
    EXPECT_EQ(ExitFor(c.stopped, c.failures), c.exit);
  // The numbers are fixed as well as the names, since scripts see only the number and the help
  // text lists the same four.
  EXPECT_EQ(static_cast<int>(CliExit::Ok), 0);
  EXPECT_EQ(static_cast<int>(CliExit::Failed), 1);
  EXPECT_EQ(static_cast<int>(CliExit::Usage), 2);
  EXPECT_EQ(static_cast<int>(CliExit::Stopped), 3);
}

TEST(CliTexts, HelpNamesEveryOptionAndExitCode) {
  const std::string help = WideToUtf8(HelpText());
  // Each piece is searched for on its own, so their order in the help is not tested. The two
  // spaces before an exit code belong to the piece.
  for (const char *word :
       {"-r, --recursive", "-p, --passes 1|3", "-n, --dry-run", "-q, --quiet", "-v, --verbose",
        "--free-space D:", "--log FILE", "-h, --help", "--version", "  0  every item erased",
        "  1  at least one item failed", "vanixc: <path>: <reason>", "  2  usage error",
        "  3  stopped by Ctrl+C or Ctrl+Break"})
    EXPECT_NE(help.find(word), std::string::npos) << word;
}

// The order of steps matters: the first checks need policies with nothing set, and the later ones
// build on the same object.
TEST(CliTexts, PoliciesRefuseWhatTheyFixAndHelpSaysIt) {
  Policies policies;
  EXPECT_EQ(PolicyRefusal({3, true}, policies), "") << "no policy: nothing refused";
  EXPECT_EQ(WideToUtf8(HelpText(policies)).find("organisation"), std::string::npos);

  // A fixed value carries the scope that set it, which decides the registry root named in a
  // refusal: Machine gives HKEY_LOCAL_MACHINE.
  policies.passes = Fixed<int>{3, PolicyScope::User};
  policies.freeSpaceWipe = Fixed<bool>{false, PolicyScope::Machine};
  struct Case {
    CliOptionsView options;
    const char *refusal; // a part of it, "" for none
  } const cases[] = {
      {{std::nullopt, false}, ""},
      {{3, false}, ""},
      {{1, false}, "-p 1 is refused: the number of passes is set by your organisation's policy to 3 passes"},
      {{std::nullopt, true},
       "--free-space is refused: the free-space wipe is turned off by your organisation's policy "
       "(FreeSpaceWipe in "
       "HKEY_LOCAL_MACHINE\\SOFTWARE\\Policies\\Trelvik\\Vanix)"},
      {{1, true}, "-p 1 is refused"}, // the first of the two
  };
  for (const Case &c : cases) {
    const std::string refusal = PolicyRefusal(c.options, policies);
    // An empty expectation needs its own check, because find("") succeeds in every string and
    // would let a real refusal pass.
    if (*c.refusal == '\0')
      EXPECT_EQ(refusal, "");
    else
      EXPECT_NE(refusal.find(c.refusal), std::string::npos) << refusal;
  }
  // Set only after the loop: these two have no option to refuse and show up in the help alone.
  policies.logMode = Fixed<PolicyLogMode>{PolicyLogMode::Full, PolicyScope::Machine};
  policies.eventTrail = Fixed<EventTrailLevel>{EventTrailLevel::FailedItems, PolicyScope::Machine};
  const std::string help = WideToUtf8(HelpText(policies));
  // One unbroken piece, so the order of the four lines and the width of their first column are
  // tested too.
  EXPECT_NE(help.find("\nSet by your organisation's policy:\n"
                      "  -p                  fixed to 3 passes; another number is refused\n"
                      "  --free-space        turned off: refused\n"
                      "  activity log        every step\n"
                      "  event log           run summaries and failed items by name\n"),
            std::string::npos)
      << help;
}

// Each of these texts ends with its own line break.
TEST(CliTexts, Lines) {
  EXPECT_EQ(FailureLine(L"C:\\a\\é.txt", "in use by another program"),
            L"vanixc: C:\\a\\é.txt: in use by another program\n");
  EXPECT_EQ(UsageErrorText("no path given"), L"vanixc: no path given\nTry 'vanixc --help' for more.\n");
  EXPECT_EQ(VersionText("1.2.3.4"), L"vanixc 1.2.3.4\n");
}

TEST(CliTexts, Durations) {
  // From an hour on, seconds are dropped: 3899 is 3600 + 4 x 60 + 59, shown as "1 h 4 min". A
  // negative time counts as zero.
  const std::pair<double, const char *> cases[] = {
      {0, "0 s"},         {0.4, "0 s"},        {9.4, "9 s"},        {59.4, "59 s"}, {60, "1 min 0 s"},
      {125, "2 min 5 s"}, {3600, "1 h 0 min"}, {3899, "1 h 4 min"}, {-3, "0 s"}};
  for (const auto &[seconds, text] : cases)
    EXPECT_EQ(DurationText(seconds), text);
}

TEST(CliTexts, Summaries) {
  CliSummary summary;
  summary.filesErased = 12;
  summary.filesFailed = 1;
  // Turns on the folder part of the text; the summary named one below leaves it unset and gets no
  // word about folders.
  summary.foldersGiven = true;
  summary.foldersRemoved = 2;
  summary.bytesErased = 1500ull * 1000 * 1000;
  summary.seconds = 9.2;
  const std::string bytes = ByteAmountText(summary.bytesErased);
  EXPECT_EQ(SummaryText(summary), "12 files erased, 1 failed, 2 folders removed, " + bytes + " in 9 s");
  // Kept folders are named only when there are some, so the same summary gains ", 1 kept" and
  // nothing else.
  summary.foldersKept = 1;
  EXPECT_EQ(SummaryText(summary),
            "12 files erased, 1 failed, 2 folders removed, 1 kept, " + bytes + " in 9 s");

  CliSummary one;
  one.filesErased = 1;
  one.bytesErased = 512;
  EXPECT_EQ(SummaryText(one), "1 file erased, 0 failed, 512 bytes in 0 s");
  one.stopped = true;
  // Left untouched is said only of a stopped run.
  one.filesNotRun = 7;
  EXPECT_EQ(SummaryText(one), "Stopped: 1 file erased, 0 failed, 7 left untouched, 512 bytes in 0 s");

  // A wipe of free space alone says no files; a run of both says both.
  struct FreeSpaceCase {
    bool filesGiven;
    bool wiped;
    bool stopped;
    std::string text;
  };
  const FreeSpaceCase freeSpaceCases[] = {
      {false, true, false, "Free space of E: wiped in 55 s"},
      {false, false, false, "Free space of E: not wiped in 55 s"},
      {false, false, true, "Stopped: free space of E: not wiped in 55 s"},
      {true, true, false, "2 files erased, 0 failed, 512 bytes, free space of E: wiped in 55 s"},
      {true, false, true,
       "Stopped: 2 files erased, 0 failed, 3 left untouched, 512 bytes, free space of E: not "
       "wiped in 55 s"},
  };
  for (const FreeSpaceCase &c : freeSpaceCases) {
    CliSummary wipe;
    wipe.filesGiven = c.filesGiven;
    wipe.filesErased = c.filesGiven ? 2 : 0;
    wipe.bytesErased = c.filesGiven ? 512 : 0;
    // Set in every row on purpose of the table: only the row that is both stopped and given files
    // may show "3 left untouched".
    wipe.filesNotRun = 3;
    wipe.stopped = c.stopped;
    wipe.freeSpaceDrive = "E:";
    wipe.freeSpaceWiped = c.wiped;
    wipe.seconds = 55;
    EXPECT_EQ(SummaryText(wipe), c.text);
  }

  // The third number counts folders and is left out at 0. One file takes the singular.
  EXPECT_EQ(DryRunSummaryText(1, 512, 0), "Dry run: 1 file would be erased (512 bytes); nothing was touched");
  EXPECT_EQ(DryRunSummaryText(3, 512, 2),
            "Dry run: 3 files would be erased (512 bytes), 2 folders removed; nothing was touched");
}

// Files, bytes and units all stand at a quarter (1 of 4, 100 of 400, 250 of 1000), so 25% holds
// whichever of them the percentage is taken from.
TEST(CliTexts, ProgressLine) {
  RunProgress progress;
  progress.filesDone = 1;
  progress.filesTotal = 4;
  progress.bytesDone = 100;
  progress.bytesTotal = 400;
  progress.unitsDone = 250;
  progress.unitsTotal = 1000;
  const std::string line = ProgressLineText(progress);
  // The two spaces after the percent sign matter beyond looks: the console test of the real
  // program recognises the progress line by them.
  EXPECT_EQ(line, "25%  " + RunStatusText(progress));
}

TEST(CliTexts, JsonStrings) {
  const std::pair<std::wstring, std::string> cases[] = {
      {L"plain", "\"plain\""},
      {L"C:\\a \"b\"", "\"C:\\\\a \\\"b\\\"\""},
      {L"tab\there\nnl\r", "\"tab\\there\\nnl\\r\""},
      {std::wstring(L"\x01x\x1f", 3), "\"\\u0001x\\u001f\""},
      {L"é€", "\"\xC3\xA9\xE2\x82\xAC\""},
      {std::wstring(1, static_cast<wchar_t>(0xD800)), "\"\\ud800\""}, // lone: kept exactly
      {std::wstring(1, static_cast<wchar_t>(0xDC05)) + L"a", "\"\\udc05a\""},
  };
  for (const auto &[text, json] : cases)
    EXPECT_EQ(JsonString(text), json);
}

TEST(CliTexts, JsonLines) {
  // The kind is not set here and must come out as "file".
  JsonRecord record;
  record.path = L"C:\\d\\é.txt";
  record.result = "failed";
  record.reason = "in use by another program";
  record.bytes = 1234;
  EXPECT_EQ(JsonLine(record), "{\"path\":\"C:\\\\d\\\\\xC3\xA9.txt\",\"kind\":\"file\",\"result\":\"failed\","
                              "\"reason\":\"in use by another program\",\"bytes\":1234,\"other_names\":0}\n");
  JsonRecord folder;
  folder.path = L"C:\\d";
  folder.kind = "folder";
  folder.result = "removed";
  EXPECT_EQ(JsonLine(folder),
            "{\"path\":\"C:\\\\d\",\"kind\":\"folder\",\"result\":\"removed\",\"reason\":\"\",\"bytes\":0,"
            "\"other_names\":0}\n");
  // A remaining path adds a key at the end of the line; records without one have no such key.
  record.remainingPath = L"C:\\d\\ABC";
  record.otherNames = 2;
  EXPECT_NE(JsonLine(record).find(",\"other_names\":2,\"remaining_path\":\"C:\\\\d\\\\ABC\"}\n"),
            std::string::npos);
  // Named streams are recorded where there were any.
  folder.streams = 1;
  // Stream bytes are counted apart, so "bytes" stays 0.
  folder.streamBytes = 26;
  EXPECT_EQ(JsonLine(folder),
            "{\"path\":\"C:\\\\d\",\"kind\":\"folder\",\"result\":\"removed\",\"reason\":\"\",\"bytes\":0,"
            "\"other_names\":0,\"streams\":1,\"stream_bytes\":26}\n");
}

} // namespace
} // namespace vanix
