// The free-space wipe through the window on a small image (window_wipe.sh
// mounts it, names its drive in VANIX_WIPE_DRIVE and looks at the raw image
// afterwards): chosen in the drive list and answered Yes, stopped in the
// middle, and a close during the wipe, answered No and then Yes. Every box is
// answered by what it asks about: Yes only ever for the test's drive.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <ole2.h>

#include <atomic>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "app/U_MainDlg.h"
#include "erase/freespace/FreeSpaceFill.h"
#include "resource.h"
#include "log/U_Log.h"
#include "settings/PolicyFixture.h"
#include "settings/SettingsFixture.h"
#include "shell/Handles.h"
#include "shell/U_UnicodeUtils.h"
#include "shell/WidePath.h"
#include "support/GuiDriver.h"
#include "MainWindowFixture.h"
#include "WindowWorkGate.h"

namespace vanix {
namespace {

using test::BoxAnswerer;
using test::PumpUntil;

using WipeGate = test::WindowWorkGate;

class WindowWipe : public ::testing::Test {
protected:
  void SetUp() override {
    const char *drive = std::getenv("VANIX_WIPE_DRIVE");
    ASSERT_NE(drive, nullptr) << "run by window_wipe.sh, which mounts the image and names its drive";
    drive_ = AnsiToWide(drive);
    // Never anything but a small test image: a wipe fills the drive.
    ULARGE_INTEGER available{}, total{}, totalFree{};
    ASSERT_TRUE(::GetDiskFreeSpaceExW((drive_ + L"\\").c_str(), &available, &total, &totalFree));
    ASSERT_LE(totalFree.QuadPart, 1ull << 30) << "refused: more than 1 GiB free is not a test image";
    fillFolder_ = drive_ + L"\\" + std::wstring(kFillFolderName);
    freeBefore_ = available.QuadPart;

    ASSERT_TRUE(SUCCEEDED(::OleInitialize(nullptr)));
    // A portable copy records no events unless a policy asks.
    test::ClearPolicies();
    test::SetPolicy(PolicyScope::Machine, "EventTrail", 1);
    test::StartQuietWindow(dlg_);
    dlg_->SetTrailHook([this](const std::vector<TrailEvent> &batch) {
      events_.insert(events_.end(), batch.begin(), batch.end());
    });
    boxes_.AnswerWith([this](HWND box) { Answer(box); });
  }

  void TearDown() override {
    if (dlg_ && dlg_->Handle())
      ::DestroyWindow(dlg_->Handle());
    test::PumpPending();
    dlg_.reset();
    ::OleUninitialize();
    test::ClearPolicies();
  }

  // The drive list: the test's drive, Wipe. The wipe's question: Yes for the
  // test's drive only. The close's question: closeAnswer_.
  void Answer(HWND box) {
    if (const HWND list = ::GetDlgItem(box, IDC_DRIVE_LIST)) {
      const std::wstring wanted = drive_ + L"\t";
      const auto count = static_cast<int>(::SendMessageW(list, LB_GETCOUNT, 0, 0));
      for (int item = 0; item < count; ++item) {
        wchar_t line[128] = {};
        if (::SendMessageW(list, LB_GETTEXTLEN, item, 0) < 127)
          ::SendMessageW(list, LB_GETTEXT, item, reinterpret_cast<LPARAM>(line));
        if (std::wstring_view(line).substr(0, wanted.size()) == wanted) {
          ::SendMessageW(list, LB_SETCURSEL, item, 0);
          BoxAnswerer::PressButton(box, IDOK);
          return;
        }
      }
      BoxAnswerer::PressButton(box, IDCANCEL);
      return;
    }
    if (test::WindowText(box) == "Vanix" && ::GetDlgItem(box, IDYES)) {
      const std::wstring wipeQuestion = L"Overwrite the free space of " + drive_ + L" (";
      const std::vector<test::SeenBox> seen = boxes_.Seen();
      const std::string asked = seen.empty() ? "" : seen.back().text;
      if (Utf8ToWide(asked).rfind(wipeQuestion, 0) == 0) {
        BoxAnswerer::PressButton(box, IDYES);
        return;
      }
      BoxAnswerer::PressButton(box, asked.rfind("The free space of ", 0) == 0 ? closeAnswer_.load() : IDNO);
      return;
    }
    BoxAnswerer::PressButton(box, IDOK);
  }

  void StartFromTheMenu() {
    ::SendMessageW(dlg_->Handle(), WM_COMMAND, IDM_WIPEFREESPACE, 0);
    ASSERT_TRUE(dlg_->Wiping()) << "the drive list and the question lead to the wipe";
  }

  bool FillFolderExists() const {
    return ::GetFileAttributesW(fillFolder_.c_str()) != INVALID_FILE_ATTRIBUTES;
  }

  std::uint64_t FreeBytes() const {
    ULARGE_INTEGER available{}, total{}, totalFree{};
    ::GetDiskFreeSpaceExW((drive_ + L"\\").c_str(), &available, &total, &totalFree);
    return available.QuadPart;
  }

  std::string StatusText() const { return test::WindowText(dlg_->StatusLine()); }
  int Position() const { return static_cast<int>(::SendMessageW(dlg_->ProgressBar(), PBM_GETPOS, 0, 0)); }
  bool Logged(const std::string &text) const { return LoggedCount(text) > 0; }
  int LoggedCount(const std::string &text) const {
    int count = 0;
    for (const std::string &line : dlg_->Log()->Lines())
      if (line.find(text) != std::string::npos)
        ++count;
    return count;
  }
  // The log line of a wipe that stopped before its end.
  std::string StoppedLine() const {
    return "Free space not wiped : " + WideToUtf8(drive_) + " : stopped by the user";
  }

  std::wstring drive_;
  std::wstring fillFolder_;
  std::uint64_t freeBefore_ = 0;
  std::atomic<int> closeAnswer_{IDNO};
  BoxAnswerer boxes_;
  std::unique_ptr<TMainDlg> dlg_;
  std::vector<TrailEvent> events_;
};

TEST_F(WindowWipe, StopInTheMiddleRemovesTheFill) {
  WipeGate gate(*dlg_);
  StartFromTheMenu();
  ASSERT_TRUE(gate.WaitUntilHeld());
  EXPECT_TRUE(FillFolderExists());
  EXPECT_EQ(test::WindowText(dlg_->DeleteButton()), "Stop");
  EXPECT_EQ(dlg_->Mode(), WindowMode::Wiping);
  const auto grayed = [&](UINT id) {
    return (::GetMenuState(dlg_->MainMenu(), id, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)) != 0;
  };
  EXPECT_TRUE(grayed(IDM_WIPEFREESPACE)) << "one wipe at a time";
  EXPECT_FALSE(grayed(IDM_ERASERECYCLEBIN)) << "rows may come in during a wipe";
  ::SendMessageW(dlg_->DeleteButton(), BM_CLICK, 0, 0);
  EXPECT_EQ(dlg_->Mode(), WindowMode::Stopping);
  EXPECT_FALSE(::IsWindowEnabled(dlg_->DeleteButton())) << "until the fill is gone";
  gate.Release();
  ASSERT_TRUE(PumpUntil([&] { return !dlg_->Wiping(); }));
  EXPECT_EQ(dlg_->Mode(), WindowMode::Idle);
  EXPECT_FALSE(grayed(IDM_WIPEFREESPACE));
  const std::string stopped = "Free space not wiped : " + WideToUtf8(drive_) + " : stopped by the user";
  EXPECT_EQ(StatusText(), stopped);
  EXPECT_TRUE(Logged(stopped));
  EXPECT_TRUE(Logged("Free space fill of " + WideToUtf8(drive_) + " in "))
      << "the log says where the fill went";
  EXPECT_FALSE(FillFolderExists());
  EXPECT_EQ(FreeBytes(), freeBefore_);
  EXPECT_EQ(test::WindowText(dlg_->DeleteButton()), "Delete");
  EXPECT_EQ(Position(), 0);
  EXPECT_EQ(events_, (std::vector<TrailEvent>{{kEventFreeSpaceNotWiped,
                                               TrailEventType::Error,
                                               {L"vanix.exe", drive_, L"stopped by the user"}}}));
}

// A close answered No lets the wipe run to its end (the raw image is looked
// at afterwards); answered Yes, it stops the wipe and closes once the fill
// is gone.
TEST_F(WindowWipe, ACloseDuringTheWipeAsksAndClosesOnlyOnceTheFillIsGone) {
  const std::string question = "The free space of " + WideToUtf8(drive_) +
                               " is being wiped. Stop the wipe, remove its fill and close Vanix?";
  for (const int answer : {IDNO, IDYES}) {
    SCOPED_TRACE(answer == IDNO ? "No" : "Yes");
    closeAnswer_ = answer;
    WipeGate gate(*dlg_);
    StartFromTheMenu();
    ASSERT_TRUE(gate.WaitUntilHeld());
    // The progress shows while the wipe's thread is held.
    ASSERT_TRUE(PumpUntil([&] { return Position() > 0; }));
    const std::string wiping = "Wiping the free space of " + WideToUtf8(drive_) + " ";
    ASSERT_EQ(StatusText().rfind(wiping, 0), 0u) << StatusText();
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(StatusText()[wiping.size()]))) << StatusText();
    EXPECT_NE(StatusText().find("pass 1 of 3"), std::string::npos) << StatusText();
    const HWND window = dlg_->Handle();
    const std::size_t before = boxes_.Count();
    ::SendMessageW(window, WM_CLOSE, 0, 0);
    ASSERT_EQ(boxes_.Count(), before + 1);
    EXPECT_EQ(boxes_.Seen().back().text, question);
    ASSERT_TRUE(::IsWindow(window)) << "nothing closes under a wipe";
    gate.Release();
    if (answer == IDNO) {
      ASSERT_TRUE(PumpUntil([&] { return !dlg_->Wiping(); }, 300000));
      const std::string status = StatusText();
      EXPECT_EQ(status.rfind("Free space wiped : " + WideToUtf8(drive_) + " : ", 0), 0u) << status;
      EXPECT_NE(status.find(" in 3 passes, "), std::string::npos) << status;
      EXPECT_TRUE(Logged(status));
      EXPECT_TRUE(::IsWindow(window));
      ASSERT_EQ(events_.size(), 1u);
      EXPECT_EQ(events_[0].id, kEventFreeSpaceWiped);
      EXPECT_EQ(events_[0].strings[1], drive_);
      EXPECT_EQ(events_[0].strings[3], L"3") << "passes";
    } else {
      // Stopped, not waited for (the wipe was held until the answer): its
      // log line, read between the messages until the log goes with the window.
      int stoppedLines = 0, wipedLines = 0;
      ASSERT_TRUE(PumpUntil([&] {
        if (!::IsWindow(window) || !dlg_->Log())
          return !::IsWindow(window);
        stoppedLines = LoggedCount(StoppedLine());
        wipedLines = LoggedCount("Free space wiped : ");
        return false;
      }));
      EXPECT_EQ(stoppedLines, 1) << "the wipe's stop, by its log line";
      EXPECT_EQ(wipedLines, 1) << "only the run answered No";
    }
    EXPECT_FALSE(FillFolderExists());
    EXPECT_EQ(FreeBytes(), freeBefore_);
  }
}

// The system ends the session and the process with it: the wipe stops and
// its fill is removed before the window answers, so the drive is not left full.
TEST_F(WindowWipe, TheEndOfTheSessionStopsTheWipeAndRemovesItsFill) {
  WipeGate gate(*dlg_);
  StartFromTheMenu();
  ASSERT_TRUE(gate.WaitUntilHeld());
  ASSERT_TRUE(FillFolderExists());
  // The wipe's thread goes on only once its stop has been asked (the Stop
  // button is disabled then); from another thread, since the window's own
  // stays in the end of the session until the wipe has ended. A window that
  // only waited for the wipe's end would see it wiped, not stopped.
  const HWND stopButton = dlg_->DeleteButton();
  std::thread releaser([&] {
    for (int wait = 0; wait < 6000 && ::IsWindowEnabled(stopButton); ++wait)
      ::Sleep(10);
    gate.Release();
  });
  ::SendMessageW(dlg_->Handle(), WM_ENDSESSION, TRUE, 0);
  releaser.join();
  EXPECT_FALSE(dlg_->Wiping());
  EXPECT_EQ(LoggedCount(StoppedLine()), 1) << "the wipe's stop, by its log line";
  EXPECT_EQ(LoggedCount("Free space wiped : "), 0);
  EXPECT_FALSE(FillFolderExists());
  EXPECT_EQ(FreeBytes(), freeBefore_);
}

} // namespace
} // namespace vanix
