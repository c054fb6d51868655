// The records of erases in hand as real files: the engine's record while a
// file is in hand, and what a start finds among records that processes left
// (dead owners' records reported or removed, live ones and everything else
// left alone, the named files never touched).
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "erase/run/EraseRecordFile.h"
#include "erase/engine/U_Amnesia.h"
#include "shell/WidePath.h"
#include "support/FileFixtures.h"
#include "support/TempFolder.h"

namespace vanix {
namespace {

using test::ReadWideFile;
using test::WideExists;

std::vector<std::wstring> RecordFiles(const std::wstring &folder) {
  std::vector<std::wstring> records;
  for (const std::wstring &name : test::WideNames(folder))
    if (IsEraseRecordFileName(name))
      records.push_back(name);
  return records;
}

class EraseRecordFiles : public ::testing::Test {
protected:
  std::wstring Data() const { return data_.WidePath(); }
  std::wstring File(const std::wstring &name, const std::string &text = "secret contents") {
    const std::wstring path = files_.WidePath() + name;
    test::WriteWideFileText(path, text);
    return path;
  }
  // A record as a process that is gone left it.
  std::wstring Plant(const std::string &bytes, const std::string &random = "Ab3dEf6hIj9lMn2pQr5t") {
    const std::wstring path = Data() + EraseRecordFileName(random);
    test::WriteWideFile(path, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
    return path;
  }

  test::TempFolder data_;
  test::TempFolder files_;
};

TEST_F(EraseRecordFiles, TheEngineKeepsARecordOnlyWhileTheFileIsInHand) {
  const std::wstring victim = File(L"report \u0434.docx", std::string(5000, 'x'));
  std::vector<std::wstring> duringPass;
  std::vector<InterruptedErase> foundDuringPass{{L"not scanned", {}, 0}};
  {
    TEraseRecordFile record(Data());
    EXPECT_TRUE(RecordFiles(Data()).empty()) << "nothing is made before the first erase";
    TAmnesia engine;
    engine.MoveToRandomName = true;
    engine.Witness = &record;
    bool seen = false;
    engine.OnStep = [&](EraseStep step, const std::wstring &) {
      if (step != EraseStep::Pass || std::exchange(seen, true))
        return;
      duringPass = RecordFiles(Data());
      // This process still runs: its record is not an interrupted erase.
      foundDuringPass = FindInterruptedErases(Data());
    };
    ASSERT_TRUE(engine.Erase(victim, kEraseThreeTimes, true).erased);
    EXPECT_EQ(RecordFiles(Data()).size(), 1u) << "held open until the process ends";
    EXPECT_EQ(Data() + RecordFiles(Data()).front(), record.FilePath());
  }
  ASSERT_EQ(duringPass.size(), 1u);
  EXPECT_TRUE(foundDuringPass.empty());
  EXPECT_TRUE(RecordFiles(Data()).empty()) << "deleted at the end";
}

TEST_F(EraseRecordFiles, DeadRecordsAreReportedOrRemoved) {
  const std::wstring kept = File(L"\u65E5\u672C kept.txt");
  const std::wstring movedAway = File(L"moved.txt");
  const std::wstring random = files_.WidePath() + L"Zz9yXx8wVv7uTt6sRr5q";
  test::WriteWideFileText(random, "half overwritten");
  const std::wstring newAtOldName = File(L"new at old name.txt");
  const std::wstring gone = files_.WidePath() + L"gone.txt";
  const std::wstring goneFolder = files_.WidePath() + L"no such folder\\gone.txt";

  const std::wstring keptRecord = Plant(FormatEraseRecord({kept, {}}), "AAAAAAAAAAAAAAAAAAA1");
  const std::wstring movedRecord = Plant(FormatEraseRecord({movedAway, random}), "AAAAAAAAAAAAAAAAAAA2");
  const std::wstring staleRecord = Plant(
      FormatEraseRecord({newAtOldName, files_.WidePath() + L"Qq1wWw2eEe3rRr4tTt5y"}), "AAAAAAAAAAAAAAAAAAA3");
  const std::wstring goneRecord = Plant(FormatEraseRecord({gone, {}}), "AAAAAAAAAAAAAAAAAAA4");
  const std::wstring goneFolderRecord = Plant(FormatEraseRecord({goneFolder, {}}), "AAAAAAAAAAAAAAAAAAA5");
  const std::wstring emptyRecord = Plant(std::string(300, '\0'), "AAAAAAAAAAAAAAAAAAA6");
  const std::wstring tornRecord = Plant(FormatEraseRecord({kept, {}}).substr(0, 41), "AAAAAAAAAAAAAAAAAAA7");
  const std::wstring hostileRecord = Plant(FormatEraseRecord({kept, {}}) + "X", "AAAAAAAAAAAAAAAAAAA8");
  const std::wstring secondKeptRecord = Plant(FormatEraseRecord({kept, {}}), "AAAAAAAAAAAAAAAAAAA9");

  const std::vector<InterruptedErase> found = FindInterruptedErases(Data());
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].path, kept);
  EXPECT_EQ(found[0].where, kept);
  EXPECT_EQ(found[0].size, 15);
  EXPECT_EQ(found[1].path, movedAway);
  EXPECT_EQ(found[1].where, random);
  EXPECT_EQ(found[1].size, 16);

  // Reported records stay until their file is gone; the others go.
  EXPECT_TRUE(WideExists(keptRecord));
  EXPECT_TRUE(WideExists(secondKeptRecord));
  EXPECT_TRUE(WideExists(movedRecord));
  for (const std::wstring &removed :
       {staleRecord, goneRecord, goneFolderRecord, emptyRecord, tornRecord, hostileRecord})
    EXPECT_FALSE(WideExists(removed)) << WideToUtf8(removed);
  // The named files are only looked up: every one as it was.
  for (const auto &[path, text] :
       std::vector<std::pair<std::wstring, std::string>>{{kept, "secret contents"},
                                                         {movedAway, "secret contents"},
                                                         {random, "half overwritten"},
                                                         {newAtOldName, "secret contents"}}) {
    const std::vector<std::uint8_t> bytes = ReadWideFile(path);
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), text) << WideToUtf8(path);
  }
  // A second start finds the same again.
  EXPECT_EQ(FindInterruptedErases(Data()).size(), 2u);
}

TEST_F(EraseRecordFiles, LiveOwnersUnreachableDrivesAndOtherFilesAreLeftAlone) {
  const std::wstring inHand = File(L"in hand.txt");
  const std::wstring liveRecord = Plant(FormatEraseRecord({inHand, {}}), "BBBBBBBBBBBBBBBBBBB1");
  // A drive letter nothing is mapped to: maybe a stick that is out.
  const DWORD drives = ::GetLogicalDrives();
  wchar_t letter = L'\0';
  for (wchar_t candidate = L'Y'; candidate > L'D' && !letter; --candidate)
    if (!(drives & (1u << (candidate - L'A'))))
      letter = candidate;
  ASSERT_NE(letter, L'\0');
  const std::wstring absent = std::wstring(1, letter) + L":\\stick\\notes.txt";
  const std::wstring absentRecord = Plant(FormatEraseRecord({absent, {}}), "BBBBBBBBBBBBBBBBBBB2");
  // Files of the data folder that are not records, and one that looks like a
  // record's name but is not one.
  test::WriteWideFileText(Data() + L"Vanix.log", "log");
  test::WriteWideFileText(Data() + L"Erasing-mine.txt", "user's own");
  test::WriteWideFileText(Data() + L"Erasing-Ab3dEf6hIj9lMn2pQr5t.txtx", "user's own");

  {
    // Another process holds the record as its owner does.
    test::FileHolder owner(liveRecord, GENERIC_READ | GENERIC_WRITE | DELETE, 0);
    ASSERT_TRUE(owner.Holding());
    EXPECT_TRUE(FindInterruptedErases(Data()).empty());
    EXPECT_TRUE(WideExists(liveRecord));
  }
  EXPECT_TRUE(WideExists(absentRecord)) << "kept for a start that can see the drive";
  // The owner is gone: now it is an interrupted erase.
  const std::vector<InterruptedErase> found = FindInterruptedErases(Data());
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].path, inHand);
  EXPECT_EQ(
      test::WideNames(Data()),
      (std::vector<std::wstring>{L"Erasing-Ab3dEf6hIj9lMn2pQr5t.txtx", L"Erasing-BBBBBBBBBBBBBBBBBBB1.txt",
                                 L"Erasing-BBBBBBBBBBBBBBBBBBB2.txt", L"Erasing-mine.txt", L"Vanix.log"}));
}

TEST_F(EraseRecordFiles, ARecordThatIsALinkNeverRemovesWhatItShows) {
  const std::wstring victim = File(L"precious.txt", "not a record at all");
  const std::wstring link = Data() + EraseRecordFileName("CCCCCCCCCCCCCCCCCCC1");
  if (!test::MakeUnixSymlink(victim, link))
    GTEST_SKIP() << "no Unix links here";
  EXPECT_TRUE(FindInterruptedErases(Data()).empty());
  EXPECT_TRUE(WideExists(link)) << "not a plain file of the folder: left alone";
  const std::vector<std::uint8_t> bytes = ReadWideFile(victim);
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "not a record at all");
  EXPECT_TRUE(test::RemoveUnixSymlink(link));
}

} // namespace
} // namespace vanix
