// The activity log session both programs keep, against the real data folder
// of the test prefix: which file it writes, what its erase leaves, what its
// close leaves in installed and in portable mode, and a file it must not
// touch.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "erase/run/EngineSetUp.h"
#include "log/ActivityLogSession.h"
#include "settings/SettingsStore.h"
#include "shell/WidePath.h"
#include "support/FileFixtures.h"
#include "support/TempFolder.h"

namespace vanix {
namespace {

using test::WideExists;

// Gives the file's raw content: nothing is decoded or trimmed, so a byte-order mark or a stray
// line break counts in a comparison. An empty file gives "".
std::string BytesOf(const std::wstring &path) {
  const std::vector<std::uint8_t> bytes = test::ReadWideFile(path);
  return {bytes.begin(), bytes.end()};
}

// What both programs hand the session: the program's engine.
bool EraseWithTheEngine(const std::wstring &file) { return EraseWithProgramEngine(file).erased; }

// A policy set in which the log mode alone is fixed, with the machine as its scope. The other
// policies keep their defaults, so a test that uses it sees the effect of this one setting.
Policies LogPolicy(PolicyLogMode mode) {
  Policies policies;
  policies.logMode = Fixed<PolicyLogMode>{mode, PolicyScope::Machine};
  return policies;
}

class ActivityLogSessionTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The paths below are joined without a separator, so this one has to end in a backslash. An
    // empty one must stop the set-up here: appData_ + L"Trelvik" would then be a relative path,
    // and RemoveTree would work on the current folder.
    appData_ = KnownFolderPath(FOLDERID_RoamingAppData);
    ASSERT_FALSE(appData_.empty());
    dataFolder_ = appData_ + L"Trelvik\\Vanix\\";
    logFile_ = dataFolder_ + L"Vanix.log";
    // Removes the parent folder, not just Vanix, because a portable close is expected to take both
    // away. Each test so starts with neither folder present.
    test::RemoveTree(appData_ + L"Trelvik");
  }
  void TearDown() override { test::RemoveTree(appData_ + L"Trelvik"); }

  // A program beside the test: the data folder is the user's all the same.
  std::wstring Executable() const { return program_.WidePath() + L"vanix.exe"; }

  test::TempFolder program_;
  std::wstring appData_, dataFolder_, logFile_;
};

TEST_F(ActivityLogSessionTest, BothProgramsWriteTheDataFoldersVanixLog) {
  for (const wchar_t *program : {L"vanix.exe", L"vanixc.exe"}) {
    const std::wstring executable = program_.WidePath() + program;
    EXPECT_EQ(ActivityLogFileName(executable), logFile_) << WideToUtf8(program);
    ActivityLogSession session(executable, Policies{}, true, EraseWithTheEngine);
    EXPECT_EQ(session.FileName(), logFile_);
    session.Write(L"written by the session", LogLevel::Info);
    // Read while the session is still open, so the line has to reach the disk at the Write and not
    // at the session's end.
    EXPECT_NE(BytesOf(logFile_).find("written by the session"), std::string::npos) << WideToUtf8(program);
  }
}

TEST_F(ActivityLogSessionTest, AFileThatIsNotOursIsNeverTouched) {
  const struct {
    const char *what;
    Policies policies;
    bool fileOurs;
  } cases[] = {
      {"turned off by a policy", LogPolicy(PolicyLogMode::Off), true},
      {"owned by a running window", Policies{}, false},
  };
  // Either reason must be enough by itself: the policy case says the file is ours, and the
  // running-window case has no policy set.
  for (const auto &c : cases) {
    test::CreateWideFolder(appData_ + L"Trelvik");
    test::CreateWideFolder(dataFolder_);
    test::WriteWideFileText(logFile_, "an earlier run's lines");
    {
      // This eraser only counts its calls and reports success. EraseFile's true could therefore
      // come from it too, and the zero count at the end shows that the session answered without
      // asking it.
      int erases = 0;
      ActivityLogSession session(
          Executable(), c.policies, true,
          [&](const std::wstring &) {
            ++erases;
            return true;
          },
          c.fileOurs);
      EXPECT_FALSE(session.WritesFile()) << c.what;
      EXPECT_TRUE(session.FileName().empty()) << c.what;
      session.Write(L"kept in memory", LogLevel::Info);
      EXPECT_EQ(session.Log().Lines().size(), 1u) << c.what;
      EXPECT_TRUE(session.EraseFile()) << c.what; // nothing of ours to erase
      // The portable close is the stronger one, as it removes the data folder where the log is
      // ours. Here it must leave both the folder and the text in it.
      session.Close(true);
      EXPECT_EQ(erases, 0) << c.what;
    }
    // Compared after the session's scope has ended, so a save made by its destructor would show up
    // here as well.
    EXPECT_EQ(BytesOf(logFile_), "an earlier run's lines") << c.what;
  }
}

TEST_F(ActivityLogSessionTest, EraseKeepsTheLinesAndTheNextSaveWritesTheFileAnew) {
  ActivityLogSession session(Executable(), Policies{}, true, EraseWithTheEngine);
  session.Write(L"first", LogLevel::Info);
  session.Write(L"second", LogLevel::Error);
  // Proves that there is a file to erase. Without it, the check that the file is gone would also
  // pass for a session that never wrote one.
  ASSERT_NE(BytesOf(logFile_).find("second"), std::string::npos);
  EXPECT_TRUE(session.EraseFile());
  EXPECT_FALSE(WideExists(logFile_));
  EXPECT_EQ(test::WideNames(dataFolder_), std::vector<std::wstring>{}) << "no file under a random name";
  EXPECT_EQ(session.Log().Lines().size(), 2u);
  // The erase removes the file but not the lines in memory. The next write puts out all held
  // lines, which is why "first", written before the erase, is found again next to "third".
  session.Write(L"third", LogLevel::Info);
  const std::string text = BytesOf(logFile_);
  EXPECT_NE(text.find("first"), std::string::npos);
  EXPECT_NE(text.find("third"), std::string::npos);
}

// With no eraser the session has a file but no means to erase it, so EraseFile must say false and
// leave the text in place. A session that writes no file answers true instead, since it has
// nothing to erase.
TEST_F(ActivityLogSessionTest, WithoutAnEraserTheTextIsNotTakenForGone) {
  ActivityLogSession session(Executable(), Policies{}, true, nullptr);
  session.Write(L"a line", LogLevel::Info);
  EXPECT_FALSE(session.EraseFile());
  EXPECT_NE(BytesOf(logFile_).find("a line"), std::string::npos);
}

TEST_F(ActivityLogSessionTest, CloseLeavesAnEmptyFileInstalledAndNoDataFolderPortable) {
  // The installed round comes first, so the portable round begins with the empty file that the
  // first one left in the data folder.
  for (const bool portable : {false, true}) {
    {
      ActivityLogSession session(Executable(), Policies{}, true, EraseWithTheEngine);
      session.Write(L"C:\\Users\\ana\\secret plans.docx erased", LogLevel::Info);
      ASSERT_FALSE(BytesOf(logFile_).empty());
      EXPECT_TRUE(session.Close(portable));
      EXPECT_TRUE(session.Log().Lines().empty());
      // Nothing makes the file again: no line, and not the save at the end.
      session.Write(L"after the close", LogLevel::Info);
    }
    // Looked at only after the destructor has run. The portable round must lose the Vanix folder
    // and its parent Trelvik, not just the log.
    if (portable) {
      EXPECT_FALSE(WideExists(dataFolder_));
      EXPECT_FALSE(WideExists(appData_ + L"Trelvik"));
    } else {
      // An installed close has to leave a file of length zero, so a missing file is a failure here
      // and not another form of empty.
      ASSERT_TRUE(WideExists(logFile_));
      EXPECT_EQ(BytesOf(logFile_), "");
    }
  }
}

TEST_F(ActivityLogSessionTest, APortableCloseLeavesTheUsersFileAndItsFolder) {
  {
    ActivityLogSession session(Executable(), Policies{}, true, EraseWithTheEngine);
    session.Write(L"a line", LogLevel::Info);
    // A foreign file in the data folder, written while the session is open. The close may then
    // remove its own log, but neither this file nor the folder that holds it.
    test::WriteWideFileText(dataFolder_ + L"mine.txt", "the user's own");
    session.Close(true);
  }
  EXPECT_FALSE(WideExists(logFile_));
  EXPECT_EQ(BytesOf(dataFolder_ + L"mine.txt"), "the user's own");
}

TEST_F(ActivityLogSessionTest, AFileAnotherProgramHoldsIsNotTakenForErased) {
  ActivityLogSession session(Executable(), Policies{}, true, EraseWithTheEngine);
  session.Write(L"a line", LogLevel::Info);
  {
    // Reading, and letting others read and write: the lines can still be
    // saved, but the engine's exclusive open is refused.
    const test::FileHolder holder(logFile_, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_TRUE(holder.Holding());
    // A failed erase changes nothing in memory: the line is still held, and the close that follows
    // has to deal with the same file again.
    EXPECT_FALSE(session.EraseFile());
    EXPECT_EQ(session.Log().Lines().size(), 1u);
    // The result tells whether the erase worked, not whether text is left. The holder shares
    // writing, so the file can still be emptied while it is held, and the close returns false with
    // the file already at length zero.
    EXPECT_FALSE(session.Close(false));
    // Emptied all the same, and let go.
    EXPECT_TRUE(session.Log().Lines().empty());
    EXPECT_EQ(BytesOf(logFile_), "");
  }
}

} // namespace
} // namespace vanix
