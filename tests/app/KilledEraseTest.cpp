// An erase killed for real in its second pass, then the next starts: the
// window lists the file again with the reason, vanixc names it on stderr and
// in its --log, neither erases it by itself, and while the killed erase still
// ran no start took it for interrupted.
//
// The erase runs in a second process (this program again, in its victim
// test): the engine with the program's own record, held by its OnWritten
// hook once the second pass has written its first block, and ended with
// TerminateProcess from here.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdlib>

#include "VanixStartFixture.h"
#include "erase/run/EraseRecordFile.h"
#include "erase/engine/U_Amnesia.h"
#include "settings/SettingsStore.h"
#include "shell/U_UnicodeUtils.h"
#include "shell/WidePath.h"

namespace vanix {
namespace {

constexpr char kVictimVariable[] = "VANIX_KILLED_ERASE_FILE";
constexpr char kHeldVariable[] = "VANIX_KILLED_ERASE_HELD";
constexpr std::uint64_t kVictimSize = 3 << 20; // three blocks of a pass

std::wstring DataFolder() { return GetDataFolder(WideModuleFileName(nullptr), kProductName); }

std::vector<std::wstring> RecordFiles() {
  std::vector<std::wstring> records;
  for (const std::wstring &name : test::WideNames(DataFolder()))
    if (IsEraseRecordFileName(name))
      records.push_back(name);
  return records;
}

void RemoveRecordFiles() {
  for (const std::wstring &name : RecordFiles())
    ::DeleteFileW((DataFolder() + name).c_str());
}

// The victim: erases the file named in the environment with the program's
// record and stops in the middle of the second pass until it is killed. Run
// only as the second process (disabled in this program's own run).
TEST(KilledEraseVictim, DISABLED_HeldInItsSecondPass) {
  const char *victim = std::getenv(kVictimVariable);
  const char *held = std::getenv(kHeldVariable);
  if (!victim || !held)
    GTEST_SKIP() << "started by the killed-erase test only";
  const KernelHandle heldEvent(::OpenEventA(EVENT_MODIFY_STATE, FALSE, held));
  ASSERT_TRUE(heldEvent.valid());
  TEraseRecordFile record(DataFolder());
  TAmnesia engine;
  engine.MoveToRandomName = true;
  engine.Witness = &record;
  std::uint64_t written = 0;
  engine.OnWritten = [&](std::uint64_t bytes) {
    written += bytes;
    if (written > kVictimSize && written - bytes <= kVictimSize) {
      ::SetEvent(heldEvent.get());
      ::Sleep(test::kLimitMs); // killed long before
    }
  };
  engine.Erase(Utf8ToWide(victim), kEraseThreeTimes, true);
  ADD_FAILURE() << "the erase was not killed";
}

struct Outcome {
  DWORD exit = 0xFFFFFFFF;
  std::string err;
};

// vanixc.exe with `arguments`, its stderr in a file (UTF-8, as redirected).
Outcome RunVanixc(const std::wstring &arguments, const test::TempFolder &folder) {
  std::wstring program = Utf8ToWide(VANIXC_EXE);
  std::replace(program.begin(), program.end(), L'/', L'\\');
  std::wstring commandLine = QuoteCommandLineArgument(L"Z:" + program) + L" " + arguments;
  const std::wstring errPath = folder.WidePath() + L"stderr.txt";
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  Outcome outcome;
  {
    const FileHandle err(::CreateFileW(errPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                       &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = err.get();
    startup.hStdError = err.get();
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                          folder.WidePath().c_str(), &startup, &process)) {
      ADD_FAILURE() << "vanixc.exe did not start: " << ::GetLastError();
      return outcome;
    }
    const KernelHandle processHandle(process.hProcess), thread(process.hThread);
    if (::WaitForSingleObject(process.hProcess, 2 * test::kLimitMs) != WAIT_OBJECT_0) {
      ::TerminateProcess(process.hProcess, 99);
      ADD_FAILURE() << "vanixc.exe did not end";
    }
    ::GetExitCodeProcess(process.hProcess, &outcome.exit);
  }
  outcome.err = test::ReadText(WideToUtf8(errPath));
  return outcome;
}

std::size_t Occurrences(const std::string &text, const std::string &part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++count;
  return count;
}

class KilledErase : public test::VanixStart {
protected:
  void SetUp() override {
    VanixStart::SetUp();
    RemoveRecordFiles();
  }
  void TearDown() override {
    VanixStart::TearDown();
    RemoveRecordFiles();
  }

  // This program again, as the victim, erasing `file`; `held` is signalled
  // once it is in the second pass.
  KernelHandle StartVictim(const std::wstring &file, const std::string &heldName) {
    std::wstring commandLine = QuoteCommandLineArgument(WideModuleFileName(nullptr)) +
                               L" --gtest_also_run_disabled_tests --gtest_filter=KilledEraseVictim.*";
    ::SetEnvironmentVariableA(kVictimVariable, WideToUtf8(file).c_str());
    ::SetEnvironmentVariableA(kHeldVariable, heldName.c_str());
    // A killed victim must not leave this run's premature-exit mark behind.
    char exitFile[MAX_PATH] = {};
    const DWORD saved = ::GetEnvironmentVariableA("TEST_PREMATURE_EXIT_FILE", exitFile, MAX_PATH);
    ::SetEnvironmentVariableA("TEST_PREMATURE_EXIT_FILE", nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    const BOOL started = ::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                          nullptr, &startup, &process);
    ::SetEnvironmentVariableA(kVictimVariable, nullptr);
    ::SetEnvironmentVariableA(kHeldVariable, nullptr);
    if (saved > 0 && saved < MAX_PATH)
      ::SetEnvironmentVariableA("TEST_PREMATURE_EXIT_FILE", exitFile);
    if (!started)
      return KernelHandle();
    ::CloseHandle(process.hThread);
    return KernelHandle(process.hProcess);
  }
};

TEST_F(KilledErase, IsNamedByTheWindowAndByVanixcAndErasedOnlyWhenAsked) {
  const std::wstring victim = folder_.WidePath() + L"Bericht \u00FC\u65E5.bin";
  test::WriteWideFile(victim, std::vector<std::uint8_t>(kVictimSize, 'S'));
  const std::wstring other = MakeFile("other.txt");
  // A second record, of a file a killed erase had moved to its random name.
  const std::wstring movedFrom = folder_.WidePath() + L"moved.txt";
  const std::wstring movedTo = folder_.WidePath() + L"Zz9yXx8wVv7uTt6sRr5q";
  test::WriteWideFileText(movedTo, "half overwritten");
  {
    const std::string bytes = FormatEraseRecord({movedFrom, movedTo});
    test::WriteWideFile(DataFolder() + EraseRecordFileName("AAAAAAAAAAAAAAAAAAAA"),
                        std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
  }

  const std::string heldName = "VanixKilledEraseHeld" + std::to_string(::GetCurrentProcessId());
  const KernelHandle held(::CreateEventA(nullptr, TRUE, FALSE, heldName.c_str()));
  const KernelHandle victimProcess = StartVictim(victim, heldName);
  ASSERT_TRUE(victimProcess.valid());
  HANDLE waits[] = {held.get(), victimProcess.get()};
  ASSERT_EQ(::WaitForMultipleObjects(2, waits, FALSE, test::kLimitMs), WAIT_OBJECT_0)
      << "the victim did not reach its second pass";

  // While the erase still runs, a start does not take it for interrupted.
  const Outcome during = RunVanixc(L"-n other.txt", folder_);
  EXPECT_EQ(during.exit, 0u) << during.err;
  EXPECT_EQ(Occurrences(during.err, "interrupted"), 1u) << during.err; // the moved file's only
  EXPECT_EQ(during.err.find(WideToUtf8(victim)), std::string::npos) << during.err;

  ASSERT_TRUE(::TerminateProcess(victimProcess.get(), 9));
  ASSERT_EQ(::WaitForSingleObject(victimProcess.get(), test::kLimitMs), WAIT_OBJECT_0);
  DWORD code = 0;
  ::GetExitCodeProcess(victimProcess.get(), &code);
  ASSERT_EQ(code, 9u);
  // Killed in the second pass: its first block 0x55, the rest still 0xAA,
  // under its own name.
  const std::vector<std::uint8_t> left = test::ReadWideFile(victim);
  ASSERT_EQ(left.size(), kVictimSize);
  EXPECT_EQ(left.front(), 0x55);
  EXPECT_EQ(left.back(), 0xAA);

  const std::string reason = kInterruptedEraseReason;
  {
    // The window lists both again, with the reason as the row's message.
    test::Instance &window = StartAndWait({});
    ASSERT_TRUE(test::WaitFor([&] { return window.Files().size() == 2; }));
    const std::wstring shownMoved = movedFrom + L" (now Zz9yXx8wVv7uTt6sRr5q)";
    std::vector<std::wstring> files = window.Files();
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::wstring>{victim, shownMoved}));
    const std::vector<std::wstring> messages = test::RemoteListColumn(window.List(), 2);
    EXPECT_EQ(messages, (std::vector<std::wstring>(2, Utf8ToWide(reason))));
    const std::string log = LogText();
    EXPECT_NE(log.find("Not erased : " + WideToUtf8(victim) + " : " + reason), std::string::npos) << log;
    EXPECT_NE(log.find("Not erased : " + WideToUtf8(movedFrom) + " : " + reason + " (the file is now " +
                       WideToUtf8(movedTo) + ")"),
              std::string::npos)
        << log;
    window.Close();
  }

  // vanixc names them on stderr and in its --log; this run's own file is
  // erased, the named ones are not, and the exit code is this run's.
  const Outcome after = RunVanixc(L"--log run.jsonl other.txt", folder_);
  EXPECT_EQ(after.exit, 0u) << after.err;
  EXPECT_NE(after.err.find("vanixc: " + WideToUtf8(victim) + ": " + reason), std::string::npos) << after.err;
  EXPECT_NE(after.err.find("vanixc: " + WideToUtf8(movedFrom) + ": " + reason + " (the file is now " +
                           WideToUtf8(movedTo) + ")"),
            std::string::npos)
      << after.err;
  const std::string json = test::ReadText(WideToUtf8(folder_.WidePath() + L"run.jsonl"));
  EXPECT_EQ(Occurrences(json, "\"result\":\"interrupted\",\"reason\":\"" + reason + "\""), 2u) << json;
  EXPECT_EQ(Occurrences(json, "\"result\":\"erased\""), 1u) << json;
  EXPECT_FALSE(test::WideExists(other));
  EXPECT_EQ(test::ReadWideFile(victim), left) << "named, never erased by itself";
  EXPECT_TRUE(test::WideExists(movedTo));

  // Erased when asked; then the records go and no start names them again.
  EXPECT_EQ(
      RunVanixc(QuoteCommandLineArgument(victim) + L" " + QuoteCommandLineArgument(movedTo), folder_).exit,
      0u);
  EXPECT_FALSE(test::WideExists(victim));
  const std::wstring last = MakeFile("last.txt");
  const Outcome clean = RunVanixc(L"last.txt", folder_);
  EXPECT_EQ(clean.exit, 0u);
  EXPECT_EQ(clean.err.find("interrupted"), std::string::npos) << clean.err;
  EXPECT_TRUE(RecordFiles().empty());
}

// vanixc keeps its record while it erases (seen from here while it runs) and
// removes it when it ends.
TEST_F(KilledErase, VanixcKeepsItsRecordWhileItErases) {
  const std::wstring many = folder_.WidePath() + L"many";
  test::CreateWideFolder(many);
  for (int i = 0; i < 1000; ++i)
    test::WriteWideFileText(many + L"\\f" + std::to_wstring(i) + L".txt", "x");
  std::wstring program = Utf8ToWide(VANIXC_EXE);
  std::replace(program.begin(), program.end(), L'/', L'\\');
  std::wstring commandLine = QuoteCommandLineArgument(L"Z:" + program) + L" -r -q many";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               folder_.WidePath().c_str(), &startup, &process));
  const KernelHandle processHandle(process.hProcess), thread(process.hThread);
  // Until it is seen, or vanixc has ended without it (a failure).
  bool seen = false;
  while (!seen && ::WaitForSingleObject(process.hProcess, 0) == WAIT_TIMEOUT)
    seen = !RecordFiles().empty();
  ASSERT_EQ(::WaitForSingleObject(process.hProcess, 2 * test::kLimitMs), WAIT_OBJECT_0);
  DWORD code = 0;
  ::GetExitCodeProcess(process.hProcess, &code);
  EXPECT_EQ(code, 0u);
  EXPECT_TRUE(seen) << "no record while vanixc erased";
  EXPECT_FALSE(test::WideExists(many));
  EXPECT_TRUE(RecordFiles().empty());
}

} // namespace
} // namespace vanix
