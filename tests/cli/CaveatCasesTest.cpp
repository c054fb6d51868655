// Where an overwrite in place cannot reach, case by case: what the file system
// and the device say goes through the decisions and the run both programs
// drive, and each case must come out with the same words in the window's row,
// the log, vanixc's stderr and JSON, and the exit code a script reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/CliTexts.h"
#include "erase/run/EraseRun.h"
#include "erase/engine/OverwriteReach.h"
#include "shell/WidePath.h"

namespace vanix {
namespace {

// The baseline volume: it answered, it is NTFS with no volume flags, and it is local. Cases()
// copies it and changes Location alone for the network share, so that row differs from the plain
// one in a single fact about the volume.
VolumeFacts LocalNtfs() { return VolumeFacts{true, L"NTFS", 0, VolumeLocation::Local}; }

// The rows in Cases() fill these members by position, so a member added or moved here means
// touching every row.
struct Case {
  const char *name;
  // Holds whether the entry answered, its attributes and its reparse tag. The tag is nonzero just
  // in the rows whose attributes include 0x400, the reparse point bit.
  PathFacts entry;          // the directory entry, before the open
  // It is 0 in the rows refused before the open, because EngineWith returns there before it reads
  // this value.
  std::uint32_t attributes; // the open file's
  VolumeFacts volume;
  DriveMedium medium;
  // Expected:
  const char *row;               // the window's row
  // Compared as a whole vector, so a missing line, an extra one or another order fails the case.
  std::vector<std::wstring> log; // every line the run writes for the file
  // Looked up with find, so a fragment from the middle of the record, such as the start of a
  // caveat, is enough.
  const char *json;              // the end of vanixc's JSON record
  const wchar_t *stderrLine;     // what vanixc says on stderr for the file (empty: nothing)
  // 0 for an erased file even with a caveat, 1 for a refused one.
  int exitCode;
};

constexpr DriveMedium kUnknownDrive{};
// The order is seek penalty, trim, bus. Here the two answers make it solid-state, since the bus
// says nothing special.
constexpr DriveMedium kSsd{Answer::No, Answer::Yes, StorageBus::Other};
constexpr DriveMedium kHardDisk{Answer::Yes, Answer::No, StorageBus::Other};
// Neither question is answered, so the bus alone has to make this one flash.
constexpr DriveMedium kSdCard{Answer::Unknown, Answer::Unknown, StorageBus::Sd};

// The drive letter matters: the expected texts name D:, and the test gives the run its medium
// under the key D:. Another letter here would drop the drive's caveat from the results.
const std::wstring kFile = L"D:\\work\\report.docx";

std::vector<Case> Cases() {
  // Ends with the open bracket; each row adds its result and the closing one.
  const std::wstring processing = L"Processing : " + kFile + L" [";
  const std::wstring caveat = L"Caveat : " + kFile + L" : ";
  const std::string compressed = "NTFS-compressed: the overwrite went to new clusters and the old ones were "
                                 "freed unread; wipe the free space of D: to overwrite them";
  const std::string encrypted =
      "EFS-encrypted: its ciphertext was overwritten, but a plain copy made when it "
      "was encrypted may be left in the free space; wipe the free space of D:";
  const std::string network = "on a network share: the server decides where the data goes, and its snapshots "
                              "or backups may keep copies; ask whoever runs it";
  // Used just where a file has a caveat of its own as well: the two texts are then joined with a
  // semicolon in one log line.
  const std::string solid =
      "on a solid-state drive: its controller may keep old copies an overwrite cannot reach";
  const std::string cloud = "is a cloud file: it is not downloaded to be erased; delete it in the cloud, and "
                            "its earlier versions in the cloud's version history";
  const std::string offline = "is offline (its data is in remote storage): it is not recalled to be erased; "
                              "that storage keeps its copy";
  auto w = [](const std::string &text) { return Utf8ToWide(text); };
  VolumeFacts share = LocalNtfs();
  share.Location = VolumeLocation::Network;
  VolumeFacts refs{true, L"ReFS", kVolumeIntegrityStreams, VolumeLocation::Local};
  // Location is set by hand so that this row tests a volume without answers, and not one whose
  // place is in doubt as well.
  VolumeFacts unanswered{};
  unanswered.Location = VolumeLocation::Local;
  const std::string newPlaces = "its file system may write changed data to new places and keep the old; wipe "
                                "the free space of D:";
  // A caveat that comes from the drive alone shows in the row and the JSON, but has no Caveat line
  // in the log and nothing on stderr. Once the file has a caveat of its own, both appear and carry
  // the drive's text too: 0x820 on kSsd gives "OK, but compressed, solid-state" and a line with
  // both details.
  return {
      {"plain file on a hard disk",
       {true, 0x20, 0},
       0x20,
       LocalNtfs(),
       kHardDisk,
       "OK",
       {processing + L"OK]"},
       "\"other_names\":0}",
       L"",
       0},
      {"a drive that does not say stays plain",
       {true, 0x20, 0},
       0x20,
       LocalNtfs(),
       kUnknownDrive,
       "OK",
       {processing + L"OK]"},
       "\"other_names\":0}",
       L"",
       0},
      {"a volume that does not answer stays plain",
       {true, 0x20, 0},
       0x20,
       unanswered,
       kUnknownDrive,
       "OK",
       {processing + L"OK]"},
       "\"other_names\":0}",
       L"",
       0},
      {"sparse: its holes hold nothing",
       {true, 0x220, 0},
       0x220,
       LocalNtfs(),
       kHardDisk,
       "OK",
       {processing + L"OK]"},
       "\"other_names\":0}",
       L"",
       0},
      {"compressed",
       {true, 0x820, 0},
       0x820,
       LocalNtfs(),
       kHardDisk,
       "OK, but compressed",
       {processing + L"OK, but compressed]", caveat + w(compressed)},
       "\"caveat\":\"NTFS-compressed: the overwrite",
       L"vanixc: D:\\work\\report.docx: OK, but compressed: NTFS-compressed",
       0},
      {"compressed only in its directory entry",
       {true, 0x820, 0},
       0x20,
       LocalNtfs(),
       kHardDisk,
       "OK, but compressed",
       {processing + L"OK, but compressed]", caveat + w(compressed)},
       "\"caveat\":\"NTFS-compressed",
       L"vanixc: D:\\work\\report.docx: OK, but compressed",
       0},
      {"encrypted",
       {true, 0x4020, 0},
       0x4020,
       LocalNtfs(),
       kHardDisk,
       "OK, but encrypted",
       {processing + L"OK, but encrypted]", caveat + w(encrypted)},
       "\"caveat\":\"EFS-encrypted",
       L"vanixc: D:\\work\\report.docx: OK, but encrypted: EFS-encrypted",
       0},
      {"on a network share",
       {true, 0x20, 0},
       0x20,
       share,
       kUnknownDrive,
       "OK, but network share",
       {processing + L"OK, but network share]", caveat + w(network)},
       "\"caveat\":\"on a network share",
       L"vanixc: D:\\work\\report.docx: OK, but network share: on a network share",
       0},
      {"ReFS writes to new places",
       {true, 0x20, 0},
       0x20,
       refs,
       kHardDisk,
       "OK, but copy-on-write",
       {processing + L"OK, but copy-on-write]", caveat + w(newPlaces)},
       "\"caveat\":\"its file system",
       L"vanixc: D:\\work\\report.docx: OK, but copy-on-write",
       0},
      {"on a solid-state drive: the run's note says it",
       {true, 0x20, 0},
       0x20,
       LocalNtfs(),
       kSsd,
       "OK, but solid-state",
       {processing + L"OK, but solid-state]"},
       "\"caveat\":\"on a solid-state drive",
       L"",
       0},
      {"compressed on a solid-state drive",
       {true, 0x820, 0},
       0x820,
       LocalNtfs(),
       kSsd,
       "OK, but compressed, solid-state",
       {processing + L"OK, but compressed, solid-state]", caveat + w(compressed + "; " + solid)},
       "\"caveat\":\"NTFS-compressed",
       L"vanixc: D:\\work\\report.docx: OK, but compressed, solid-state",
       0},
      {"on a memory card",
       {true, 0x20, 0},
       0x20,
       LocalNtfs(),
       kSdCard,
       "OK, but flash",
       {processing + L"OK, but flash]"},
       "\"caveat\":\"on flash memory",
       L"",
       0},
      {"a cloud placeholder is not fetched",
       {true, 0x400420, 0x9000601A},
       0,
       LocalNtfs(),
       kSsd,
       "Failed",
       {processing + L"Failed]", L"Not erased : " + kFile + L" : " + w(cloud)},
       "\"reason\":\"is a cloud file",
       L"vanixc: D:\\work\\report.docx: is a cloud file",
       1},
      {"a synced cloud file is not erased behind the cloud's back",
       {true, 0x420, 0x9000001A},
       0,
       LocalNtfs(),
       kHardDisk,
       "Failed",
       {processing + L"Failed]", L"Not erased : " + kFile + L" : " + w(cloud)},
       "\"reason\":\"is a cloud file",
       L"vanixc: D:\\work\\report.docx: is a cloud file",
       1},
      {"recall on open",
       {true, 0x40020, 0},
       0,
       LocalNtfs(),
       kHardDisk,
       "Failed",
       {processing + L"Failed]", L"Not erased : " + kFile + L" : " + w(cloud)},
       "\"reason\":\"is a cloud file",
       L"vanixc: D:\\work\\report.docx: is a cloud file",
       1},
      {"offline",
       {true, 0x1020, 0},
       0,
       LocalNtfs(),
       kHardDisk,
       "Failed",
       {processing + L"Failed]", L"Not erased : " + kFile + L" : " + w(offline)},
       "\"reason\":\"is offline",
       L"vanixc: D:\\work\\report.docx: is offline",
       1},
      {"another link is still a link",
       {true, 0x420, 0xA000000C},
       0,
       LocalNtfs(),
       kHardDisk,
       "Failed",
       {processing + L"Failed]", L"Not erased : " + kFile + L" : is a link"},
       "\"reason\":\"is a link",
       L"vanixc: D:\\work\\report.docx: is a link",
       1},
  };
}

// What the engine does with the facts: the refusal before the open, or the
// erase with the file's caveats (the engine's own link check stands in for
// a link).
EraseReport EngineWith(const Case &c) {
  EraseReport report;
  // An empty reason means the file may be opened; any other text is the refusal itself.
  report.reason = NotOpenedReason(c.entry);
  // Asked second because cloud files can be reparse points too. Attributes 0x420 with tag
  // 0x9000001A already have the cloud reason and keep it; the same attributes with tag 0xA000000C
  // come here without a reason and become "is a link".
  if (report.reason.empty() && (c.entry.Attributes & kAttributeReparsePoint))
    report.reason = "is a link";
  if (!report.reason.empty())
    return report;
  report.erased = true;
  // Either source of attributes is enough: an entry of 0x820 with an open file of 0x20 gives
  // 0x820, so the file still counts as compressed. The medium is not passed in, so a solid-state
  // or flash caveat cannot come from this report.
  report.caveats = FileCaveats(c.attributes | c.entry.Attributes, c.volume);
  return report;
}

// Takes one file through a fresh queue and run for each row, so no count or drive note carries
// over from the row before. The run's single outcome then feeds the window's row, the log, the
// JSON record and stderr, which is what keeps their words alike.
TEST(CaveatCases, EachCaseSaysTheSameEverywhere) {
  for (const Case &c : Cases()) {
    SCOPED_TRACE(c.name);
    // Declared before the run that is built on it, so it is destroyed after it. The row's text is
    // later read from this queue, once the run has handled the report.
    TEraseQueue queue;
    TEraseRun run(queue);
    queue.Append(kFile, 100);
    // The one place where the case's medium enters. The run has to add the drive's caveat to the
    // engine's report by itself.
    run.DrivesKnown({{L"D:", KindOfMedium(c.medium)}});
    run.Start(0);
    TEraseRun::Job job;
    // An assertion that ends the test, since the report below answers the job handed out here.
    ASSERT_EQ(run.Tick(job), TEraseQueue::TickAction::Dispatch);
    // The outcome holds the caveats of file and drive together, with the words made from them.
    const TEraseRun::JobOutcome outcome = run.JobEnded(EngineWith(c));
    // The window's row.
    EXPECT_EQ(RowMessageText(queue.At(0)), c.row);
    // The log.
    std::vector<std::wstring> lines;
    for (const RunLine &line : outcome.lines)
      lines.push_back(line.text);
    EXPECT_EQ(lines, c.log);
    // vanixc: the JSON record and stderr, as its run writes them.
    JsonRecord record{kFile, "file", outcome.erased ? "erased" : "failed", "", 100, 0, {}, {}};
    std::wstring stderrLine;
    if (outcome.erased) {
      // Any caveat goes into the JSON, the drive's included, because a script reads each record on
      // its own.
      if (!outcome.caveats.empty())
        record.caveat = outcome.words.Detail;
      // False when the drive is the sole cause: its note already tells the user once for the run,
      // and a line per file would repeat it.
      if (outcome.words.OwnDetail)
        stderrLine = CaveatLine(kFile, outcome.words);
    } else {
      // EngineWith depends on nothing but the case, so a second call gives the same reason as the
      // report the run received.
      record.reason = EngineWith(c).reason;
      stderrLine = FailureLine(kFile, record.reason);
    }
    const std::string json = JsonLine(record);
    EXPECT_NE(json.find(c.json), std::string::npos) << json;
    // Checks the key in both directions: a plain or a refused file must not carry a caveat at all.
    EXPECT_EQ(json.find("\"caveat\"") != std::string::npos, outcome.erased && !outcome.caveats.empty())
        << json;
    EXPECT_TRUE(stderrLine.starts_with(c.stderrLine)) << WideToUtf8(stderrLine);
    // Every string starts with an empty prefix, so the check above would pass any text where
    // silence is expected. This one compares emptiness itself.
    EXPECT_EQ(stderrLine.empty(), std::wstring(c.stderrLine).empty()) << WideToUtf8(stderrLine);
    // The exit code: a caveat is not a failure.
    EXPECT_EQ(static_cast<int>(ExitFor(false, run.FilesFailed())), c.exitCode);
  }
}

// Covers what belongs to the run as a whole: the drives among its rows, the notes in the question
// and the log, and the count in the summary.
TEST(CaveatCases, TheDriveNoteIsSaidOnceARunAndInItsQuestion) {
  TEraseQueue queue;
  TEraseRun run(queue);
  queue.Append(L"D:\\a.txt");
  queue.Append(L"D:\\b.txt");
  queue.Append(L"E:\\c.txt");
  queue.Append(L"\\\\server\\share\\d.txt");
  // Four rows give three drives, in the order they were first seen: the two files on D: share one
  // entry, and a share counts as a drive under its server and share name.
  EXPECT_EQ(run.RowDrives(), (std::vector<std::wstring>{L"D:", L"E:", L"\\\\server\\share"}));
  // Files added one by one on drives that say nothing: no question, as before.
  run.DrivesKnown({{L"D:", MediumKind::Unknown}, {L"E:", MediumKind::HardDisk}});
  EXPECT_EQ(run.RunQuestion(), "");
  EXPECT_TRUE(run.DriveLines().empty());
  // A later answer replaces the earlier one for the same drive. The share is left out of both
  // calls and gets no note.
  run.DrivesKnown({{L"D:", MediumKind::SolidState}, {L"E:", MediumKind::Flash}});
  const std::string ssd =
      "D: is a solid-state drive: an overwrite cannot reach the old copies its controller "
      "keeps; the drive's own secure erase, or encryption from the start, does.";
  const std::string flash =
      "E: is flash memory (a USB stick or a memory card): an overwrite cannot reach the "
      "old copies its controller keeps; the drive's own secure erase, or encryption from "
      "the start, does.";
  EXPECT_EQ(run.RunQuestion(), "Erase 4 files? This cannot be undone. " + ssd + " " + flash);
  // One line per drive with a note, not per file: D: has two files but a single line.
  ASSERT_EQ(run.DriveLines().size(), 2u);
  EXPECT_EQ(run.DriveLines()[0].text, L"Note : " + Utf8ToWide(ssd));
  // Over folders, the folder question carries it.
  run.FoldersListed(L"D:\\f", {L"D:\\f"});
  EXPECT_EQ(run.RunQuestion(), "Erase 4 files in 1 folder? This cannot be undone. " + ssd + " " + flash);
  // The summary counts the files with a caveat.
  run.Start(0);
  for (int file = 0; file < 4; ++file) {
    TEraseRun::Job job;
    ASSERT_EQ(run.Tick(job), TEraseQueue::TickAction::Dispatch);
    // The engine reports no caveat here, so those counted at the end come from the drives alone.
    EraseReport erased;
    erased.erased = true;
    run.JobEnded(erased);
  }
  TEraseRun::Job job;
  // The end is announced by a further Tick after the last report, and End() is called after that.
  ASSERT_EQ(run.Tick(job), TEraseQueue::TickAction::End);
  // Two files on the solid-state D: and one on the flash E: make 3; the file on the share has
  // none. They stay among the 4 erased.
  EXPECT_EQ(run.End().summary, "4 files processed, 4 erased (3 with a caveat)");
  EXPECT_EQ(run.FilesWithCaveats(), 3);
}

// Pins how the three answers are weighed. On USB a seek penalty still means a hard disk, while on
// an SD bus the same answers mean flash. Without a special bus, either no seek penalty or trim is
// enough for solid-state, and silence stays Unknown.
TEST(CaveatCases, WhatADriveSaysNamesItsKind) {
  struct Kind {
    DriveMedium medium;
    MediumKind kind;
  };
  const Kind cases[] = {
      {{Answer::Unknown, Answer::Unknown, StorageBus::Unknown},
       MediumKind::Unknown}, // no answer: never a hard disk
      {{Answer::Unknown, Answer::Unknown, StorageBus::Other}, MediumKind::Unknown}, // Wine's answer
      {{Answer::Yes, Answer::No, StorageBus::Other}, MediumKind::HardDisk},
      {{Answer::No, Answer::Unknown, StorageBus::Other}, MediumKind::SolidState},
      {{Answer::Unknown, Answer::Yes, StorageBus::Other}, MediumKind::SolidState},
      {{Answer::No, Answer::Yes, StorageBus::Usb}, MediumKind::Flash},
      {{Answer::Unknown, Answer::Unknown, StorageBus::Usb}, MediumKind::Flash}, // the weaker claim
      {{Answer::Yes, Answer::No, StorageBus::Usb}, MediumKind::HardDisk},       // a USB hard disk
      {{Answer::Yes, Answer::No, StorageBus::Sd}, MediumKind::Flash},
      {{Answer::Unknown, Answer::Unknown, StorageBus::Mmc}, MediumKind::Flash},
  };
  for (const Kind &c : cases)
    EXPECT_EQ(KindOfMedium(c.medium), c.kind)
        << static_cast<int>(c.medium.SeekPenalty) << " " << static_cast<int>(c.medium.Trim) << " "
        << static_cast<int>(c.medium.Bus);
}

TEST(CaveatCases, TheDriveOfAPath) {
  const std::pair<const wchar_t *, const wchar_t *> cases[] = {
      {L"d:\\a\\b.txt", L"D:"},
      {L"\\\\?\\D:\\a.txt", L"D:"},
      {L"\\\\server\\share\\a.txt", L"\\\\server\\share"},
      {L"\\\\?\\UNC\\server\\share\\a.txt", L"\\\\server\\share"},
      {L"\\\\server", L""}, // no share: no drive
      {L"relative.txt", L""},
      {L"\\\\\\x", L""},
  };
  for (const auto &[path, drive] : cases)
    EXPECT_EQ(DriveOfPath(path), drive) << WideToUtf8(path);
}

TEST(CaveatCases, VanixcSaysTheNoteAndOffersOnePass) {
  EXPECT_EQ(
      NoteLine(DriveNote(L"D:", MediumKind::SolidState)),
      L"vanixc: D: is a solid-state drive: an overwrite cannot reach the old copies its controller keeps; "
      L"the drive's own secure erase, or encryption from the start, does.\n");
  EXPECT_EQ(OnePassHint(MediumKind::Flash),
            L"vanixc: One pass reaches as far there as three, with less wear. "
            L"-p 1 chooses it.\n");
  // Empty means there is no hint to print: neither a hard disk nor an unknown drive is a ground
  // for fewer passes.
  EXPECT_EQ(OnePassHint(MediumKind::HardDisk), L"");
  EXPECT_EQ(OnePassHint(MediumKind::Unknown), L"");
  // The members not set here appear as zeros in the text. The file with a caveat is one of the 3
  // erased, not a fourth.
  CliSummary summary;
  summary.filesErased = 3;
  summary.filesWithCaveats = 1;
  EXPECT_EQ(SummaryText(summary), "3 files erased (1 with a caveat), 0 failed, 0 bytes in 0 s");
}

} // namespace
} // namespace vanix
