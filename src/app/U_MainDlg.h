#pragma once

// The main window: the file list, the commands, the erase run, and the
// start-up and close sequences of the program.
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "erase/EraseQueue.h"
#include "log/LogFormat.h"
#include "shell/U_TaskBarProgressUnit.h"

namespace vanix {

class TAboutDlg;
class TTallixLite;
class TVanyxThd;
class TVexLog;

// The application title: names the log file, the data folder, the program
// location value and the caption.
inline constexpr char kAppTitle[] = "Vanix";

// Private messages of the main window.
enum AppMessage : UINT {
  kMsgSetUp = WM_APP, // the first activation's set-up, posted at creation
  kMsgJobTerminated,  // sent by a worker: its job has ended (lParam: TVanyxThd*)
  kMsgWorkerEnded,    // posted by a worker as its last act (lParam: TVanyxThd*)
  kMsgQueueTick,      // an extra queue tick, so a run is not paced by the timer
};

class TMainDlg {
public:
  static constexpr wchar_t kClassName[] = L"TMainDlg";
  static constexpr UINT_PTR kTimerId = 1;
  static constexpr UINT kTimerInterval = 100;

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

  // File list.
  void AddFile(const std::wstring &path);
  void FilesDropped();
  std::vector<std::wstring> DropList; // filled by the drop target, emptied by FilesDropped
  void Removefromlist1Click();
  void Emptylist1Click();
  void SelectAll1Click();
  void Selectnone1Click();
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
  void UpdateCheckDone();
  void ChangeLog1Click();
  void BugreportFeaturerequestKnownissues1Click();
  void Addfiles1Click();
  void drivers_btnClick();

  // Erase run.
  void delete_btnClick();
  void tmrTimer();
  void Cleanlogfile1Click();

  // State, for the program's callers and for tests.
  HWND Handle() const { return handle_; }
  HWND List() const { return lst_; }
  HWND DeleteButton() const { return deleteBtn_; }
  HWND DriversButton() const { return driversBtn_; }
  HWND ProgressBar() const { return pb_; }
  HWND TopPanel() const { return topPnl_; }
  HMENU MainMenu() const { return mainMenu_; }
  HMENU PopupMenu() const; // the popup's item list
  TTaskProgressBar *TaskProgress() const { return taskProgress_.get(); }
  bool SetUpDone() const { return setUpDone_; }
  bool Busy() const { return queue_.Busy(); }
  bool TimerOn() const { return timerOn_; }
  int Dpi() const { return dpi_; }
  int RowCount() const { return queue_.Count(); }
  std::wstring RowFile(int row) const;
  std::string RowSize(int row) const;
  std::string RowMessage(int row) const;
  bool RowSelected(int row) const;
  void SelectRow(int row, bool selected);
  const std::string &ExecutablePath() const { return exePath_; }
  const std::string &LogFileName() const { return logFileName_; }
  TVexLog *Log() const { return log_.get(); }
  TTallixLite *Updater() const { return updater_.get(); }
  bool UpdateCheckRunning() const;
  bool SilentCheck() const { return silentCheck_; }

private:
  struct Row {
    std::wstring file; // absolute, exactly as the file is named
    std::string size;
    std::string message;
  };

  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  static LRESULT CALLBACK PanelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  bool RegisterClasses();

  // Window life.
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
  void PaintPanel(HWND panel);
  void OnCommand(WORD id);
  void OnContextMenu(HWND source, LPARAM where);
  void OnListKeyDown(WORD key);

  // File list rows (the list view and the queue's bookkeeping move together).
  void AppendRow(const std::wstring &file, const std::string &size);
  void SetRowFile(int index, const std::wstring &file);
  void DeleteRow(int index);
  void DeleteAllRows();
  void SetRowMessage(int index, const std::string &message);

  // Erase run.
  void JobTerminated(TVanyxThd &thread);
  void WorkerEnded(std::uint64_t serial);
  void SetProgressMax(int value);
  void SetProgressPosition(int value);
  void SetTimer(bool on);
  void EnableSelectionMenu(bool enabled);

  void OpenWebPage(const std::string &path, bool withOwner);
  void CreateAboutDialog();
  void RegisterDropTarget();
  LRESULT HandOverReceived(LPARAM data);
  void OfferDownload();
  void EnableUpdateCheckItem(bool enabled);

  // What the window takes from the log, the settings and the file utilities
  // (MainDlgServices.cpp).
  void WriteLog(const std::string &message, LogLevel level);
  // The queue handlers still pass the level's number; they name it when they
  // are rewritten.
  void WriteLog(const std::string &message, int level) { WriteLog(message, static_cast<LogLevel>(level)); }
  std::string BaseUrl() const;
  std::string DiskCleanerLocation() const;
  static std::string VersionOfExecutable(const std::string &path);
  static std::int64_t SizeOfFile(const std::wstring &path);
  static bool FileHasContent(const std::string &path);
  static bool ProgramIsInstalled();

  HINSTANCE instance_;
  HWND handle_ = nullptr;
  HWND topPnl_ = nullptr, label1_ = nullptr, label2_ = nullptr;
  HWND driversBtn_ = nullptr, lst_ = nullptr, deleteBtn_ = nullptr, pb_ = nullptr;
  HMENU mainMenu_ = nullptr;
  HMENU popupMenu_ = nullptr;
  HACCEL accelerators_ = nullptr;
  HFONT font_ = nullptr, boldFont_ = nullptr;
  HICON picture_ = nullptr;
  HIMAGELIST deleteImages_ = nullptr, driversImages_ = nullptr;
  HBRUSH whiteBrush_ = nullptr;
  int dpi_ = 96;

  std::string exePath_;
  std::string programFolder_;
  std::string logFileName_;
  bool setUpDone_ = false;
  bool destroying_ = false;

  std::vector<Row> rows_;
  TEraseQueue queue_;
  bool timerOn_ = false;
  std::unique_ptr<TVanyxThd> worker_;
  std::uint64_t jobSerial_ = 0;
  std::unique_ptr<TTaskProgressBar> taskProgress_;
  std::unique_ptr<TVexLog> log_;
  std::unique_ptr<TTallixLite> updater_;
  // An updater whose completion was still running when the window went (the
  // question was open): it may not be freed under its own call.
  std::unique_ptr<TTallixLite> retiredUpdater_;
  bool inUpdateCheckDone_ = false;
  bool silentCheck_ = false; // the start-up check, whose "up to date" is not shown
  std::unique_ptr<TAboutDlg> aboutDlg_;
  // Handed-over lines that arrived before the command line was handled.
  std::vector<std::wstring> pendingHandOver_;
  bool commandLineDone_ = false;
};

} // namespace vanix
