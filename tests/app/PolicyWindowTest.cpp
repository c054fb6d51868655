// The main window under the organisation's policies, set in the test
// prefix's real registry (both keys): what it shows fixed, and that it obeys.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <functional>

#include "MainWindowFixture.h"
#include "log/U_Log.h"
#include "resource.h"
#include "settings/PolicyFixture.h"
#include "shell/Handles.h"
#include "shell/WidePath.h"
#include "support/FileFixtures.h"
#include "support/TempFolder.h"

namespace vanix::test {
namespace {

constexpr PolicyScope M = PolicyScope::Machine;
constexpr PolicyScope U = PolicyScope::User;
// Goes before the tab that separates an item's label from its shortcut, so "Check for
// update...\tCtrl+G" becomes label, reason, tab, "Ctrl+G". An item without a shortcut simply ends
// with it.
const std::string kFixed = " (set by your organisation's policy)";

// Policies sit in the registry, where they would outlast the test that set them, so they are
// cleared on both sides of every test. A test writes its policies first and starts the window
// afterwards, then reads the effect from the menu, the log lines and the status line.
class PolicyWindow : public MainWindowFixture {
protected:
  void SetUp() override {
    // Comes before the base set-up, so that a policy left by a run that broke off cannot reach
    // this test.
    ClearPolicies();
    MainWindowFixture::SetUp();
  }
  void TearDown() override {
    MainWindowFixture::TearDown();
    ClearPolicies();
  }

  std::string ItemText(UINT id) const {
    // Zeroed, so an id that is not in the menu gives an empty string. Text beyond 255 characters
    // is cut off.
    wchar_t text[256] = {};
    ::GetMenuStringW(dlg_->MainMenu(), id, text, 256, MF_BYCOMMAND);
    return WideToUtf8(text);
  }
  bool ItemGreyed(UINT id) const {
    // For an id that is not in the menu GetMenuState returns -1, which has every bit set, so such
    // an item reads as greyed too.
    return (::GetMenuState(dlg_->MainMenu(), id, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)) != 0;
  }
  // Counts lines, not occurrences: a line that holds the part twice still adds 1.
  std::size_t LogLinesWith(const std::string &part) const {
    std::size_t count = 0;
    for (const std::string &line : dlg_->Log()->Lines())
      count += line.find(part) != std::string::npos ? 1 : 0;
    return count;
  }
  // rfind with position 0 can match only at the start, so the line must begin with "Error" and a
  // tab; the part may then stand anywhere in it.
  std::size_t ErrorLinesWith(const std::string &part) const {
    std::size_t count = 0;
    for (const std::string &line : dlg_->Log()->Lines())
      count += line.rfind("Error\t", 0) == 0 && line.find(part) != std::string::npos ? 1 : 0;
    return count;
  }
  std::string DataFolderLog() const { return AppData() + "Trelvik\\Vanix\\Vanix.log"; }
};

struct Case {
  const char *what;
  std::function<void()> write; // policies and user settings before the start
  std::function<void()> check;
};

TEST_F(PolicyWindow, WhatIsFixedIsGreyedWithItsReasonAndObeyed) {
  // A window per case, each started afresh.
  const Case cases[] = {
      {"no policy: everything as the user has it", [this] { SetString(kProductKey, "LogMode", "1"); },
       [this] {
         EXPECT_FALSE(ItemGreyed(IDM_CHECKFORUPDATE));
         EXPECT_EQ(ItemText(IDM_CHECKFORUPDATE), "Check for update...\tCtrl+G");
         EXPECT_FALSE(ItemGreyed(IDM_WIPEFREESPACE));
         EXPECT_FALSE(ItemGreyed(IDM_OPENLOGFILE));
         EXPECT_TRUE(dlg_->Log()->Enabled());
         EXPECT_FALSE(dlg_->LogFileName().empty());
         EXPECT_EQ(dlg_->Passes(), 3);
         // The trailing blank makes this match both "Policy : ..." and "Policy value ignored :
         // ...", so zero means that neither kind was logged.
         EXPECT_EQ(LogLinesWith("Policy "), 0u);
         EXPECT_EQ(LogLinesWith("Self update check..."), 1u);
         EXPECT_EQ(dlg_->TrailLevel(), EventTrailLevel::Off)
             << "a portable copy (no uninstall entry here) records nothing";
       }},
      {"the machine fixes everything a user sees",
       [this] {
         SetString(kProductKey, "LogMode", "1"); // the user's full logging, overridden
         // The user's 1 alone would turn the log on, as the first case shows, so a disabled log
         // here can only come from the policy.
         SetPolicy(M, "LogMode", 2);
         SetPolicy(M, "Passes", 1);
         SetPolicy(M, "UpdateCheck", 0);
         SetPolicy(M, "FreeSpaceWipe", 0);
         SetPolicy(U, "UpdateCheck", 1); // the machine's wins
       },
       [this] {
         for (const UINT id : {IDM_CHECKFORUPDATE, IDM_WIPEFREESPACE, IDM_OPENLOGFILE, IDM_CLEANLOGFILE})
           EXPECT_TRUE(ItemGreyed(id)) << id;
         EXPECT_EQ(ItemText(IDM_CHECKFORUPDATE), "Check for update..." + kFixed + "\tCtrl+G");
         EXPECT_EQ(ItemText(IDM_WIPEFREESPACE), "&Wipe free space..." + kFixed);
         EXPECT_EQ(ItemText(IDM_OPENLOGFILE), "&Open log file" + kFixed + "\tCtrl+L");
         // One sentence gathers all four fixed settings, and a single pass is worded in the
         // singular.
         EXPECT_EQ(
             test::WindowText(dlg_->StatusLine()),
             "Set by your organisation's policy: 1 overwrite pass, no activity log file, no update check, no "
             "free-space wipe.");
         EXPECT_FALSE(dlg_->Log()->Enabled());
         EXPECT_TRUE(dlg_->LogFileName().empty());
         EXPECT_EQ(dlg_->Passes(), 1);
         EXPECT_EQ(LogLinesWith("Self update check..."), 0u) << "no start-up check";
         EXPECT_FALSE(dlg_->UpdateCheckRunning());
         EXPECT_EQ(LogLinesWith("Policy : UpdateCheck = 0 (HKEY_LOCAL_MACHINE)"), 1u);
         EXPECT_EQ(LogLinesWith("Policy : Passes = 1 (HKEY_LOCAL_MACHINE)"), 1u);
         // The menu's command and its shortcut do nothing either.
         ::SendMessageW(dlg_->Handle(), WM_COMMAND, IDM_CHECKFORUPDATE, 0);
         // SendMessage returns once the window has handled the command, so the state can be read
         // at once. Greying an item does not stop a WM_COMMAND that is sent directly, so the
         // handler has to refuse by itself.
         EXPECT_FALSE(dlg_->UpdateCheckRunning());
         // Called past the menu, so the refusal and its log line must come from the method itself.
         dlg_->StartFreeSpaceWipe(L"C:");
         EXPECT_FALSE(dlg_->Wiping());
         EXPECT_EQ(LogLinesWith("Free space not wiped : C: : the free-space wipe is turned off by your "
                                "organisation's policy"),
                   1u);
         EXPECT_FALSE(WideFileExists(AnsiToWide(DataFolderLog()))) << "no log file is written";
       }},
      {"a user's policy key over settings.ini, in portable mode",
       [this] {
         // This file is what sets the case apart as portable; the loop deletes it before each
         // case.
         test::WriteFileBytes(iniPath_, {'[', 'S', 'e', 't', 't', 'i', 'n', 'g', 's', ']',  '\r', '\n',
                                         'L', 'o', 'g', 'M', 'o', 'd', 'e', '=', '1', '\r', '\n'});
         SetPolicy(U, "LogMode", 0);
       },
       [this] {
         // The policy overrides the setting without rewriting it: the imported "1" stays stored
         // while the log is off.
         EXPECT_EQ(StringOf(kProductKey, "LogMode"), "1") << "settings.ini was imported";
         EXPECT_FALSE(dlg_->Log()->Enabled()) << "and the policy wins over it";
         EXPECT_EQ(LogLinesWith("Policy : LogMode = 0 (HKEY_CURRENT_USER)"), 1u);
         EXPECT_EQ(test::WindowText(dlg_->StatusLine()).find("Set by"), std::string::npos)
             << "nothing a user notices is fixed";
       }},
      {"wrong values are ignored and said once",
       [this] {
         SetString(kProductKey, "LogMode", "1");
         // Stored as text. If the "0" were read as a number the log would be off, but the check
         // expects it on, so the type alone rules the value out.
         SetPolicyText(M, "LogMode", L"0");
         SetPolicy(M, "Passes", 2);
         SetPolicy(U, "UpdateCheck", 7);
       },
       [this] {
         EXPECT_TRUE(dlg_->Log()->Enabled()) << "the user's setting stands";
         EXPECT_EQ(dlg_->Passes(), 3);
         EXPECT_FALSE(ItemGreyed(IDM_CHECKFORUPDATE));
         EXPECT_EQ(LogLinesWith("Policy value ignored : "), 3u);
         // The same count as for all such lines: each of the three values is reported once, and
         // none at a lower level.
         EXPECT_EQ(ErrorLinesWith("Policy value ignored : "), 3u) << "as errors";
         EXPECT_EQ(
             LogLinesWith("HKEY_LOCAL_MACHINE\\SOFTWARE\\Policies\\Trelvik\\Vanix\\Passes : 2 is not 1 or 3"),
             1u);
         EXPECT_EQ(
             LogLinesWith("HKEY_CURRENT_USER\\SOFTWARE\\Policies\\Trelvik\\Vanix\\UpdateCheck : 7 is not"),
             1u);
         EXPECT_EQ(
             LogLinesWith("Policy value ignored : HKEY_LOCAL_MACHINE\\SOFTWARE\\Policies\\Trelvik\\Vanix\\"
                          "LogMode : of type REG_SZ, not REG_DWORD"),
             1u);
       }},
  };
  // The cases share one fixture, so the loop itself undoes the previous case: first the window,
  // then the policies, the stored data and settings.ini. Only then does the case write its values,
  // which have to be in place before the window starts.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    if (dlg_ && dlg_->Handle())
      ::DestroyWindow(dlg_->Handle());
    // Runs between destroying the window and freeing its object, so messages still queued are
    // handled while the object exists.
    PumpPending();
    dlg_.reset();
    ClearPolicies();
    RemoveMakerData();
    ::DeleteFileA(iniPath_.c_str());
    c.write();
    StartWindow(kNoUpdateServer);
    // Lets the start-up check finish, so its log lines are complete before they are counted. Where
    // the policy turns the check off, the condition holds at once.
    ASSERT_TRUE(PumpUntil([&] { return !dlg_->UpdateCheckRunning(); }));
    c.check();
  }
}

// A value the window cannot use is said in the log, not dropped: a BaseUrl
// that is not text leaves the maker's site (never asked here: no check runs).
TEST_F(PolicyWindow, ABaseUrlThatIsNotTextIsLoggedAsAnError) {
  SetPolicy(M, "UpdateCheck", 0);
  SetString(kProductKey, "LogMode", "1");
  SetDword(kProductKey, "BaseUrl", 1);
  // StartWindow takes an address of its own, so the window is created by hand here, with the
  // BaseUrl value as it was just written.
  dlg_ = std::make_unique<TMainDlg>(::GetModuleHandleW(nullptr));
  ASSERT_TRUE(dlg_->Create(SW_SHOWNORMAL));
  ASSERT_TRUE(PumpUntil([&] { return dlg_->SetUpDone(); }));
  EXPECT_EQ(ErrorLinesWith("BaseUrl not used : "), 1u);
  EXPECT_FALSE(dlg_->UpdateCheckRunning());
}

// A run under Passes = 1 and EventTrail = 2: one pass per file, and the
// trail names the file that failed.
TEST_F(PolicyWindow, ARunTakesThePassesAndTheTrailOfThePolicy) {
  SetPolicy(M, "Passes", 1);
  SetPolicy(M, "EventTrail", 2);
  StartWindow(kNoUpdateServer);
  TempFolder folder;
  const std::string plain = folder / "plain.txt";
  // The percent signs and the "%1" could be taken for placeholders when a message is formatted;
  // the trail is expected to carry the name unchanged.
  const std::string held = folder / "held 100% %1.txt";
  test::WriteFileBytes(plain, std::vector<std::uint8_t>(5000, 'x'));
  test::WriteFileBytes(held, std::vector<std::uint8_t>(10, 'x'));
  // Share mode 0 makes every other attempt to open the file fail for as long as this handle lives,
  // so it has to stay open until the run has ended.
  const FileHandle holder(::CreateFileA(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(holder.valid());
  // Atomic, so the count is right whichever thread calls the hook.
  std::atomic<int> passes{0};
  dlg_->SetEraseStepHook([&](EraseStep step) { passes += step == EraseStep::Pass ? 1 : 0; });
  std::vector<TrailEvent> events;
  dlg_->SetTrailHook(
      [&](const std::vector<TrailEvent> &batch) { events.insert(events.end(), batch.begin(), batch.end()); });
  dlg_->AddFile(AnsiToWide(plain));
  dlg_->AddFile(AnsiToWide(held));
  // Has to exist before the click, so that it can answer the box the run brings up.
  BoxAnswerer boxes;
  ::SendMessageW(dlg_->DeleteButton(), BM_CLICK, 0, 0);
  ASSERT_TRUE(PumpUntil([&] { return boxes.Count() > 0 && !dlg_->TimerOn(); }));

  EXPECT_EQ(passes.load(), 1) << "one pass over the one file that could be opened";
  EXPECT_FALSE(WideFileExists(AnsiToWide(plain)));
  // An ASSERT, since the lines below index both events. Batches are appended as they arrive, so
  // the failed file must come before the summary of the run.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0], (TrailEvent{kEventItemFailed,
                                   TrailEventType::Error,
                                   {L"vanix.exe", AnsiToWide(held), L"in use by another program"}}));
  EXPECT_EQ(events[1].id, kEventRunIncomplete);
  EXPECT_EQ(events[1].type, TrailEventType::Warning);
  // The string at index 7 is compared with itself, which leaves its value open while the seven
  // before it are fixed. "5000" is the size of plain.txt; the 10 bytes of the held file are not in
  // it.
  EXPECT_EQ(
      std::vector<std::wstring>(events[1].strings.begin(), events[1].strings.begin() + 8),
      (std::vector<std::wstring>{L"vanix.exe", L"1", L"1", L"0", L"0", L"0", L"5000", events[1].strings[7]}));
  EXPECT_EQ(events[1].strings[8], L"ran to its end");
}

} // namespace
} // namespace vanix::test
