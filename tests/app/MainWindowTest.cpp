// The real main window, created in this process under Wine and Xvfb, driven
// with messages; its modal boxes are answered from a helper thread.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <ole2.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/FileSizeText.h"
#include "app/MainLayout.h"
#include "app/U_MainDlg.h"
#include "erase/run/EraseRecordFile.h"
#include "erase/freespace/FreeSpaceWipe.h"
#include "erase/run/RunProgress.h"
#include "log/U_Log.h"
#include "resource.h"
#include "settings/SettingsFixture.h"
#include "settings/SettingsStore.h"
#include "shell/Handles.h"
#include "shell/WidePath.h"
#include "shell/U_UnicodeUtils.h"
#include "erase/recyclebin/RecycleBin.h"
#include "erase/RecycleBinLayout.h"
#include "support/FileFixtures.h"
#include "support/GuiDriver.h"
#include "MainWindowFixture.h"
#include "WindowWorkGate.h"
#include "support/ScreenCapture.h"
#include "support/TempFolder.h"

namespace vanix {
namespace {

using test::BoxAnswerer;
using test::PumpPending;
using test::PumpSentUntil;
using test::PumpUntil;
using test::PumpWithoutTimers;

using WorkerGate = test::WindowWorkGate;

// What a row shows, reduced to two values so that a whole list can be compared in one EXPECT_EQ.
// Leaving the folder out keeps the temporary path out of the expected tables.
struct RowView {
  std::string name; // file name without its folder
  std::string message;
  bool operator==(const RowView &) const = default;
};

// gtest prints rows through this operator when a comparison fails. An empty message is written as
// '' so that a row without a result stands out in the output.
std::ostream &operator<<(std::ostream &out, const RowView &row) {
  return out << row.name << "=" << (row.message.empty() ? "''" : row.message);
}

// Each test gets its own window, temporary folder and box answerer. The tests act by sending
// messages, which are handled before the send returns, and then pump this thread's queue until the
// work reported by the worker threads has arrived. Without pumping, a row's result would not show
// up.
class MainWindow : public ::testing::Test {
public: // the row-removal table reaches in from lambdas
  // OLE is initialised before the window exists and closed only after dlg_ has been reset in
  // TearDown, so whatever the window holds from COM is released while COM is still up.
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(::OleInitialize(nullptr)));
    test::StartQuietWindow(dlg_);
  }

  void TearDown() override {
    // A test may have closed the window itself, as the close answered Yes does, so only a window
    // that still exists is destroyed.
    if (dlg_->Handle())
      ::DestroyWindow(dlg_->Handle());
    // Messages still queued are handled while the object exists. The reset comes last because the
    // path of settings.ini is read from the object first.
    PumpPending();
    // A close between jobs ran the portable close: its settings.ini goes.
    const std::string program = WideToAnsi(dlg_->ExecutablePath());
    ::DeleteFileA((program.substr(0, program.find_last_of('\\') + 1) + "settings.ini").c_str());
    dlg_.reset();
    ::OleUninitialize();
  }

  // Writes the file and returns its full path without listing it, so a test can hold it open or
  // change its attributes before calling Add. A size of 0 gives an empty file.
  std::string MakeFile(const std::string &name, std::size_t size = 100) {
    const std::string path = folder_ / name;
    test::WriteFileBytes(path, std::vector<std::uint8_t>(size, 'x'));
    return path;
  }

  void Add(const std::string &path) { dlg_->AddFile(AnsiToWide(path)); }

  // BM_CLICK returns when the click has been handled. If the handler asks a question, that
  // includes the answer given by boxes_; the erasing itself goes on afterwards and needs pumping.
  void ClickDelete() { ::SendMessageW(dlg_->DeleteButton(), BM_CLICK, 0, 0); }

  int Position() const { return static_cast<int>(::SendMessageW(dlg_->ProgressBar(), PBM_GETPOS, 0, 0)); }

  // Presses Delete and pumps until "Done !" has been answered.
  void RunToDone() {
    // Counted before the click, because with an empty list "Done !" can be shown and answered
    // while the click is still being handled.
    const std::size_t before = boxes_.Count();
    ClickDelete();
    // A new box alone is not enough: the timer must be off too, so the run has really ended. A
    // failed ASSERT leaves only this helper, and the calling test carries on. Runs that ask a
    // question first wait by their own counts, as the question would count as the new box.
    ASSERT_TRUE(PumpUntil([&] { return boxes_.Count() > before && !dlg_->TimerOn(); }));
  }

  std::vector<RowView> Rows() const {
    std::vector<RowView> rows;
    for (int row = 0; row < dlg_->RowCount(); ++row) {
      // For a path without a backslash find_last_of gives npos, and npos + 1 wraps to 0, so the
      // whole name is kept.
      const std::wstring file = dlg_->RowFile(row);
      rows.push_back({WideToUtf8(file.substr(file.find_last_of(L'\\') + 1)), dlg_->RowMessage(row)});
    }
    return rows;
  }

  // The window's shortcut for Ctrl and the key, as its message loop takes it.
  bool PressWithCtrl(HWND target, WPARAM key) {
    BYTE keys[256] = {};
    ::GetKeyboardState(keys);
    // The high bit of an entry means that the key is down. The table belongs to this thread, so no
    // real key is pressed, and the message goes straight to TranslateShortcut instead of through
    // the queue.
    keys[VK_CONTROL] = 0x80;
    ::SetKeyboardState(keys);
    MSG message{target, WM_KEYDOWN, key, 0, 0, {}};
    const bool taken = dlg_->TranslateShortcut(message);
    // Ctrl is let go before returning; otherwise later keys in the same test would be taken as
    // shortcuts too.
    keys[VK_CONTROL] = 0;
    ::SetKeyboardState(keys);
    return taken;
  }

  std::string StatusText() const { return test::WindowText(dlg_->StatusLine()); }

  bool SelectionMenuEnabled() const {
    // Position 1 is the second entry of the menu bar. For a missing entry GetMenuState returns all
    // bits set, so that counts as disabled as well.
    return !(::GetMenuState(dlg_->MainMenu(), 1, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED));
  }

  // Members are destroyed in reverse order, so the folder outlives the answerer and the window,
  // which may still use files in it.
  test::TempFolder folder_;
  BoxAnswerer boxes_;
  std::unique_ptr<TMainDlg> dlg_;
};

TEST_F(MainWindow, StartsWithAnEmptyListAndTheDeleteButtonDisabled) {
  EXPECT_TRUE(::IsWindow(dlg_->Handle()));
  char className[64] = {};
  ::GetClassNameA(dlg_->Handle(), className, sizeof className);
  EXPECT_STREQ(className, "TMainDlg");
  EXPECT_EQ(dlg_->RowCount(), 0);
  EXPECT_FALSE(::IsWindowEnabled(dlg_->DeleteButton()));
  EXPECT_TRUE(SelectionMenuEnabled());
  char caption[128] = {};
  ::GetWindowTextA(dlg_->Handle(), caption, sizeof caption);
  // Only the start of the caption is compared, so a new version number does not break this test.
  EXPECT_EQ(std::string(caption).rfind("Vanix v", 0), 0u) << caption;
  EXPECT_TRUE(::GetWindowLongPtrW(dlg_->Handle(), GWL_STYLE) & WS_THICKFRAME) << "resizable after set-up";
  ASSERT_NE(dlg_->TaskProgress(), nullptr);
  EXPECT_EQ(dlg_->TaskProgress()->Handle(), dlg_->Handle());
}

TEST_F(MainWindow, AddFileKeepsOneRowPerFile) {
  const std::string a = MakeFile("a.txt", 1536);
  Add(a);
  Add(a);
  ASSERT_EQ(dlg_->RowCount(), 1);
  // 1536 bytes / 1024 = 1.5.
  EXPECT_EQ(dlg_->RowSize(0), "1.5 Kb.");
  EXPECT_EQ(dlg_->RowMessage(0), "");
  EXPECT_TRUE(::IsWindowEnabled(dlg_->DeleteButton()));
  std::string upper = a;
  // The last five characters of the path are "a.txt", so the folder part stays as it was and only
  // the letter case of the name differs.
  upper.replace(upper.size() - 5, 5, "A.TXT");
  Add(upper); // the same file under another letter case
  EXPECT_EQ(dlg_->RowCount(), 1);
  Add(folder_ / "missing.txt"); // the file dialog adds typed names unchecked
  ASSERT_EQ(dlg_->RowCount(), 2);
  EXPECT_EQ(dlg_->RowSize(1), "0    b.");
}

TEST_F(MainWindow, AddFilesTakesTypedAndChosenNames) {
  struct Case {
    std::string typed;             // what the user types into the name box
    std::vector<std::string> rows; // file names listed afterwards
  };
  const std::string a = MakeFile("a.txt", 2048);
  // The rows add up from case to case: the second case expects the row of the first one above its
  // own.
  const Case cases[] = {
      {a, {"a.txt"}},
      {folder_ / "typed-missing.txt", {"a.txt", "typed-missing.txt"}}, // no test that it exists
  };
  for (const Case &c : cases) {
    // The answer has to be in place before the command is sent, since the dialog is modal and
    // SendMessageW returns only once it has closed.
    boxes_.AnswerWith([&](HWND dialog) {
      // The name box of the Explorer-style dialog (a combo box with an edit).
      ::SetDlgItemTextA(dialog, 0x47C, c.typed.c_str());
      BoxAnswerer::PressButton(dialog, IDOK);
    });
    const std::size_t before = boxes_.Count();
    ::SendMessageW(dlg_->Handle(), WM_COMMAND, IDM_ADDFILES, 0);
    // Exactly one box: the name of a missing file brings up no further prompt or warning.
    EXPECT_EQ(boxes_.Count(), before + 1);
    std::vector<std::string> names;
    for (const RowView &row : Rows())
      names.push_back(row.name);
    EXPECT_EQ(names, c.rows) << c.typed;
  }
  EXPECT_EQ(dlg_->RowSize(0), "2 Kb.");
  EXPECT_EQ(dlg_->RowSize(1), "0    b.");
  std::vector<std::string> selected;
  // The log is newest first, so inserting at the front restores the order in which the files were
  // chosen. Cutting at the marker drops whatever stands before it in the line.
  for (const std::string &line : dlg_->Log()->Lines())
    if (line.find("File selected : ") != std::string::npos)
      selected.insert(selected.begin(), line.substr(line.find("File selected : ")));
  ASSERT_EQ(selected.size(), 2u);
  EXPECT_EQ(selected[0], "File selected : " + a);
  EXPECT_EQ(selected[1], "File selected : " + folder_ / "typed-missing.txt");
  // The answer set for the typed names would otherwise be used again, so it is replaced by a plain
  // Cancel.
  boxes_.AnswerWith(IDCANCEL);
  ::SendMessageW(dlg_->Handle(), WM_COMMAND, IDM_ADDFILES, 0);
  EXPECT_EQ(dlg_->RowCount(), 2) << "cancel adds nothing";
}

TEST_F(MainWindow, RunOverSeveralFiles) {
  // Four kinds of file in one run: an ordinary one, one that cannot be opened, a read-only one and
  // an empty one. The failure comes second, so the two files after it show that the run goes on
  // past it.
  const std::string plain = MakeFile("plain.txt", 5000);
  const std::string held = MakeFile("held.txt");
  const std::string readOnly = MakeFile("readonly.txt", 3000);
  const std::string empty = MakeFile("empty.txt", 0);
  ASSERT_TRUE(::SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_READONLY));
  // Held open elsewhere without sharing: it can be neither moved nor opened.
  FileHandle holder(::CreateFileA(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  ASSERT_TRUE(holder.valid());
  for (const auto &path : {plain, held, readOnly, empty})
    Add(path);

  RunToDone();

  EXPECT_EQ(Rows(),
            (std::vector<RowView>{
                {"plain.txt", "OK"}, {"held.txt", "Failed"}, {"readonly.txt", "OK"}, {"empty.txt", "OK"}}));
  EXPECT_EQ(folder_.Names(), std::vector<std::string>{"held.txt"});
  // One log line per job, in the order of the jobs (the log is newest first).
  std::vector<std::string> processed;
  for (const std::string &line : dlg_->Log()->Lines())
    if (line.find("Processing : ") != std::string::npos)
      processed.insert(processed.begin(), line.substr(line.find("Processing : ")));
  EXPECT_EQ(processed, (std::vector<std::string>{
                           "Processing : " + plain + " [OK]", "Processing : " + held + " [Failed]",
                           "Processing : " + readOnly + " [OK]", "Processing : " + empty + " [OK]"}));
  ASSERT_GE(boxes_.Count(), 1u);
  // The last box is the one that ended the run.
  const test::SeenBox done = boxes_.Seen().back();
  EXPECT_EQ(done.caption, "Vanix");
  EXPECT_EQ(done.text, "Done !");
  EXPECT_EQ(done.buttonIds, std::vector<int>{IDOK});
  EXPECT_EQ(Position(), 0);
  // The taskbar button uses the same scale as the bar in the window, and both are back at 0 once
  // the run is over.
  EXPECT_EQ(dlg_->TaskProgress()->Max(), kProgressScale);
  EXPECT_EQ(dlg_->TaskProgress()->Position(), 0);
  EXPECT_FALSE(::IsWindowEnabled(dlg_->DeleteButton())) << "enabled again only by an added file";
  EXPECT_TRUE(SelectionMenuEnabled());

  // Failed rows are processed again by the next run; adding a file first
  // removes the OK rows.
  holder.reset();
  // Three OK rows go when this file is added. The row of held.txt keeps its word "Failed" until
  // the second run reaches it.
  const std::string later = MakeFile("later.txt");
  Add(later);
  EXPECT_EQ(Rows(), (std::vector<RowView>{{"held.txt", "Failed"}, {"later.txt", ""}}));
  RunToDone();
  EXPECT_EQ(Rows(), (std::vector<RowView>{{"held.txt", "OK"}, {"later.txt", "OK"}}));
  EXPECT_TRUE(folder_.Names().empty());
}

// What a user sees for the files that cannot be erased honestly: a file an
// indexer holds (read and delete sharing), and names beside their look-alikes.
// Each row's word, the log's reason, and the disk agree. (Links are the
// engine test's: a Unix program started from this windowed process to make
// one left the later modal loops of the process deaf under Wine.)
TEST_F(MainWindow, RowsLogAndDiskAgreeForHeldFilesLinksAndLookAlikes) {
  const std::wstring folder = folder_.WidePath();
  const std::wstring held = folder + L"indexed.txt";
  // The four characters after "decoy" are the fullwidth backslash, two fullwidth full stops and
  // another fullwidth backslash. A best-fit conversion to an ANSI code page can turn them into
  // \..\, and the path then names important.docx in this same folder. That file exists here to
  // show that only the look-alike is touched.
  const std::wstring lookAlike = folder + L"decoy\uff3c\uff0e\uff0e\uff3cimportant.docx";
  const std::wstring important = folder + L"important.docx";
  const std::wstring cyrillic = folder + L"\u041e\u0442\u0447\u0451\u0442-\u65e5\u672c.txt";
  const std::vector<std::uint8_t> content(3000, 'k');
  for (const std::wstring &path : {held, lookAlike, important, cyrillic})
    test::WriteWideFile(path, content);
  // With read and delete sharing but no write sharing, the file could be renamed or deleted, but
  // not opened for writing. A failure must therefore leave both its name and its content as they
  // were.
  test::FileHolder indexer(held, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE);
  ASSERT_TRUE(indexer.Holding());
  // important.docx is left out on purpose: it is never listed, so any change to it comes from a
  // mistaken name.
  for (const std::wstring &path : {held, lookAlike, cyrillic})
    dlg_->AddFile(path);

  RunToDone();

  const std::vector<RowView> expected = {
      {"indexed.txt", "Failed"},
      {WideToUtf8(L"decoy\uff3c\uff0e\uff0e\uff3cimportant.docx"), "OK"},
      {WideToUtf8(L"\u041e\u0442\u0447\u0451\u0442-\u65e5\u672c.txt"), "OK"}};
  EXPECT_EQ(Rows(), expected);
  // Comparing all the bytes also catches a file that was partly overwritten before the failure was
  // reported.
  EXPECT_EQ(test::ReadWideFile(held), content);
  EXPECT_EQ(test::ReadWideFile(important), content);
  EXPECT_FALSE(test::WideExists(lookAlike));
  EXPECT_FALSE(test::WideExists(cyrillic));
  EXPECT_EQ(test::WideNames(folder), (std::vector<std::wstring>{L"important.docx", L"indexed.txt"}));

  // Looks for a part of a line, since each line carries more than the message.
  const auto logged = [&](const std::string &text) {
    for (const std::string &line : dlg_->Log()->Lines())
      if (line.find(text) != std::string::npos)
        return true;
    return false;
  };
  EXPECT_TRUE(logged("Not erased : " + WideToUtf8(held) + " : in use by another program"));
  EXPECT_TRUE(logged("Processing : " + WideToUtf8(cyrillic) + " [OK]")) << "the true name, in UTF-8";
}

// The pictures of the README, when asked for: VANIX_SHOT_DIR names the folder
// (scripts/screenshots converts them).
void ShootWhenAsked(HWND window, const char *name) {
  char folder[MAX_PATH] = {};
  if (::GetEnvironmentVariableA("VANIX_SHOT_DIR", folder, MAX_PATH) == 0)
    return;
  // Drawn now: a box's window belongs to its own thread, the main window to
  // this one, which pumps nothing while it shoots.
  ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  ::Sleep(500); // the display shows what the window drew
  EXPECT_TRUE(test::CaptureWindow(window).SaveBmp(std::string(folder) + "\\" + name + ".bmp"));
}

// Where the system names who holds a file (Wine's Restart Manager cannot:
// the seam answers as Windows would), the row says so, and so does the log.
// It is also a picture of the README.
TEST_F(MainWindow, AHeldRowNamesItsHolder) {
  const std::wstring held = folder_.WidePath() + L"quarterly report.xlsx";
  const std::wstring free = folder_.WidePath() + L"draft.docx";
  test::WriteWideFile(held, std::vector<std::uint8_t>(20000, 'q'));
  test::WriteWideFile(free, std::vector<std::uint8_t>(3000, 'd'));
  test::FileHolder viewer(held, GENERIC_READ, FILE_SHARE_READ);
  ASSERT_TRUE(viewer.Holding());
  std::vector<std::wstring> asked;
  dlg_->SetHolderQuery([&](const std::wstring &path) {
    asked.push_back(path);
    return std::optional<std::vector<HoldingProgram>>({{L"Spreadsheet Viewer", 4242, false}});
  });
  dlg_->AddFile(held);
  dlg_->AddFile(free);
  RunToDone();
  EXPECT_EQ(Rows(),
            (std::vector<RowView>{{"quarterly report.xlsx", "Failed: in use by Spreadsheet Viewer (4242)"},
                                  {"draft.docx", "OK"}}));
  EXPECT_EQ(asked, std::vector<std::wstring>{held}) << "asked for the held file only";
  bool logged = false;
  for (const std::string &line : dlg_->Log()->Lines())
    logged = logged || line.find("Not erased : " + WideToUtf8(held) +
                                 " : in use by Spreadsheet Viewer (4242)") != std::string::npos;
  EXPECT_TRUE(logged);
  ShootWhenAsked(dlg_->Handle(), "held-row");
}

TEST_F(MainWindow, RunOverManySmallFilesDispatchesEachOnce) {
  // Many short jobs one after another: each worker's end message must be told
  // apart from the next worker's, whose object may reuse the same address.
  for (int i = 0; i < 60; ++i)
    Add(MakeFile(std::string("small-").append(std::to_string(i)).append(".bin"), 4096));
  RunToDone();
  // A row could say OK because the end of another job was credited to it, so the folder is checked
  // as well: with every file gone, no job was skipped.
  for (int row = 0; row < dlg_->RowCount(); ++row)
    EXPECT_EQ(dlg_->RowMessage(row), "OK") << row;
  EXPECT_TRUE(folder_.Names().empty());
}

TEST_F(MainWindow, EmptyListEndsAListingUnderWay) {
  const std::wstring root = folder_.WidePath() + L"many";
  test::CreateWideFolder(root);
  for (int i = 0; i < 500; ++i)
    test::WriteWideFile(root + L"\\f" + std::to_wstring(i), {});
  ASSERT_TRUE(dlg_->AddPath(root));
  dlg_->OnEmptyList();
  EXPECT_FALSE(dlg_->Listing());
  // The lister is gone with its thread: once the notices it posted before
  // are handled, nothing more can come.
  ASSERT_TRUE(PumpUntil([&] {
    MSG pending;
    return !::PeekMessageW(&pending, dlg_->Handle(), kMsgEraseWork, kMsgEraseWork, PM_NOREMOVE);
  }));
  EXPECT_EQ(dlg_->RowCount(), 0) << "no rows of the dropped listing arrive later";
  // Listed again, it comes whole.
  ASSERT_TRUE(dlg_->AddPath(root));
  ASSERT_TRUE(PumpUntil([&] { return !dlg_->Listing(); }));
  EXPECT_EQ(dlg_->RowCount(), 500);
  EXPECT_TRUE(::IsWindowEnabled(dlg_->DeleteButton()));
}

TEST_F(MainWindow, DeleteWithAnEmptyListShowsDoneAtOnce) {
  // Delete starts disabled, so a file is added first to enable it and then taken off the list
  // again.
  Add(MakeFile("a.txt"));
  ::SendMessageW(dlg_->Handle(), WM_COMMAND, IDM_EMPTYLIST, 0);
  ASSERT_EQ(dlg_->RowCount(), 0);
  ASSERT_TRUE(::IsWindowEnabled(dlg_->DeleteButton())) << "removing rows leaves Delete enabled";
  RunToDone();
  EXPECT_EQ(boxes_.Seen().back().text, "Done !");
  EXPECT_EQ(Position(), 0);
  // Taking a row off the list does not touch its file, and the run that followed had nothing to
  // erase.
  EXPECT_EQ(folder_.Names(), std::vector<std::string>{"a.txt"});
}

// The commands a window mode greys, as the window shows them.
struct Commands {
  std::string deleteText;
  bool deleteEnabled, selectionMenu, recycleBin, wipe;
  bool operator==(const Commands &) const = default;
};

std::ostream &operator<<(std::ostream &out, const Commands &c) {
  return out << c.deleteText << (c.deleteEnabled ? "" : " (greyed)") << ", Selection " << c.selectionMenu
             << ", Erase Recycle Bin " << c.recycleBin << ", Wipe free space " << c.wipe;
}

// Every command a mode greys, through a run, its stop and its end; the files
// are handed out and the end is noticed without the progress timer's ticks.
TEST_F(MainWindow, TheCommandsFollowTheRunAndItsStopWithoutTheTimer) {
  const auto grayed = [&](UINT id) {
    return (::GetMenuState(dlg_->MainMenu(), id, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)) != 0;
  };
  const auto commands = [&] {
    return Commands{test::WindowText(dlg_->DeleteButton()), ::IsWindowEnabled(dlg_->DeleteButton()) != 0,
                    SelectionMenuEnabled(), !grayed(IDM_ERASERECYCLEBIN), !grayed(IDM_WIPEFREESPACE)};
  };
  const Commands idle{"Delete", false, true, true, true};
  const Commands offered{"Delete", true, true, true, true};
  const Commands running{"Stop", true, false, false, false};
  const Commands stopping{"Stop", false, false, false, false};
  EXPECT_EQ(commands(), idle);
  for (int i = 0; i < 3; ++i)
    Add(MakeFile(std::string("f").append(std::to_string(i)).append(".bin"), 1 << 20));
  EXPECT_EQ(commands(), offered);

  WorkerGate gate(*dlg_, EraseStep::Pass);
  ClickDelete();
  ASSERT_TRUE(gate.WaitUntilHeld());
  EXPECT_EQ(dlg_->Mode(), WindowMode::Running);
  EXPECT_EQ(commands(), running);
  ClickDelete(); // Stop
  EXPECT_EQ(dlg_->Mode(), WindowMode::Stopping);
  EXPECT_EQ(commands(), stopping);
  gate.Release();
  ASSERT_TRUE(PumpWithoutTimers([&] { return !dlg_->Running(); }));
  EXPECT_EQ(dlg_->Mode(), WindowMode::Idle);
  EXPECT_FALSE(dlg_->TimerOn());
  EXPECT_EQ(StatusText(), "Stopped: 1 file processed, 1 erased");
  EXPECT_EQ(commands(), idle) << "enabled again only by an added file";

  // A whole run, never a tick: each file from the end of the one before.
  Add(MakeFile("later.bin", 4096));
  EXPECT_EQ(commands(), offered);
  const std::size_t before = boxes_.Count();
  ClickDelete();
  ASSERT_TRUE(PumpWithoutTimers([&] { return boxes_.Count() > before && !dlg_->TimerOn(); }));
  EXPECT_EQ(Rows(), (std::vector<RowView>{{"f1.bin", "OK"}, {"f2.bin", "OK"}, {"later.bin", "OK"}}));
  EXPECT_EQ(boxes_.Seen().back().text, "Done !");
  EXPECT_EQ(commands(), idle);
}

TEST_F(MainWindow, ProgressFollowsTheBytesWritten) {
  // One file of 3 MiB, held after its first pass: a third of its work is done.
  Add(MakeFile("large.bin", 3 << 20));
  // The gate stops the worker after a pass, so the position stands still and can be compared with
  // an exact number.
  WorkerGate gate(*dlg_, EraseStep::Pass);
  ClickDelete();
  ASSERT_TRUE(gate.WaitUntilHeld());
  EXPECT_EQ(test::WindowText(dlg_->DeleteButton()), "Stop");
  EXPECT_TRUE(::IsWindowEnabled(dlg_->DeleteButton()));
  // One pass of three, and the file's step not yet: 3 MiB of 9 MiB + 64 KiB.
  const int third = 331;
  // 3072 KiB of 9280 KiB is 0.331, so 331 in thousandths. A plain third would be 333; the
  // difference is the 64 KiB for the file's own step.
  ASSERT_TRUE(PumpUntil([&] { return Position() == third; })) << Position();
  // With FALSE the message returns the upper end of the range.
  EXPECT_EQ(::SendMessageW(dlg_->ProgressBar(), PBM_GETRANGE, FALSE, 0), kProgressScale);
  EXPECT_EQ(dlg_->TaskProgress()->Position(), third);
  // The text counts the file's size once, not once per pass: 0.331 of 3 MiB is about 0.99, shown
  // as 1.0 MB.
  EXPECT_EQ(test::WindowText(dlg_->StatusLine()), "0 of 1 file, 1.0 MB of 3.0 MB");
  gate.Release();
  ASSERT_TRUE(PumpUntil([&] { return boxes_.Count() > 0 && !dlg_->TimerOn(); }));
  EXPECT_EQ(Position(), 0);
  EXPECT_EQ(test::WindowText(dlg_->StatusLine()), "1 file processed, 1 erased");
  EXPECT_EQ(test::WindowText(dlg_->DeleteButton()), "Delete");
}

// The window's record of the file in hand: there while its worker erases
// (and then no start takes it for interrupted), gone with the window.
TEST_F(MainWindow, ItsRecordOfTheFileInHandIsLiveWhileTheWorkerErases) {
  const std::wstring data = GetDataFolder(dlg_->ExecutablePath(), kAppTitle);
  auto records = [&] {
    std::vector<std::wstring> names;
    for (const std::wstring &name : test::WideNames(data))
      if (IsEraseRecordFileName(name))
        names.push_back(name);
    return names;
  };
  ASSERT_TRUE(records().empty());
  Add(MakeFile("held.bin", 3 << 20));
  WorkerGate gate(*dlg_, EraseStep::Pass);
  ClickDelete();
  ASSERT_TRUE(gate.WaitUntilHeld());
  EXPECT_EQ(records().size(), 1u);
  EXPECT_TRUE(FindInterruptedErases(data).empty()) << "the window runs: its erase is not interrupted";
  gate.Release();
  ASSERT_TRUE(PumpUntil([&] { return boxes_.Count() > 0 && !dlg_->TimerOn(); }));
  EXPECT_EQ(dlg_->RowMessage(0), "OK");
  ::DestroyWindow(dlg_->Handle());
  PumpPending();
  EXPECT_TRUE(records().empty());
}

// Stop, and a close during a run: the running file always finishes.
TEST_F(MainWindow, StopAndCloseDuringARunLetTheRunningFileFinish) {
  enum class Act { Stop, CloseNo, CloseYes };
  struct Case {
    const char *name;
    Act act;
    std::vector<std::string> left; // files still there afterwards
    bool windowStays;
  };
  const Case cases[] = {
      {"Stop", Act::Stop, {"f1.txt", "f2.txt", "f3.txt"}, true},
      {"close, answered No", Act::CloseNo, {}, true},
      {"close, answered Yes", Act::CloseYes, {"f1.txt", "f2.txt", "f3.txt"}, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(dlg_->Handle()) << "the close that is answered Yes comes last";
    dlg_->OnEmptyList();
    for (int i = 0; i < 4; ++i)
      Add(MakeFile(std::string("f").append(std::to_string(i)).append(".txt")));
    const std::size_t boxesBefore = boxes_.Count();
    boxes_.AnswerWith([&](HWND box) {
      const bool question = ::GetDlgItem(box, IDNO) != nullptr;
      BoxAnswerer::PressButton(box, !question ? IDOK : c.act == Act::CloseYes ? IDYES : IDNO);
    });
    WorkerGate gate(*dlg_, EraseStep::Pass);
    ClickDelete();
    ASSERT_TRUE(gate.WaitUntilHeld());
    EXPECT_TRUE(::GetMenuState(dlg_->MainMenu(), IDM_WIPEFREESPACE, MF_BYCOMMAND) & MF_GRAYED)
        << "no free-space wipe during a run";
    const HWND window = dlg_->Handle();
    if (c.act == Act::Stop)
      ClickDelete(); // it reads "Stop" now
    else
      ::SendMessageW(window, WM_CLOSE, 0, 0);
    ASSERT_TRUE(::IsWindow(window)) << "nothing closes under a running file";
    gate.Release();
    if (c.windowStays) {
      ASSERT_TRUE(PumpUntil([&] { return !dlg_->Running(); }));
      EXPECT_EQ(dlg_->RowMessage(0), "OK");
      for (int row = 1; row < dlg_->RowCount(); ++row)
        EXPECT_EQ(dlg_->RowMessage(row), c.left.empty() ? "OK" : "") << row;
    } else {
      ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(window); }));
    }
    EXPECT_EQ(folder_.Names(), c.left);
    const auto seen = boxes_.Seen();
    std::vector<std::string> texts;
    for (std::size_t i = boxesBefore; i < seen.size(); ++i)
      texts.push_back(seen[i].text);
    const std::string question = "Files are being erased. Stop after the current file and close Vanix?";
    if (c.act == Act::Stop) {
      EXPECT_TRUE(texts.empty()) << "a stopped run says nothing more";
      EXPECT_EQ(test::WindowText(dlg_->StatusLine()), "Stopped: 1 file processed, 1 erased");
      EXPECT_EQ(test::WindowText(dlg_->DeleteButton()), "Delete");
      bool logged = false;
      for (const std::string &line : dlg_->Log()->Lines())
        logged = logged || line.find("Stopped by the user") != std::string::npos;
      EXPECT_TRUE(logged);
    } else if (c.act == Act::CloseNo) {
      EXPECT_EQ(texts, (std::vector<std::string>{question, "Done !"}));
    } else {
      EXPECT_EQ(texts, std::vector<std::string>{question});
    }
    for (const auto &name : folder_.Names())
      ::DeleteFileA((folder_ / name).c_str());
  }
}

// A folder comes in whole: its files as rows in a stable order, one question
// before the run, and afterwards the folders it emptied are gone while a
// folder that still holds a file (held open by another program) stays.
TEST_F(MainWindow, DroppedFolderRunErasesItsFilesAndRemovesTheFoldersItEmptied) {
  const std::wstring root = folder_.WidePath() + L"Private \u65e5\u8a18";
  for (const wchar_t *folder : {L"", L"\\empty", L"\\keep", L"\\sub", L"\\sub\\deeper"})
    test::CreateWideFolder(root + folder);
  const std::vector<std::uint8_t> content(2000, 's');
  for (const wchar_t *file :
       {L"\\b.txt", L"\\A.txt", L"\\keep\\held.txt", L"\\sub\\deeper\\c.txt", L"\\sub\\readonly.txt"})
    test::WriteWideFile(root + file, content);
  ASSERT_TRUE(::SetFileAttributesW((root + L"\\sub\\readonly.txt").c_str(), FILE_ATTRIBUTE_READONLY));
  test::FileHolder indexer(root + L"\\keep\\held.txt", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE);
  ASSERT_TRUE(indexer.Holding());

  dlg_->FilesDropped({root}); // dropped on the window
  ASSERT_TRUE(dlg_->Listing());
  EXPECT_EQ(dlg_->Mode(), WindowMode::Listing);
  EXPECT_FALSE(::IsWindowEnabled(dlg_->DeleteButton())) << "Delete waits for the whole listing";
  ASSERT_TRUE(PumpUntil([&] { return !dlg_->Listing(); }));
  std::vector<std::wstring> files;
  for (int row = 0; row < dlg_->RowCount(); ++row)
    files.push_back(dlg_->RowFile(row).substr(root.size()));
  EXPECT_EQ(files, (std::vector<std::wstring>{L"\\A.txt", L"\\b.txt", L"\\keep\\held.txt",
                                              L"\\sub\\readonly.txt", L"\\sub\\deeper\\c.txt"}));
  EXPECT_EQ(dlg_->RowSize(0), FormatFileSize(2000, '.')) << "the size comes with the listing";
  ASSERT_TRUE(::IsWindowEnabled(dlg_->DeleteButton()));

  // Answered No: nothing happens.
  const char question[] = "Erase 5 files in 5 folders? This cannot be undone.";
  boxes_.AnswerWith(IDNO);
  ClickDelete();
  ASSERT_EQ(boxes_.Count(), 1u);
  EXPECT_EQ(boxes_.Seen().back().text, question);
  EXPECT_EQ(boxes_.Seen().back().buttonIds, (std::vector<int>{IDYES, IDNO}));
  EXPECT_FALSE(dlg_->Running());
  EXPECT_TRUE(test::WideExists(root + L"\\A.txt"));

  // Answered Yes: the run, then "Done !".
  boxes_.AnswerWith([](HWND box) { BoxAnswerer::PressButton(box, ::GetDlgItem(box, IDYES) ? IDYES : IDOK); });
  ClickDelete();
  ASSERT_TRUE(PumpUntil([&] { return boxes_.Count() == 3 && !dlg_->TimerOn(); }));
  EXPECT_EQ(boxes_.Seen()[1].text, question);
  EXPECT_EQ(boxes_.Seen()[2].text, "Done !");
  std::vector<std::string> messages;
  for (int row = 0; row < dlg_->RowCount(); ++row)
    messages.push_back(dlg_->RowMessage(row));
  EXPECT_EQ(messages, (std::vector<std::string>{"OK", "OK", "Failed", "OK", "OK"}));
  EXPECT_EQ(test::WideNames(root), std::vector<std::wstring>{L"keep"});
  EXPECT_EQ(test::WideNames(root + L"\\keep"), std::vector<std::wstring>{L"held.txt"});
  EXPECT_EQ(test::ReadWideFile(root + L"\\keep\\held.txt"), content);
  const auto logged = [&](const std::string &text) {
    for (const std::string &line : dlg_->Log()->Lines())
      if (line.find(text) != std::string::npos)
        return true;
    return false;
  };
  const std::string rootText = WideToUtf8(root);
  EXPECT_TRUE(logged("Folder removed : " + rootText + "\\sub\\deeper"));
  EXPECT_TRUE(logged("Folder removed : " + rootText + "\\sub"));
  EXPECT_TRUE(logged("Folder removed : " + rootText + "\\empty"));
  EXPECT_TRUE(logged("Folder kept : " + rootText + "\\keep : not empty"));
  EXPECT_TRUE(logged("Folder kept : " + rootText + " : not empty"));
}

// Rows removed while the job of the second of four rows runs.
TEST_F(MainWindow, RowRemovalsDuringARun) {
  struct Case {
    const char *name;
    void (*act)(MainWindow &self, const std::vector<std::string> &paths);
    std::vector<RowView> rows;      // at the end of the run
    std::vector<std::string> files; // left in the folder
  };
  const Case cases[] = {
      {"an added file purges the OK row above",
       [](MainWindow &self, const std::vector<std::string> &) { self.Add(self.MakeFile("added.txt")); },
       {{"f1.txt", "OK"}, {"f2.txt", "OK"}, {"f3.txt", "OK"}, {"added.txt", "OK"}},
       {}},
      {"a drop looks only at its own names: a vanished row stays and fails",
       [](MainWindow &self, const std::vector<std::string> &paths) {
         ::DeleteFileA(paths[2].c_str());
         self.dlg_->FilesDropped({AnsiToWide(self.MakeFile("dropped.txt"))});
       },
       {{"f1.txt", "OK"}, {"f2.txt", "Failed"}, {"f3.txt", "OK"}, {"dropped.txt", "OK"}},
       {}},
      {"Remove takes the running row away",
       [](MainWindow &self, const std::vector<std::string> &) {
         self.dlg_->SelectRow(1, true);
         self.dlg_->Removefromlist1Click();
       },
       {{"f0.txt", "OK"}, {"f2.txt", "OK"}, {"f3.txt", "OK"}},
       {}},
      {"Remove takes a done row above away",
       [](MainWindow &self, const std::vector<std::string> &) {
         self.dlg_->SelectRow(0, true);
         self.dlg_->Removefromlist1Click();
       },
       {{"f1.txt", "OK"}, {"f2.txt", "OK"}, {"f3.txt", "OK"}},
       {}},
      {"Remove takes the next row away",
       [](MainWindow &self, const std::vector<std::string> &) {
         self.dlg_->SelectRow(2, true);
         self.dlg_->Removefromlist1Click();
       },
       {{"f0.txt", "OK"}, {"f1.txt", "OK"}, {"f3.txt", "OK"}},
       {"f2.txt"}},
      {"Empty list ends the run after the running job",
       [](MainWindow &self, const std::vector<std::string> &) { self.dlg_->OnEmptyList(); },
       {},
       {"f2.txt", "f3.txt"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    dlg_->OnEmptyList();
    std::vector<std::string> paths;
    for (int i = 0; i < 4; ++i)
      paths.push_back(MakeFile(std::string("f").append(std::to_string(i)).append(".txt")));
    for (const auto &path : paths)
      Add(path);
    const std::size_t boxesBefore = boxes_.Count();
    // The worker is held in the second file's first pass while the user acts:
    // the first is done, the second runs, the rest wait.
    std::optional<WorkerGate> gate;
    gate.emplace(*dlg_, EraseStep::Pass, 4);
    ClickDelete();
    ASSERT_TRUE(gate->WaitUntilHeld());
    ASSERT_TRUE(PumpUntil([&] { return dlg_->RowMessage(0) == "OK" && dlg_->Busy(); }));
    c.act(*this, paths);
    gate.reset(); // released
    ASSERT_TRUE(PumpUntil([&] { return boxes_.Count() > boxesBefore && !dlg_->TimerOn(); }));
    EXPECT_EQ(Rows(), c.rows);
    EXPECT_EQ(folder_.Names(), c.files);
    for (const auto &name : folder_.Names())
      ::DeleteFileA((folder_ / name).c_str());
  }
}

TEST_F(MainWindow, DeleteKeyAndPopupRemoveSelectedRows) {
  for (const char *name : {"a.txt", "b.txt", "c.txt"})
    Add(MakeFile(name));
  // Called directly, which updates the items as for an opening menu but shows none; a shown menu
  // would wait for a choice.
  dlg_->PopupMenu1Popup();
  EXPECT_TRUE(::GetMenuState(dlg_->PopupMenu(), IDM_REMOVE1, MF_BYCOMMAND) & MF_GRAYED);
  ::SendMessageW(dlg_->List(), WM_KEYDOWN, VK_DELETE, 0);
  EXPECT_EQ(dlg_->RowCount(), 3) << "no selection: nothing removed";

  // The chosen rows have a gap between them. Removing row 0 moves c.txt from 2 to 1, so a removal
  // that kept using the old index would miss it.
  dlg_->SelectRow(0, true);
  dlg_->SelectRow(2, true);
  dlg_->PopupMenu1Popup();
  EXPECT_FALSE(::GetMenuState(dlg_->PopupMenu(), IDM_REMOVE1, MF_BYCOMMAND) & MF_GRAYED);
  ::SendMessageW(dlg_->List(), WM_KEYDOWN, VK_DELETE, 0);
  EXPECT_EQ(Rows(), (std::vector<RowView>{{"b.txt", ""}}));

  dlg_->SelectRow(0, true);
  ::SendMessageW(dlg_->Handle(), WM_COMMAND, IDM_REMOVE1, 0); // the popup's item
  EXPECT_EQ(dlg_->RowCount(), 0);
  // The list is empty now, but Delete stays enabled: removing rows does not switch it off.
  EXPECT_TRUE(::IsWindowEnabled(dlg_->DeleteButton()));
}

TEST_F(MainWindow, ShortcutsWorkFromAnyControl) {
  for (const char *name : {"a.txt", "b.txt"})
    Add(MakeFile(name));
  BYTE keys[256] = {};
  ::GetKeyboardState(keys);
  // Marks Ctrl as down for this thread until it is cleared further below. press leaves the table
  // alone, unlike PressWithCtrl, so the last check can use it without Ctrl.
  keys[VK_CONTROL] = 0x80;
  ::SetKeyboardState(keys);
  const auto press = [&](HWND target, WPARAM key) {
    MSG message{target, WM_KEYDOWN, key, 0, 0, {}};
    return dlg_->TranslateShortcut(message);
  };
  // The target changes from the list to a header button and to the window itself. Ctrl+A selects
  // all rows and Ctrl+E clears the selection, so each press has a visible effect to check.
  EXPECT_TRUE(press(dlg_->List(), 'A'));
  EXPECT_TRUE(dlg_->RowSelected(0) && dlg_->RowSelected(1));
  EXPECT_TRUE(press(dlg_->DriversButton(), 'E'));
  EXPECT_FALSE(dlg_->RowSelected(0) || dlg_->RowSelected(1));
  EXPECT_TRUE(press(dlg_->Handle(), 'A'));
  EXPECT_TRUE(dlg_->RowSelected(1));
  keys[VK_CONTROL] = 0;
  ::SetKeyboardState(keys);
  EXPECT_FALSE(press(dlg_->List(), 'E')) << "without Ctrl the key is the control's own";
}

// A file held by another program fails; once that program lets go, Try
// failed again (Ctrl+R) and Delete erase it, and each run counts only itself.
TEST_F(MainWindow, TryFailedAgainAfterTheHolderLetsGo) {
  const std::wstring held = folder_.WidePath() + L"held.txt";
  test::WriteWideFile(held, std::vector<std::uint8_t>(2000, 'h'));
  const std::string plain = MakeFile("plain.txt");
  // Sharing mode 0 keeps every other open of the file out. The holder sits in a unique_ptr so that
  // it can let go in the middle of the test.
  auto holder = std::make_unique<test::FileHolder>(held, GENERIC_READ, 0);
  ASSERT_TRUE(holder->Holding());
  dlg_->AddFile(held);
  Add(plain);
  // No row has failed, so the list must stay as it is; in particular, waiting rows are not
  // dropped.
  PressWithCtrl(dlg_->List(), 'R');
  EXPECT_EQ(Rows(), (std::vector<RowView>{{"held.txt", ""}, {"plain.txt", ""}})) << "nothing failed yet";

  RunToDone();
  EXPECT_EQ(Rows(), (std::vector<RowView>{{"held.txt", "Failed"}, {"plain.txt", "OK"}}));
  EXPECT_EQ(StatusText(), "2 files processed, 1 erased");
  // Delete is off after a run, so the shortcut itself has to enable it again for the second
  // attempt.
  EXPECT_FALSE(::IsWindowEnabled(dlg_->DeleteButton()));

  holder.reset(); // the other program lets go
  EXPECT_TRUE(PressWithCtrl(dlg_->List(), 'R'));
  EXPECT_EQ(Rows(), (std::vector<RowView>{{"held.txt", ""}})) << "the OK row goes, the Failed one waits";
  EXPECT_TRUE(::IsWindowEnabled(dlg_->DeleteButton()));
  EXPECT_EQ(StatusText(), "1 file to try again");

  RunToDone();
  EXPECT_EQ(Rows(), (std::vector<RowView>{{"held.txt", "OK"}}));
  EXPECT_FALSE(test::WideExists(held));
  EXPECT_TRUE(folder_.Names().empty());
  // plain.txt was erased in the first run; a total carried over would say 2 files or more.
  EXPECT_EQ(StatusText(), "1 file processed, 1 erased") << "the second run counts only itself";
  EXPECT_EQ(boxes_.Seen().back().text, "Done !");

  // Nothing failed: Ctrl+R leaves the OK row and the buttons as they are.
  ::SendMessageW(dlg_->Handle(), WM_COMMAND, IDM_TRYFAILEDAGAIN, 0);
  EXPECT_EQ(Rows(), (std::vector<RowView>{{"held.txt", "OK"}}));
  EXPECT_FALSE(::IsWindowEnabled(dlg_->DeleteButton()));
}

// In high contrast the system's window colours change; the header follows
// them, as the list does: its background and its labels' colours are asked
// from the panel as its labels ask for them.
TEST_F(MainWindow, TheHeaderTakesTheSystemColours) {
  // Sends the panel the message that a label sends before it paints. The panel answers with a
  // background brush and sets the text colour in dc, which has to be read before dc is released.
  const auto header = [&] {
    const HWND label = ::GetWindow(dlg_->TopPanel(), GW_CHILD);
    const HDC dc = ::GetDC(label);
    const auto brush = reinterpret_cast<HBRUSH>(::SendMessageW(
        dlg_->TopPanel(), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(label)));
    LOGBRUSH fill{};
    ::GetObjectW(brush, sizeof fill, &fill);
    const COLORREF text = ::GetTextColor(dc);
    ::ReleaseDC(label, dc);
    return std::pair{fill.lbColor, text};
  };
  const int elements[] = {COLOR_WINDOW, COLOR_WINDOWTEXT};
  const COLORREF before[] = {::GetSysColor(COLOR_WINDOW), ::GetSysColor(COLOR_WINDOWTEXT)};
  EXPECT_EQ(header(), std::pair(before[0], before[1]));
  const COLORREF contrast[] = {RGB(0, 0, 0), RGB(255, 255, 0)};
  // This changes the colours of the whole session, not only of this window, so the values saved
  // above are put back at the end.
  ASSERT_TRUE(::SetSysColors(2, elements, contrast));
  // EXPECT and not ASSERT: the test must go on after a failure, or the changed colours would stay
  // for the tests that follow.
  EXPECT_TRUE(PumpUntil([&] { return header() == std::pair(contrast[0], contrast[1]); }, 20000))
      << "black behind yellow";
  ::SetSysColors(2, elements, before);
  EXPECT_TRUE(PumpUntil([&] { return header() == std::pair(before[0], before[1]); }, 20000)) << "and back";
}

// File > Erase Recycle Bin: one row per item of the current user's bin, with
// the original name, and a deleted folder's files as rows of their own; the
// window's run erases both files of each item (a file in Windows 10's layout,
// a folder in Vista's, a "$I" cut short, a "$I" whose content is gone),
// removes the emptied "$R" folder and leaves desktop.ini and another user's
// bin alone.
TEST_F(MainWindow, EraseRecycleBinListsTheUsersItemsAndErasesBothFilesOfEach) {
  test::BinOnDriveC bin(CurrentUserSid());
  ASSERT_TRUE(bin.Make()) << "C:\\$Recycle.Bin exists already";
  const std::wstring fileName = L"C:\\Users\\me\\Documents\\r\u00e9sum\u00e9 \u65e5\u672c.txt";
  test::WriteWideFile(bin.Mine(L"$RA1B2C3.txt"), test::Content('a', 5000));
  test::WriteWideFile(bin.Mine(L"$IA1B2C3.txt"), test::InfoFile(2, 5000, fileName));
  test::CreateWideFolder(bin.Mine(L"$RF00D42"));
  test::CreateWideFolder(bin.Mine(L"$RF00D42\\sub"));
  test::WriteWideFile(bin.Mine(L"$RF00D42\\x.jpg"), test::Content('x', 700));
  test::WriteWideFile(bin.Mine(L"$RF00D42\\sub\\y.jpg"), test::Content('y', 300));
  test::WriteWideFile(bin.Mine(L"$IF00D42"), test::InfoFile(1, 1000, L"C:\\Users\\me\\Pictures\\holiday"));
  test::WriteWideFile(bin.Mine(L"$RCUT999.doc"), test::Content('c', 123));
  test::Bytes cut = test::InfoFile(2, 123, L"C:\\Users\\me\\cut.doc");
  cut.resize(30);
  test::WriteWideFile(bin.Mine(L"$ICUT999.doc"), cut);
  test::WriteWideFile(bin.Mine(L"$ILONE77.txt"), test::InfoFile(2, 10, L"C:\\Users\\me\\lone.txt"));
  test::WriteWideFile(bin.Mine(L"desktop.ini"), test::Content('d', 20));
  test::WriteWideFile(bin.Other(L"$REF34GH.txt"), test::Content('o', 100));
  test::WriteWideFile(bin.Other(L"$IEF34GH.txt"), test::InfoFile(2, 100, L"C:\\Users\\other\\x.txt"));

  ::SendMessageW(dlg_->Handle(), WM_COMMAND, IDM_ERASERECYCLEBIN, 0);
  // The folder's files come from the background lister; Delete waits for it.
  ASSERT_TRUE(PumpUntil([&] { return dlg_->RowCount() == 6 && ::IsWindowEnabled(dlg_->DeleteButton()); }));
  std::vector<std::wstring> shown;
  for (int row = 0; row < dlg_->RowCount(); ++row) {
    wchar_t text[512] = {};
    ListView_GetItemText(dlg_->List(), row, 0, text, 512);
    shown.push_back(text);
  }
  EXPECT_EQ(shown, (std::vector<std::wstring>{
                       fileName + L" (Recycle Bin)",
                       bin.Mine(L"$RCUT999.doc") + L" (Recycle Bin)",
                       L"C:\\Users\\me\\Pictures\\holiday (Recycle Bin)",
                       L"C:\\Users\\me\\lone.txt (Recycle Bin)",
                       bin.Mine(L"$RF00D42\\x.jpg"),
                       bin.Mine(L"$RF00D42\\sub\\y.jpg"),
                   }));

  boxes_.AnswerWith([](HWND box) { BoxAnswerer::PressButton(box, ::GetDlgItem(box, IDYES) ? IDYES : IDOK); });
  RunToDone();
  ASSERT_GE(boxes_.Count(), 2u);
  EXPECT_EQ(boxes_.Seen().front().text, "Erase 6 files in 2 folders? This cannot be undone.");
  for (int row = 0; row < dlg_->RowCount(); ++row)
    EXPECT_EQ(dlg_->RowMessage(row), "OK") << row;
  EXPECT_EQ(test::WideNames(bin.Mine()), std::vector<std::wstring>{L"desktop.ini"})
      << "both files of every item are gone, and the emptied folder";
  EXPECT_EQ(test::ReadWideFile(bin.Mine(L"desktop.ini")), test::Content('d', 20));
  EXPECT_EQ(test::ReadWideFile(bin.Other(L"$REF34GH.txt")), test::Content('o', 100));
  EXPECT_EQ(test::ReadWideFile(bin.Other(L"$IEF34GH.txt")),
            test::InfoFile(2, 100, L"C:\\Users\\other\\x.txt"));
  EXPECT_TRUE(ListCurrentUserRecycleBin().empty());
}

TEST_F(MainWindow, ResizingKeepsAnchorsAndTheMinimumSize) {
  RECT outer;
  ::SetWindowPos(dlg_->Handle(), nullptr, 0, 0, 200, 150, SWP_NOMOVE | SWP_NOZORDER);
  // The window is asked for its limit directly, so the check does not depend on what SetWindowPos
  // made of the 200 by 150 above.
  MINMAXINFO info{};
  ::SendMessageW(dlg_->Handle(), WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(info.ptMinTrackSize.x, ScaleToDpi(kMinOuterWidth, dlg_->Dpi()));
  EXPECT_EQ(info.ptMinTrackSize.y, ScaleToDpi(kMinOuterHeight, dlg_->Dpi()));

  ::SetWindowPos(dlg_->Handle(), nullptr, 0, 0, 900, 700, SWP_NOMOVE | SWP_NOZORDER);
  ::GetWindowRect(dlg_->Handle(), &outer);
  RECT client;
  ::GetClientRect(dlg_->Handle(), &client);
  // The expected places are worked out from the real client area, which is smaller than 900 by 700
  // because the frame, caption and menu take their share.
  const MainLayout layout = LayoutMainDlg(client.right, client.bottom, dlg_->Dpi());
  // Turns a control's screen rectangle into client coordinates of the main window. The 2 stands
  // for two points, the upper left and lower right corners of the RECT.
  const auto placed = [&](HWND control) {
    RECT rect;
    ::GetWindowRect(control, &rect);
    ::MapWindowPoints(nullptr, dlg_->Handle(), reinterpret_cast<POINT *>(&rect), 2);
    return LayoutRect{rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
  };
  EXPECT_EQ(placed(dlg_->List()), At(layout, MainControl::List));
  EXPECT_EQ(placed(dlg_->DeleteButton()), At(layout, MainControl::DeleteBtn));
  EXPECT_EQ(placed(dlg_->ProgressBar()), At(layout, MainControl::Progress));
  EXPECT_EQ(placed(dlg_->DriversButton()), At(layout, MainControl::DriversBtn));
  const LayoutRect list = placed(dlg_->List());
  // Checked without LayoutMainDlg, so a mistake shared by the window and the layout function would
  // still show.
  EXPECT_EQ(list.x + list.w, client.right - ScaleToDpi(2, dlg_->Dpi())) << "the list keeps its right margin";
}

// File > Wipe free space: the drive list and the question. Nothing here may
// wipe a real drive: the list is cancelled, and the question that is
// answered Yes names a drive letter that does not exist.
TEST_F(MainWindow, WipeFreeSpaceListsTheLocalDrivesAndCancelWipesNothing) {
  // Both variables are filled by the answering thread while this one waits in the modal dialog,
  // and are read here only after the dialog has closed.
  std::vector<std::wstring> lines;
  LRESULT chosen = LB_ERR;
  boxes_.AnswerWith([&](HWND box) {
    if (const HWND list = ::GetDlgItem(box, IDC_DRIVE_LIST)) {
      const auto count = static_cast<int>(::SendMessageW(list, LB_GETCOUNT, 0, 0));
      for (int item = 0; item < count; ++item) {
        // One character more than the text length leaves room for the terminator that LB_GETTEXT
        // writes; the resize then cuts the string to the length it returns.
        std::wstring line(static_cast<std::size_t>(::SendMessageW(list, LB_GETTEXTLEN, item, 0)) + 1, L'\0');
        line.resize(static_cast<std::size_t>(
            ::SendMessageW(list, LB_GETTEXT, item, reinterpret_cast<LPARAM>(line.data()))));
        lines.push_back(line);
      }
      chosen = ::SendMessageW(list, LB_GETCURSEL, 0, 0);
    }
    // Whatever box comes up gets Cancel, so this test confirms no wipe.
    BoxAnswerer::PressButton(box, IDCANCEL);
  });
  ::SendMessageW(dlg_->Handle(), WM_COMMAND, IDM_WIPEFREESPACE, 0);
  ASSERT_EQ(boxes_.Count(), 1u) << "Cancel: no question follows";
  const test::SeenBox picker = boxes_.Seen().front();
  EXPECT_EQ(picker.caption, "Wipe free space");
  EXPECT_NE(picker.text.find("Overwrites the free space of a drive"), std::string::npos) << picker.text;
  EXPECT_EQ(picker.buttonIds, (std::vector<int>{IDOK, IDCANCEL}));
  // The prefix's C: is a fixed drive; each line is a drive and its space.
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front().substr(0, 3), L"C:\t");
  for (const std::wstring &line : lines) {
    // The size is tested first, so the two indexes are in range. A line starts like "C:", then a
    // tab, then the space.
    EXPECT_TRUE(line.size() > 3 && line[1] == L':' && line[2] == L'\t') << WideToUtf8(line);
    EXPECT_NE(line.find(L" free of "), std::wstring::npos) << WideToUtf8(line);
  }
  EXPECT_EQ(chosen, 0) << "the first drive is chosen at the start";
  EXPECT_FALSE(dlg_->Wiping());
}

TEST_F(MainWindow, TheWipeQuestionDefaultsToNoAndAMissingDriveSaysWhy) {
  ASSERT_EQ(::GetDriveTypeW(L"Q:\\"), static_cast<UINT>(DRIVE_NO_ROOT_DIR))
      << "this test needs Q: not to exist";
  // 13207024435 bytes / 1073741824 = 12.3, the figure in the question. The second number is 40 GB
  // by the same count.
  const LocalDrive missing{L"Q:", 13207024435, 42949672960};
  const std::string question =
      "Overwrite the free space of Q: (12.3 GB)? While it runs, Q: looks full to other programs.";
  const auto wipeMenuGrayed = [&] {
    return (::GetMenuState(dlg_->MainMenu(), IDM_WIPEFREESPACE, MF_BYCOMMAND) & MF_GRAYED) != 0;
  };

  // No, the default button: nothing starts.
  std::atomic<int> defaultButton{0};
  boxes_.AnswerWith([&](HWND box) {
    // The style's type bits tell which button Enter would press. The result is set on the
    // answering thread, hence the atomic; 0 would mean that neither button is the default.
    for (const int button : {IDYES, IDNO})
      if ((::GetWindowLongW(::GetDlgItem(box, button), GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
        defaultButton = button;
    BoxAnswerer::PressButton(box, IDNO);
  });
  // Returns once the question has been answered, so after No the state can be checked at once.
  dlg_->AskAndWipeFreeSpace(missing);
  ASSERT_EQ(boxes_.Count(), 1u);
  EXPECT_EQ(boxes_.Seen().back().text, question);
  EXPECT_EQ(boxes_.Seen().back().buttonIds, (std::vector<int>{IDYES, IDNO}));
  EXPECT_EQ(defaultButton, IDNO);
  EXPECT_FALSE(dlg_->Wiping());

  // Yes: the wipe starts, Delete is its Stop, and the drive's refusal ends it.
  boxes_.AnswerWith(IDYES);
  dlg_->AskAndWipeFreeSpace(missing);
  // The end of the wipe is taken in only when messages are pumped, so it still counts as running
  // here even though the drive does not exist.
  ASSERT_TRUE(dlg_->Wiping());
  EXPECT_EQ(test::WindowText(dlg_->DeleteButton()), "Stop");
  EXPECT_TRUE(::IsWindowEnabled(dlg_->DeleteButton()));
  EXPECT_TRUE(wipeMenuGrayed()) << "one wipe at a time";
  ASSERT_TRUE(PumpUntil([&] { return !dlg_->Wiping(); }));
  // The drive's name is followed by the reason, so the user learns why nothing was wiped; the log
  // gets the same words.
  EXPECT_EQ(StatusText(), "Free space not wiped : Q: : no such drive");
  EXPECT_EQ(test::WindowText(dlg_->DeleteButton()), "Delete");
  EXPECT_FALSE(::IsWindowEnabled(dlg_->DeleteButton())) << "no row waits";
  EXPECT_FALSE(wipeMenuGrayed());
  EXPECT_EQ(Position(), 0);
  bool logged = false;
  for (const std::string &line : dlg_->Log()->Lines())
    logged = logged || line.find("Free space not wiped : Q: : no such drive") != std::string::npos;
  EXPECT_TRUE(logged);
}

// A drive whose device says it is solid-state (through the window's seam:
// Wine's drives answer neither seek penalty nor TRIM): the question before a
// run of files added one by one says what an overwrite cannot reach there,
// the log says it once, and each row is OK with its caveat.
TEST_F(MainWindow, OnASolidStateDriveTheQuestionTheLogAndTheRowsSayWhatAnOverwriteCannotReach) {
  const std::wstring first = AnsiToWide(MakeFile("budget.xlsx", 3000));
  const std::wstring second = AnsiToWide(MakeFile("letter.docx", 5000));
  const std::wstring drive = DriveOfPath(first);
  ASSERT_EQ(drive.size(), 2u);
  std::atomic<int> asked{0};
  dlg_->SetDriveMediumQuery([&](const std::wstring &) {
    ++asked;
    return DriveMedium{Answer::No, Answer::Yes, StorageBus::Other};
  });
  dlg_->AddFile(first);
  dlg_->AddFile(second);
  const std::string question =
      "Erase 2 files? This cannot be undone. " + WideToUtf8(drive) +
      " is a solid-state drive: an overwrite cannot reach the old copies its "
      "controller keeps; the drive's own secure erase, or encryption from the start, "
      "does.";
  std::atomic<int> defaultButton{0};
  boxes_.AnswerWith([&](HWND box) {
    for (const int button : {IDYES, IDNO})
      if ((::GetWindowLongW(::GetDlgItem(box, button), GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
        defaultButton = button;
    ShootWhenAsked(box, "confirm-solid-state");
    BoxAnswerer::PressButton(box, IDNO);
  });
  ClickDelete();
  ASSERT_EQ(boxes_.Count(), 1u);
  EXPECT_EQ(boxes_.Seen().back().text, question);
  EXPECT_EQ(boxes_.Seen().back().buttonIds, (std::vector<int>{IDYES, IDNO}));
  EXPECT_EQ(defaultButton, IDNO);
  EXPECT_FALSE(dlg_->Running());
  EXPECT_TRUE(test::WideExists(first));
  EXPECT_EQ(asked, 1) << "the drive is asked once";

  boxes_.AnswerWith([](HWND box) { BoxAnswerer::PressButton(box, ::GetDlgItem(box, IDYES) ? IDYES : IDOK); });
  RunToDone();
  ASSERT_EQ(boxes_.Count(), 3u);
  EXPECT_EQ(boxes_.Seen()[1].text, question);
  EXPECT_EQ(boxes_.Seen()[2].text, "Done !");
  EXPECT_EQ(Rows(), (std::vector<RowView>{{"budget.xlsx", "OK, but solid-state"},
                                          {"letter.docx", "OK, but solid-state"}}));
  EXPECT_FALSE(test::WideExists(first));
  EXPECT_FALSE(test::WideExists(second));
  EXPECT_EQ(StatusText(), "2 files processed, 2 erased (2 with a caveat)");
  int notes = 0;
  int processed = 0;
  for (const std::string &line : dlg_->Log()->Lines()) {
    notes += line.find("Note : " + WideToUtf8(drive) +
                       " is a solid-state drive: an overwrite cannot reach") != std::string::npos
                 ? 1
                 : 0;
    processed += line.find("[OK, but solid-state]") != std::string::npos ? 1 : 0;
  }
  EXPECT_EQ(notes, 1) << "said once for the run";
  EXPECT_EQ(processed, 2);
  ShootWhenAsked(dlg_->Handle(), "row-caveat");
}

// On a solid-state drive the wipe offers one pass first (Yes), three stay
// a choice (No), and Cancel is the default.
TEST_F(MainWindow, OnASolidStateDriveTheWipeOffersOnePass) {
  ASSERT_EQ(::GetDriveTypeW(L"Q:\\"), static_cast<UINT>(DRIVE_NO_ROOT_DIR))
      << "this test needs Q: not to exist";
  dlg_->SetDriveMediumQuery([](const std::wstring &) {
    return DriveMedium{Answer::Unknown, Answer::Unknown, StorageBus::Usb};
  });
  const LocalDrive missing{L"Q:", 13207024435, 42949672960};
  std::atomic<int> defaultButton{0};
  boxes_.AnswerWith([&](HWND box) {
    for (const int button : {IDYES, IDNO, IDCANCEL})
      if ((::GetWindowLongW(::GetDlgItem(box, button), GWL_STYLE) & BS_TYPEMASK) == BS_DEFPUSHBUTTON)
        defaultButton = button;
    BoxAnswerer::PressButton(box, IDCANCEL);
  });
  dlg_->AskAndWipeFreeSpace(missing);
  ASSERT_EQ(boxes_.Count(), 1u);
  EXPECT_EQ(
      boxes_.Seen().back().text,
      "Overwrite the free space of Q: (12.3 GB)? While it runs, Q: looks full to other programs. Q: is "
      "flash memory (a USB stick or a memory card): an overwrite cannot reach the old copies its controller "
      "keeps; the drive's own secure erase, or encryption from the start, does. One pass reaches as far "
      "there as three, with less wear. Yes wipes with one pass, No with three.");
  EXPECT_EQ(boxes_.Seen().back().buttonIds, (std::vector<int>{IDYES, IDNO, IDCANCEL}));
  EXPECT_EQ(defaultButton, IDCANCEL);
  EXPECT_FALSE(dlg_->Wiping());

  boxes_.AnswerWith(IDYES);
  dlg_->AskAndWipeFreeSpace(missing);
  ASSERT_TRUE(dlg_->Wiping());
  ASSERT_TRUE(PumpUntil([&] { return !dlg_->Wiping(); }));
  EXPECT_EQ(StatusText(), "Free space not wiped : Q: : no such drive");
  bool noted = false;
  for (const std::string &line : dlg_->Log()->Lines())
    noted = noted || line.find("Note : Q: is flash memory") != std::string::npos;
  EXPECT_TRUE(noted);
}

} // namespace
} // namespace vanix
