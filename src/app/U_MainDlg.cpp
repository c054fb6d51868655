// The main window itself: creation, the window procedure, controls, layout
// and DPI, and the start-up and close sequences.

#include "app/U_MainDlg.h"

#include <commctrl.h>
#include <oleacc.h>
#include <windowsx.h>

#include <algorithm>
#include <exception>
#include <utility>

#include "app/MainLayout.h"
#include "dialogs/U_about.h"
#include "erase/run/FolderListing.h"
#include "erase/freespace/FreeSpaceWipeThread.h"
#include "erase/run/RunProgress.h"
#include "erase/run/U_VanyxThd.h"
#include "log/U_Log.h"
#include "probes/OrmandProbes.h"
#include "settings/PortableMode.h"
#include "settings/SettingsStore.h"
#include "shell/Handles.h"
#include "shell/OrmandFiles.h"
#include "util/OrmandText.h"
#include "util/TextAndPath.h"
#include "resource.h"
#include "wingui/Dpi.h"
#include "wingui/U_DragDrop.h"
#include "wingui/AccessibleControl.h"
#include "shell/U_UnicodeUtils.h"
#include "shell/WidePath.h"
#include "net/U_HTTP_Custo.h"
#include "update/U_Tallix_Lite.h"

namespace vanix {

namespace {

constexpr wchar_t kPanelClassName[] = L"TVanixPanel";
constexpr char kLabel2Text[] = "Vanix - Secured file deletion made easy";
constexpr char kLabel1Text[] =
    "Drag'n'Drop files you want to delete onto Vanix. Then, click on \"Delete\" to delete these file. "
    "WARNING : Secured deletion, this action can NOT be undone";

HICON LoadPicture(HINSTANCE instance, int id, int size) {
  return static_cast<HICON>(::LoadImageW(instance, MAKEINTRESOURCEW(id), IMAGE_ICON, size, size, 0));
}

ImageListHandle ButtonImages(HINSTANCE instance, int id, int size) {
  ImageListHandle list(::ImageList_Create(size, size, ILC_COLOR32 | ILC_MASK, 1, 0));
  // The list keeps a copy of the picture.
  if (const IconHandle icon{LoadPicture(instance, id, size)})
    ::ImageList_AddIcon(list.get(), icon.get());
  return list;
}

void MoveControl(HWND control, const LayoutRect &rect) {
  ::MoveWindow(control, rect.x, rect.y, rect.w, rect.h, TRUE);
}

} // namespace

TMainDlg::TMainDlg(HINSTANCE instance) : instance_(instance), queue_(FileSystemPathKey) {
  char separator[8] = {};
  if (::GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, separator, sizeof separator) > 1)
    decimalSeparator_ = separator[0];
  exePath_ = WideModuleFileName(nullptr);
  programFolder_ = WideFolderOf(exePath_);
}

TMainDlg::~TMainDlg() {
  if (handle_)
    ::DestroyWindow(handle_);
  worker_.reset();
  eraseRecord_.reset();
  lister_.reset();
}

bool TMainDlg::RegisterClasses() {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof windowClass;
  windowClass.hInstance = instance_;
  windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  if (!::GetClassInfoExW(instance_, kClassName, &windowClass)) {
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = kClassName;
    // The class's icons live as long as the process.
    windowClass.hIcon = LoadPicture(instance_, IDI_VANIX, ::GetSystemMetrics(SM_CXICON));
    windowClass.hIconSm = LoadPicture(instance_, IDI_VANIX, ::GetSystemMetrics(SM_CXSMICON));
    if (!::RegisterClassExW(&windowClass))
      return false;
  }
  WNDCLASSEXW panelClass{};
  panelClass.cbSize = sizeof panelClass;
  if (!::GetClassInfoExW(instance_, kPanelClassName, &panelClass)) {
    panelClass.cbSize = sizeof panelClass;
    panelClass.hInstance = instance_;
    panelClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    panelClass.lpfnWndProc = HeaderPanel::WindowProc;
    panelClass.lpszClassName = kPanelClassName;
    if (!::RegisterClassExW(&panelClass))
      return false;
  }
  return true;
}

bool TMainDlg::Create(int showCommand) {
  if (handle_ || !RegisterClasses())
    return false;
  INITCOMMONCONTROLSEX controls{sizeof controls,
                                ICC_LISTVIEW_CLASSES | ICC_PROGRESS_CLASS | ICC_STANDARD_CLASSES};
  ::InitCommonControlsEx(&controls);
  // A fixed single border at first; the set-up makes it resizable.
  const DWORD style =
      WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_CLIPCHILDREN;
  const int dpi = SystemDpi();
  const SIZE outer = OuterSizeForClient(ScaleToDpi(kDesignClientWidth, dpi),
                                        ScaleToDpi(kDesignClientHeight, dpi), style, 0, dpi);
  MenuHandle mainMenu(::LoadMenuW(instance_, MAKEINTRESOURCEW(IDR_MAINMENU)));
  accelerators_.reset(::LoadAcceleratorsW(instance_, MAKEINTRESOURCEW(IDR_ACCELERATORS)));
  popupMenu_.reset(::LoadMenuW(instance_, MAKEINTRESOURCEW(IDR_POPUPMENU)));
  const HWND window = CreateFor(0, kClassName, L"Vanix", style, CW_USEDEFAULT, CW_USEDEFAULT, outer.cx,
                                outer.cy, nullptr, mainMenu.get(), instance_);
  if (!window)
    return false;
  // From here the window owns its menu.
  mainMenu_ = mainMenu.release();
  CreateAboutDialog();
  ::ShowWindow(window, showCommand);
  ::UpdateWindow(window);
  // The set-up runs once the message loop has shown and activated the window.
  ::PostMessageW(window, kMsgSetUp, 0, 0);
  return true;
}

int TMainDlg::Run() {
  MSG message;
  while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (TranslateShortcut(message) || (handle_ && ::IsDialogMessageW(handle_, &message)))
      continue;
    ::TranslateMessage(&message);
    ::DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}

bool TMainDlg::TranslateShortcut(MSG &message) {
  // The window's own loop also moves the focus with Tab, as a dialog does.
  // The shortcuts work from every control of the window.
  if (!handle_ || !accelerators_ || (message.hwnd != handle_ && !::IsChild(handle_, message.hwnd)))
    return false;
  return ::TranslateAcceleratorW(handle_, accelerators_.get(), &message) != 0;
}

HWND TMainDlg::HeaderPanel::Create(HWND parent, int id, HINSTANCE instance) {
  return CreateFor(0, kPanelClassName, L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0, 0, parent,
                   reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance);
}

LRESULT TMainDlg::HeaderPanel::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_ERASEBKGND:
    return 1;
  case WM_PAINT:
    owner_.PaintPanel();
    return 0;
  case WM_CTLCOLORSTATIC: {
    // The system's window colours: white by default, and the user's own in
    // high contrast.
    const HDC dc = reinterpret_cast<HDC>(wParam);
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, ::GetSysColor(COLOR_WINDOWTEXT));
    return reinterpret_cast<LRESULT>(owner_.headerBrush_.get());
  }
  default:
    return DefaultAnswer(message, wParam, lParam);
  }
}

void TMainDlg::PaintPanel() {
  const HWND panel = topPanel_.Handle();
  const PaintDc paint(panel);
  const HDC dc = paint.get();
  RECT client;
  ::GetClientRect(panel, &client);
  ::FillRect(dc, &client, headerBrush_.get());
  ::DrawEdge(dc, &client, BDR_SUNKENINNER, BF_RECT | BF_FLAT);
  RECT clientOfWindow;
  ::GetClientRect(handle_, &clientOfWindow);
  const MainLayout layout = LayoutMainDlg(clientOfWindow.right, clientOfWindow.bottom, dpi_);
  const LayoutRect &image = At(layout, MainControl::Image1);
  if (picture_)
    ::DrawIconEx(dc, image.x, image.y, picture_.get(), image.w, image.h, 0, nullptr, DI_NORMAL);
}

LRESULT TMainDlg::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_CREATE:
    dpi_ = WindowDpi(handle_);
    CreateControls();
    FormCreate();
    return 0;
  case kMsgSetUp:
  case WM_ACTIVATEAPP:
    if (message == kMsgSetUp || wParam)
      AppEvtActivate();
    break;
  case WM_SIZE:
    LayOut();
    return 0;
  case WM_ACTIVATE:
    if (LOWORD(wParam) == WA_INACTIVE) {
      const HWND focus = ::GetFocus();
      if (focus && ::IsChild(handle_, focus))
        lastFocus_ = focus;
    }
    break;
  case WM_SETFOCUS:
    // The keyboard goes to a control: the one that had it, or the list.
    ::SetFocus(lastFocus_ && ::IsWindow(lastFocus_) && ::IsWindowEnabled(lastFocus_) ? lastFocus_ : lst_);
    return 0;
  case WM_SYSCOLORCHANGE:
  case WM_SETTINGCHANGE:
    // High contrast switched on or off: the header takes the new colours, and
    // the common controls hear of them.
    if (message == WM_SYSCOLORCHANGE)
      ::SendMessageW(lst_, message, wParam, lParam);
    headerBrush_.reset(::CreateSolidBrush(::GetSysColor(COLOR_WINDOW)));
    ::RedrawWindow(topPanel_.Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    break;
  case WM_GETMINMAXINFO: {
    auto *info = reinterpret_cast<MINMAXINFO *>(lParam);
    info->ptMinTrackSize.x = ScaleToDpi(kMinOuterWidth, dpi_);
    info->ptMinTrackSize.y = ScaleToDpi(kMinOuterHeight, dpi_);
    return 0;
  }
  case WM_DPICHANGED: {
    ApplyDpi(HIWORD(wParam));
    const RECT *suggested = reinterpret_cast<const RECT *>(lParam);
    ::SetWindowPos(handle_, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                   suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
    return 0;
  }
  case WM_COMMAND:
    if (lParam == 0 || HIWORD(wParam) == BN_CLICKED)
      OnCommand(LOWORD(wParam));
    return 0;
  case WM_NOTIFY: {
    const auto *header = reinterpret_cast<const NMHDR *>(lParam);
    if (header->hwndFrom == lst_ && header->code == LVN_KEYDOWN)
      OnListKeyDown(reinterpret_cast<const NMLVKEYDOWN *>(lParam)->wVKey);
    if (header->hwndFrom == lst_ && header->code == NM_SETFOCUS)
      OnListFocus();
    if (header->hwndFrom == lst_ && header->code == LVN_GETDISPINFOW) {
      RowText(*reinterpret_cast<NMLVDISPINFOW *>(lParam));
      return 0;
    }
    break;
  }
  case WM_CONTEXTMENU:
    if (reinterpret_cast<HWND>(wParam) == lst_) {
      OnContextMenu(lst_, lParam);
      return 0;
    }
    break;
  case WM_TIMER:
    if (wParam == kTimerId)
      tmrTimer();
    else if (wParam == kWipeTimerId)
      ShowWipeProgress();
    return 0;
  case kMsgJobTerminated:
    JobTerminated();
    return 0;
  case kMsgFolderListed:
    FolderBatchesArrived();
    return 0;
  case kMsgUpdateChecked:
    UpdateCheckDone(static_cast<UpdateAnswer>(wParam));
    return 0;
  case kMsgWipeEnded:
    FreeSpaceWipeEnded();
    return 0;
  case WM_ENDSESSION:
    // The system ends the session and this process with it: a wipe under way
    // stops and removes its fill first, so that the drive is not left full.
    if (wParam && wipe_) {
      StopFreeSpaceWipe();
      wipe_->WaitForEnd();
      FreeSpaceWipeEnded(); // its result in the log, as after a Stop
    }
    return 0;
  case WM_CLOSE:
    if (FormCloseQuery()) {
      FormClose();
      ::DestroyWindow(handle_);
    }
    return 0;
  case WM_COPYDATA:
    return HandOverReceived(lParam);
  case WM_DESTROY:
    RevokeWideDropTarget(handle_);
    FormDestroy();
    ::PostQuitMessage(0);
    return 0;
  default:
    break;
  }
  return DefaultAnswer(message, wParam, lParam);
}

void TMainDlg::CreateControls() {
  headerBrush_.reset(::CreateSolidBrush(::GetSysColor(COLOR_WINDOW)));
  const auto make = [this](DWORD exStyle, const wchar_t *className, const char *text, DWORD style,
                           HWND parent, int id) {
    return ::CreateWindowExW(exStyle, className, AnsiToWide(text).c_str(), WS_CHILD | WS_VISIBLE | style, 0,
                             0, 0, 0, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance_,
                             this);
  };
  // Tab order: the header's Clean Disk, the list, Delete (the panel and the
  // progress bar take no focus).
  const HWND panel = topPanel_.Create(handle_, IDC_TOP_PNL, instance_);
  label2_ = make(0, L"STATIC", kLabel2Text, SS_LEFT | SS_NOPREFIX, panel, IDC_LABEL2);
  label1_ = make(0, L"STATIC", kLabel1Text, SS_LEFT | SS_NOPREFIX, panel, IDC_LABEL1);
  driversBtn_ = make(0, L"BUTTON", "Clean Disk", BS_PUSHBUTTON | WS_TABSTOP, handle_, IDC_DRIVERS_BTN);
  // Virtual: the rows live in the queue, the list view asks for their texts.
  lst_ = make(WS_EX_CLIENTEDGE, WC_LISTVIEWW, "", LVS_REPORT | LVS_SHOWSELALWAYS | LVS_OWNERDATA | WS_TABSTOP,
              handle_, IDC_LST);
  deleteBtn_ =
      make(0, L"BUTTON", "Delete", BS_PUSHBUTTON | WS_TABSTOP | WS_DISABLED, handle_, IDC_DELETE_BTN);
  status_ = make(0, L"STATIC", "", SS_LEFT | SS_NOPREFIX | SS_ENDELLIPSIS, handle_, IDC_STATUS);
  pb_ = make(0, PROGRESS_CLASSW, "", PBS_SMOOTH, handle_, IDC_PB);

  // What screen readers hear: the buttons read their own texts; the bar says
  // what it measures and how far the run is; the status line is read when it
  // changes.
  const HWND bar = pb_;
  AnnotateAccessible(pb_, AccessibleText{L"Erase progress", ROLE_SYSTEM_PROGRESSBAR, [bar] {
                                           PBRANGE range{};
                                           ::SendMessageW(bar, PBM_GETRANGE, FALSE,
                                                          reinterpret_cast<LPARAM>(&range));
                                           const auto position = ::SendMessageW(bar, PBM_GETPOS, 0, 0);
                                           return AnsiToWide(PercentText(position, range.iLow, range.iHigh));
                                         }});
  MarkLiveRegion(status_);
  // The focus is always shown, not only once the keyboard has been used.
  ::SendMessageW(handle_, WM_CHANGEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);

  ListView_SetExtendedListViewStyle(lst_, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP);
  const wchar_t *const titles[] = {L"File", L"Size", L"Message"};
  for (int column = 0; column < 3; ++column) {
    LVCOLUMNW info{};
    info.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    info.pszText = const_cast<wchar_t *>(titles[column]);
    info.cx = 100;
    info.iSubItem = column;
    ListView_InsertColumn(lst_, column, &info);
  }
  ApplyDpi(dpi_);
}

void TMainDlg::ApplyDpi(int dpi) {
  dpi_ = dpi;
  LOGFONTW face{};
  face.lfHeight = -ScaleToDpi(kFontHeight, dpi_);
  face.lfCharSet = DEFAULT_CHARSET;
  lstrcpynW(face.lfFaceName, L"MS Sans Serif", LF_FACESIZE);
  font_.reset(::CreateFontIndirectW(&face));
  face.lfWeight = FW_BOLD;
  boldFont_.reset(::CreateFontIndirectW(&face));
  for (HWND control : {label1_, lst_, deleteBtn_, pb_, status_, driversBtn_})
    ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), TRUE);
  ::SendMessageW(label2_, WM_SETFONT, reinterpret_cast<WPARAM>(boldFont_.get()), TRUE);

  picture_.reset(LoadPicture(instance_, IDI_VANIX, ScaleToDpi(64, dpi_)));
  deleteImages_ = ButtonImages(instance_, IDI_DELETE, ScaleToDpi(24, dpi_));
  driversImages_ = ButtonImages(instance_, IDI_CLEANDISK, ScaleToDpi(32, dpi_));
  const int margin = ScaleToDpi(4, dpi_);
  BUTTON_IMAGELIST images{deleteImages_.get(), {margin, 0, 0, 0}, BUTTON_IMAGELIST_ALIGN_LEFT};
  ::SendMessageW(deleteBtn_, BCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&images));
  images.himl = driversImages_.get();
  ::SendMessageW(driversBtn_, BCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(&images));
  LayOut();
}

void TMainDlg::LayOut() {
  if (!lst_)
    return;
  RECT client;
  ::GetClientRect(handle_, &client);
  const MainLayout layout = LayoutMainDlg(client.right, client.bottom, dpi_);
  MoveControl(topPanel_.Handle(), At(layout, MainControl::TopPanel));
  MoveControl(label2_, At(layout, MainControl::Label2));
  MoveControl(label1_, At(layout, MainControl::Label1));
  MoveControl(driversBtn_, At(layout, MainControl::DriversBtn));
  MoveControl(lst_, At(layout, MainControl::List));
  MoveControl(deleteBtn_, At(layout, MainControl::DeleteBtn));
  MoveControl(pb_, At(layout, MainControl::Progress));
  MoveControl(status_, At(layout, MainControl::Status));
  ::InvalidateRect(topPanel_.Handle(), nullptr, TRUE);
  SizeColumns();
}

void TMainDlg::SizeColumns() {
  // Size and Message fit their texts; File takes the rest of the width. The
  // size column is measured on the longest size text listed, not by the list
  // view: on a virtual list it would ask for the text of every row.
  const int sizeWidth = std::max({ListView_GetStringWidth(lst_, L"Size"),
                                  ListView_GetStringWidth(lst_, widestSizeText_.c_str()),
                                  ListView_GetStringWidth(lst_, L"1023 Kb.")}) +
                        ScaleToDpi(16, dpi_);
  ListView_SetColumnWidth(lst_, 1, sizeWidth);
  const int messageWidth =
      std::max({ListView_GetStringWidth(lst_, L"Message"), ListView_GetStringWidth(lst_, L"Failed"),
                ListView_GetStringWidth(lst_, widestMessageText_.c_str())}) +
      ScaleToDpi(16, dpi_);
  ListView_SetColumnWidth(lst_, 2, messageWidth);
  RECT client;
  ::GetClientRect(lst_, &client);
  const int fileWidth = client.right - sizeWidth - messageWidth;
  ListView_SetColumnWidth(lst_, 0, std::max(fileWidth, ScaleToDpi(100, dpi_)));
}

void TMainDlg::MakeResizable() {
  const LONG_PTR style = ::GetWindowLongPtrW(handle_, GWL_STYLE);
  RECT client;
  ::GetClientRect(handle_, &client);
  ::SetWindowLongPtrW(handle_, GWL_STYLE, style | WS_THICKFRAME);
  const SIZE outer =
      OuterSizeForClient(client.right, client.bottom, static_cast<DWORD>(style | WS_THICKFRAME), 0, dpi_);
  ::SetWindowPos(handle_, nullptr, 0, 0, outer.cx, outer.cy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void TMainDlg::ShowVersionInCaption() {
  ::SetWindowTextW(handle_, (AnsiToWide(kAppTitle) + L" v" + VersionOfExecutable(exePath_)).c_str());
}

// ---- Start-up and close ----

void TMainDlg::FormCreate() {
  // In portable mode the settings travel in settings.ini beside the program:
  // they are copied into the registry before anything reads them.
  if (ProgramIsInstalled())
    return;
  try {
    ImportSettingsFromIni(kProductName, programFolder_ + kSettingsFileName);
  } catch (const std::exception &error) {
    // A refused registry write leaves the defaults; the program still starts.
    earlyProblems_.push_back(L"Portable settings not read : " + AnsiToWide(error.what()));
  }
}

void TMainDlg::AppEvtActivate() {
  // 1. Once only: later activations find the set-up done.
  if (setUpDone_)
    return;
  setUpDone_ = true;
  // 2. From here on the user may resize the window.
  MakeResizable();
  // 3. The program's location under the maker key.
  try {
    WriteProgramLocation(kAppTitle, WideToAnsi(exePath_)); // stored as ANSI, as it always was
  } catch (const std::exception &error) {
    // Not recorded this time; nothing of this run depends on it.
    earlyProblems_.push_back(L"Program location not recorded : " + AnsiToWide(error.what()));
  }
  // 4. The caption with the version.
  ShowVersionInCaption();
  // 5. (No drop list: the drop target hands each drop's names over.)
  // 6. The taskbar button's progress.
  taskProgress_ = std::make_unique<TTaskProgressBar>(handle_);
  // 7. The header panel repaints in its own white.
  ::InvalidateRect(topPanel_.Handle(), nullptr, TRUE);
  // The organisation's policies come before everything they fix.
  ReadMachinePolicies();
  // 8-10. The activity log.
  CreateLog();
  // 11. The log header.
  WriteLogHeader();
  for (const std::wstring &problem : std::exchange(earlyProblems_, {}))
    WriteLog(problem, LogLevel::Error);
  WritePolicyLines();
  // The fill of a free-space wipe that did not end goes first.
  RemoveLeftoverWipes();
  // So do the files whose erase was cut short, before anything is erased.
  ListInterruptedErases();
  // 12. The drop target.
  RegisterDropTarget();
  // 13. The command line, then what later starts handed over meanwhile.
  ProcessCommandLine();
  commandLineDone_ = true;
  JvAppInstancesCmdLineReceived(std::exchange(pendingHandOver_, {}));
  // After the command line: its files would purge these rows' OK ones.
  ShowSignInResults();
  // 14. The update client, which logs under the application title.
  updater_ = std::make_unique<TTallixLite>(log_.get(), kAppTitle);
  updater_->SetBaseUrl(BaseUrl());
  ShowFixedSettings();
  // 15-16. The start-up check, as if chosen from the menu; only a newer
  // version is shown. None where a policy turns the check off.
  if (UpdateCheckAllowed(policies_)) {
    silentCheck_ = true;
    Checkforupdate1Click();
  }
}

void TMainDlg::CreateLog() {
  const bool enabled = FullLoggingWith(policies_, ReadFullLoggingSetting());
  // With the log file turned off by policy the lines stay in memory only.
  if (LogFileAllowed(policies_))
    logFileName_ = GetDataFolder(exePath_, kAppTitle) + AnsiToWide(kAppTitle) + L".log";
  log_ = std::make_unique<TVexLog>(logFileName_, enabled, 10000);
}

void TMainDlg::WriteLogHeader() {
  WriteLog(L"Starting", LogLevel::Info);
  WriteLog(WideModuleFileName(nullptr), LogLevel::Info);
  wchar_t caption[512] = {};
  ::GetWindowTextW(handle_, caption, 512);
  WriteLog(caption, LogLevel::Info);
  // The probes' texts are ANSI (registry texts read as such) or plain ASCII.
  WriteLog(L"Windows : " + AnsiToWide(GetWindowsVersionText()), LogLevel::Info);
  bool windows64 = false;
  try {
    windows64 = IsWindows64();
  } catch (const std::exception &error) {
    // The kernel could not say: logged as a 32-bit system.
    WriteLog(L"64Bits : not known : " + AnsiToWide(error.what()), LogLevel::Error);
  }
  WriteLog(L"64Bits : " + AnsiToWide(YesNoText(windows64)), LogLevel::Info);
  WriteLog(L"Administrator : " + AnsiToWide(YesNoText(IsAdministrator())), LogLevel::Info);
  WriteLog(L"Portable : " + AnsiToWide(YesNoText(!ProgramIsInstalled())), LogLevel::Info);
  int count = 0;
  if (wchar_t **arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count)) {
    const LocalMemory argumentsOwner(arguments);
    if (count > 1)
      WriteLog(arguments[1], LogLevel::Info);
  }
  WriteLog(L"OpenSSL : " + AnsiToWide(GetOpenSslVersionText()), LogLevel::Info);
}

bool TMainDlg::FormCloseQuery() {
  if (Wiping()) {
    if (closeAfterRun_)
      return false; // asked already: the close follows the removal of the fill
    const std::wstring question = L"The free space of " + wipeDrive_ +
                                  L" is being wiped. Stop the wipe, remove its fill and close Vanix?";
    const int answer = ::MessageBoxW(handle_, question.c_str(), AnsiToWide(kAppTitle).c_str(),
                                     MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
    if (answer != IDYES)
      return false;
    if (!Wiping())
      return true; // it ended while the question was open
    closeAfterRun_ = true;
    StopFreeSpaceWipe();
    return false;
  }
  if (!Running())
    return true;
  if (closeAfterRun_)
    return false; // asked already: the close follows the running file
  const int answer =
      ::MessageBoxW(handle_, L"Files are being erased. Stop after the current file and close Vanix?",
                    AnsiToWide(kAppTitle).c_str(), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
  if (answer == IDYES && Running()) {
    closeAfterRun_ = true;
    RequestStop();
  }
  return false;
}

void TMainDlg::FormClose() {
  // 1. The VirtualStore mirror of the program folder.
  const VirtualStoreCleanup store = CleanVirtualStore(programFolder_);
  if (!store.mirror.empty())
    WriteLog(L"Cleaning VirtualStore : " + store.mirror, LogLevel::Verbose);
  if (!store.complete)
    WriteLog(L"Cleaning VirtualStore : some settings files could not be removed from " + store.mirror,
             LogLevel::Error);
  // 2. Wipe the log file. A failed pass leaves the file partly overwritten;
  // the close goes on, so the log is still emptied below.
  try {
    Cleanlogfile1Click();
  } catch (const std::exception &) {
    // Nothing to say it in: the log is what failed, and it is emptied next
    // (a line now would be written into the file being wiped).
  }
  // 3. Empty the log. Nothing writes the file after this: in portable mode
  // the clean-up below removes it, and no later line or save makes it again.
  if (log_) {
    log_->Clear();
    log_->DetachFile();
  }
  // No erase runs now: this process's record of erases goes with the log,
  // so that a portable close finds the data folder without it.
  eraseRecord_.reset();
  // 4. Portable mode: remove the data folder, move the settings out of the
  // registry (kept there when the export fails).
  if (!ProgramIsInstalled()) {
    try {
      FinishPortableClose(exePath_, kAppTitle);
    } catch (const std::exception &) {
      // The 64-bit probe failed: nothing exported, the registry stays.
      // Nothing can say so: the log was emptied and let go above.
    }
  }
}

void TMainDlg::FormDestroy() {
  destroying_ = true;
  ::KillTimer(handle_, kTimerId);
  ::KillTimer(handle_, kWipeTimerId);
  timerOn_ = false;
  // A window destroyed during a wipe (not by a close request, which waits
  // for it) stops it and waits until the fill is gone.
  wipe_.reset();
  // A window destroyed while a job runs (not by a close request, which
  // waits for the job) lets the file being erased finish.
  worker_.reset();
  eraseRecord_.reset();
  lister_.reset();
  // The taskbar progress first, then the updater, the log last (it saves
  // once more). A question about an update that is still open is the window
  // procedure's: nothing of the updater is under it.
  taskProgress_.reset();
  updater_.reset();
  log_.reset();
  font_.reset();
  boldFont_.reset();
  picture_.reset();
  deleteImages_.reset();
  driversImages_.reset();
}

} // namespace vanix
