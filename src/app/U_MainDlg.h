#pragma once

// The main window: the file list, the commands, the erase run, and the
// start-up and close sequences of the program.
#include <windows.h>

#include <commctrl.h>

#include <atomic>
#include <climits>
#include <cstdint>
#include <functional>
#include <utility>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/MainWindowClass.h"
#include "app/WindowMode.h"
#include "erase/run/EraseQueue.h"
#include "erase/run/EraseRecordFile.h"
#include "erase/run/EraseOperation.h"
#include "erase/run/EraseRun.h"
#include "erase/engine/U_Amnesia.h"
#include "wingui/BaseWindow.h"
#include "wingui/GdiHandles.h"
#include "shell/Handles.h"
#include "log/EventTrail.h"
#include "log/LogFormat.h"
#include "settings/MachinePolicy.h"
#include "wingui/U_TaskBarProgressUnit.h"

namespace vanix {

class FreeSpaceWipeThread;
struct LocalDrive;
struct FreeSpaceProgress;
class TAboutDlg;
class TTallixLite;
enum class UpdateAnswer;
class TVexLog;
class ActivityLogSession;

// The application title: names the program location value and the caption,
// and the data folder of the window's erase records and sign-in list (the
// activity log's file is the log session's).
inline constexpr char kAppTitle[] = "Vanix";

// Private messages of the main window.
enum AppMessage : UINT {
  kMsgSetUp = WM_APP, // the first activation's set-up, posted at creation
  kMsgEraseWork,      // posted by the erase operation's workers: a listed batch or an ended file waits
  kMsgUpdateChecked,  // posted from the update check's completion (wParam: UpdateAnswer)
  kMsgWipeEnded,      // posted by the free-space wipe's thread: its result waits
};

class TMainDlg : public BaseWindow<TMainDlg>, private EraseObserver {
public:
  static constexpr const wchar_t *kClassName = kMainWindowClass;
  // Each timer draws one progress; the work itself moves on from the
  // workers' notifies.
  static constexpr UINT_PTR kTimerId = 1; // the erase run's progress
  static constexpr UINT kTimerInterval = 100;
  static constexpr UINT_PTR kWipeTimerId = 2; // the free-space wipe's progress

  explicit TMainDlg(HINSTANCE instance);
  ~TMainDlg();
  TMainDlg(const TMainDlg &) = delete;
  TMainDlg &operator=(const TMainDlg &) = delete;

  // Creates and shows the window; FormCreate runs on the way. The set-up of
  // the first activation follows from the message loop.
  bool Create(int showCommand);
  // The message loop with the window's shortcuts, until the program ends.
  int Run();
  // Gives the window's shortcuts a chance at a message of any message loop.
  bool TranslateShortcut(MSG &message);

  // File list. AddFile adds a file row unchecked (the file dialog adds typed
  // names as they are); AddPath adds an existing file, or every file inside
  // an existing folder, and answers false for anything else.
  void AddFile(const std::wstring &path);
  void AddFiles(const std::vector<std::wstring> &paths);
  bool AddPath(const std::wstring &path);
  // Dropped names, as the drop target hands them over.
  void FilesDropped(std::vector<std::wstring> names);
  void Removefromlist1Click();
  void OnEmptyList();
  void SelectAll1Click();
  void Selectnone1Click();
  // Failed rows wait again with their messages cleared, for a run after the
  // program that held a file let go.
  void OnTryFailedAgain();
  // The rows that failed because another program holds their files (the
  // selected ones, else all) are listed for the next sign-in, after a
  // question (MainDlgSignIn.cpp).
  void OnEraseAtNextSignIn();
  void PopupMenu1Popup();

  // Files from outside the window (MainDlgOutside.cpp).
  void ProcessCommandLine();
  void JvAppInstancesCmdLineReceived(const std::vector<std::wstring> &lines);
  TAboutDlg *AboutDialog() const { return aboutDlg_.get(); }

  // Commands.
  void Close1Click();
  void About1Click();
  void Openlogfile1Click();
  void Checkforupdate1Click();
  void ChangeLog1Click();
  void BugreportFeaturerequestKnownissues1Click();
  void Addfiles1Click();
  void Addfolder1Click();
  // Lists the current user's Recycle Bin items, one row each; the run erases
  // both files of each item and the shell hears of it afterwards.
  void OnEraseRecycleBin();
  // File > Wipe free space: the drive list, the question, then the wipe in
  // the background (MainDlgFreeSpace.cpp). Never during an erase run, and an
  // erase run never during a wipe: Delete reads "Stop" meanwhile.
  void OnWipeFreeSpace();
  // The question for one drive, then the wipe when answered Yes.
  void AskAndWipeFreeSpace(const LocalDrive &drive);
  // The wipe without the question (the window's method: three passes, unless
  // the user chose one on a solid-state or flash drive).
  void StartFreeSpaceWipe(const std::wstring &drive, std::uint8_t method = kEraseThreeTimes,
                          MediumKind kind = MediumKind::Unknown);
  void drivers_btnClick();

  // Erase run. During a run the Delete button reads "Stop".
  void OnDelete();
  void Cleanlogfile1Click();

  // State, for the program's callers and for tests (Handle() is the window's).
  HWND List() const { return lst_; }
  HWND DeleteButton() const { return deleteBtn_; }
  HWND DriversButton() const { return driversBtn_; }
  HWND ProgressBar() const { return pb_; }
  HWND StatusLine() const { return status_; }
  HWND TopPanel() const { return topPanel_.Handle(); }
  HMENU MainMenu() const { return mainMenu_; }
  HMENU PopupMenu() const; // the popup's item list
  TTaskProgressBar *TaskProgress() const { return taskProgress_.get(); }
  bool SetUpDone() const { return setUpDone_; }
  bool Busy() const { return queue_.Busy(); }      // a file is being erased
  bool Running() const { return run_.Active(); }   // a run has started and not ended
  bool Wiping() const { return wipe_ != nullptr; } // a free-space wipe has started and not ended
  bool Listing() const;                            // folders are being listed
  // What the window does, from the run, the wipe and the lister.
  WindowMode Mode() const;
  bool TimerOn() const { return timerOn_; } // the run's progress is drawn
  int Dpi() const { return dpi_; }
  int RowCount() const { return queue_.Count(); }
  std::wstring RowFile(int row) const;
  std::string RowSize(int row) const;
  std::string RowMessage(int row) const;
  bool RowSelected(int row) const;
  void SelectRow(int row, bool selected);
  const std::wstring &ExecutablePath() const { return exePath_; }
  // The activity log's file (empty without one) and its lines.
  const std::wstring &LogFileName() const;
  TVexLog *Log() const;
  TTallixLite *Updater() const { return updater_.get(); }
  bool UpdateCheckRunning() const;
  bool SilentCheck() const { return silentCheck_; }
  // What the policies read at start-up make of the run.
  EventTrailLevel TrailLevel() const { return trailLevel_; }
  int Passes() const { return PassesWith(policies_); }
  // For tests: called with every batch of events before it goes to the
  // system's event log.
  void SetTrailHook(std::function<void(const std::vector<TrailEvent> &)> hook) {
    trailHook_ = std::move(hook);
  }
  // For tests: called on the worker thread after each step of an erase.
  void SetEraseStepHook(std::function<void(EraseStep)> hook) { eraseStepHook_ = std::move(hook); }
  // For tests: what the devices of the drives say (the system's query else).
  void SetDriveMediumQuery(std::function<DriveMedium(const std::wstring &)> query) {
    driveMediumQuery_ = std::move(query);
  }
  // For tests and pictures: who holds a file, where Wine cannot tell.
  void SetHolderQuery(HoldingProgramsQuery query) { holderQuery_ = std::move(query); }
  // For tests: called on the wipe's thread with each progress of a wipe.
  void SetWipeProgressHook(std::function<void(const FreeSpaceProgress &)> hook) {
    wipeProgressHook_ = std::move(hook);
  }

private:
  // The white header panel behind the title, the text and the picture.
  class HeaderPanel : public BaseWindow<HeaderPanel> {
  public:
    explicit HeaderPanel(TMainDlg &owner) : owner_(owner) {}
    HWND Create(HWND parent, int id, HINSTANCE instance);

  private:
    friend class BaseWindow<HeaderPanel>;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    TMainDlg &owner_;
  };

  friend class BaseWindow<TMainDlg>;
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  bool RegisterClasses();

  // Window life (MainDlgLife.cpp).
  void FormCreate();
  void AppEvtActivate();
  bool FormCloseQuery();
  void FormClose();
  void FormDestroy();
  void ShowVersionInCaption();
  void CreateLog();
  void WriteLogHeader();
  void MakeResizable();

  // Controls, fonts, pictures and layout.
  void CreateControls();
  void ApplyDpi(int dpi);
  void LayOut();
  void SizeColumns();
  void PaintPanel();
  void OnCommand(WORD id);
  void OnContextMenu(HWND source, LPARAM where);
  void OnListKeyDown(WORD key);
  void OnListFocus();
  // Enter on a focused button presses it, as in a dialog.
  void PressFocusedButton();

  // File list rows: the queue holds them, the list view only shows them.
  void RemoveRowsWhere(const std::function<bool(const QueueRow &)> &remove);
  void ShowRowCount();
  // Rows added since the list view last heard: their count, the columns, the
  // commands.
  void ShowAddedRows();
  // A row that changed is drawn again (during a run with the progress).
  void ShowRow(int index);
  void DrawChangedRows();
  // A row whose message changed: drawn again, and the Message column made
  // wide enough for it.
  void ShowRowMessage(int index);
  void RowText(NMLVDISPINFOW &info);
  void PurgeErasedRows();
  // The question before a run over folders or on a solid-state or flash drive.
  bool ConfirmRun();

  // Erase run: the operation runs it, the window shows what it hears.
  void Logged(const RunLine &line) override;
  void RowsAdded(int first, int count) override;
  void FolderNotListed(const std::wstring &folder, const std::string &reason) override;
  void ListingEnded() override;
  void RowStarted(int index) override;
  void RowEnded(const RowEnd &end) override;
  void FolderTried(const std::wstring &folder, const FolderTry &tried) override;
  void RunEnded(const TEraseRun::RunEnd &end) override;
  void OnEraseWork();
  void RequestStop();
  void ShowProgress();
  void SetStatusText(const std::string &text);
  void SetProgressMax(int value);
  void SetProgressPosition(int value);
  void SetTimer(bool on);
  // Sets every command the mode decides (Delete and its text, the Selection
  // menu, Erase Recycle Bin, Wipe free space) from the mode and the offer of
  // a run; called wherever either may have changed.
  void ApplyMode();
  // What the commands offer now (ApplyMode shows it); the handlers ask it too,
  // since a shortcut or a hand-over reaches them with their item greyed.
  WindowCommands Commands() const;

  // Free-space wipe (MainDlgFreeSpace.cpp).
  void RemoveLeftoverWipes();
  // What the last sign-in did with the files listed for it: a row each.
  void ShowSignInResults();
  // Lists again each file whose erase a killed Vanix or vanixc left cut short.
  void ListInterruptedErases();
  void ShowWipeProgress();
  void StopFreeSpaceWipe();
  void FreeSpaceWipeEnded();

  // Policies (MainDlgPolicy.cpp): read once at start-up, shown as greyed
  // items that say why, obeyed by the commands; the event trail.
  void ReadMachinePolicies();
  void ShowFixedSettings();
  void FixMenuItem(UINT id);
  void WritePolicyTrail();
  void WriteTrail(const std::vector<TrailEvent> &events);
  void TrailItemFailed(const std::wstring &path, const std::string &reason);
  void EndRunTrail(bool stopped);

  void OpenWebPage(const std::string &path, bool withOwner);
  void CreateAboutDialog();
  void RegisterDropTarget();
  // A path from the command line or a hand-over: a file, a folder or nothing.
  void AddArgument(const std::wstring &path, const char *source);
  LRESULT HandOverReceived(LPARAM data);
  void UpdateCheckDone(UpdateAnswer answer);
  void OfferDownload();
  void EnableUpdateCheckItem(bool enabled);

  // What the window takes from the log, the settings and the file utilities
  // (MainDlgServices.cpp).
  void WriteLog(const std::wstring &message, LogLevel level);
  std::string BaseUrl() const;
  std::string DiskCleanerLocation() const;
  static std::wstring VersionOfExecutable(const std::wstring &path);
  static std::int64_t SizeOfFile(const std::wstring &path);
  static bool FileHasContent(const std::wstring &path);
  static bool ProgramIsInstalled();

  HINSTANCE instance_;
  HeaderPanel topPanel_{*this};
  HWND label1_ = nullptr, label2_ = nullptr;
  HWND driversBtn_ = nullptr, lst_ = nullptr, deleteBtn_ = nullptr, pb_ = nullptr, status_ = nullptr;
  HMENU mainMenu_ = nullptr; // the window's own: destroyed with it
  MenuHandle popupMenu_;     // not attached to a window: freed by its owner
  AcceleratorTable accelerators_;
  FontHandle font_, boldFont_;
  IconHandle picture_;
  ImageListHandle deleteImages_, driversImages_;
  // The header's background: the system's window colour, made again when the
  // system's colours change (high contrast on or off).
  BrushHandle headerBrush_;
  HWND lastFocus_ = nullptr; // the control that had the focus when the window lost it
  int dpi_ = 96;

  std::wstring exePath_;
  std::wstring programFolder_; // with its trailing backslash
  bool setUpDone_ = false;
  // What failed before the log existed, written once it does.
  std::vector<std::wstring> earlyProblems_;
  bool destroying_ = false;

  TEraseQueue queue_;
  std::wstring shownText_;         // the text of the cell the list view asked for last
  char decimalSeparator_ = '.';    // the user's, for the sizes
  std::wstring widestSizeText_;    // the longest size text listed, for the column's width
  std::wstring widestMessageText_; // the longest row message shown ("OK, but compressed")
  // The one erase operation: its workers post kMsgEraseWork to this window
  // (the handle is set before any worker exists), once until it is handled.
  std::atomic<bool> eraseWorkPosted_{false};
  EraseOperation operation_{queue_,
                            [this] {
                              if (!eraseWorkPosted_.exchange(true))
                                ::PostMessageW(handle_, kMsgEraseWork, 0, 0);
                            },
                            *this};
  TEraseRun &run_ = operation_.Run();
  // Delete offers a run (see WindowFacts::runOffered).
  bool runOffered_ = false;
  bool timerOn_ = false;
  static constexpr std::pair<int, int> kNoRowsToDraw{INT_MAX, -1};
  std::pair<int, int> rowsToDraw_ = kNoRowsToDraw; // first and last changed during a run
  std::uint64_t lastAnnounceMs_ = 0;               // when the status line was last announced to readers
  bool closeAfterRun_ = false; // the user chose to close once the running file (or the wipe) is done
  // This process's record of the file in hand; it outlives the worker.
  std::unique_ptr<TEraseRecordFile> eraseRecord_;
  std::function<void(EraseStep)> eraseStepHook_;
  std::function<DriveMedium(const std::wstring &)> driveMediumQuery_;
  HoldingProgramsQuery holderQuery_;
  std::unique_ptr<FreeSpaceWipeThread> wipe_;
  std::wstring wipeDrive_;
  std::function<void(const FreeSpaceProgress &)> wipeProgressHook_;
  std::uint64_t wipeStartMs_ = 0;
  std::unique_ptr<TTaskProgressBar> taskProgress_;
  std::unique_ptr<ActivityLogSession> log_;
  std::unique_ptr<TTallixLite> updater_;
  bool updateAnswerPending_ = false; // posted, not yet handled by the window
  bool silentCheck_ = false;         // the start-up check, whose "up to date" is not shown
  std::unique_ptr<TAboutDlg> aboutDlg_;
  Policies policies_;
  EventTrailLevel trailLevel_ = EventTrailLevel::Off;
  std::unique_ptr<RunTrail> runTrail_; // the run under way, for the event trail
  RunTrail::Counts trailCounts_;
  std::uint64_t trailStartMs_ = 0;
  std::function<void(const std::vector<TrailEvent> &)> trailHook_;
  // Handed-over lines that arrived before the command line was handled.
  std::vector<std::wstring> pendingHandOver_;
  bool commandLineDone_ = false;
};

} // namespace vanix
