#include "dialogs/U_about.h"

#include "shell/OrmandFiles.h"
#include "wingui/Dpi.h"
#include "shell/ShellOpen.h"
#include "shell/U_UnicodeUtils.h"

namespace vanix {

namespace {

constexpr wchar_t kWindowClass[] = L"TAboutDlg";
constexpr wchar_t kBannerResource[] = L"ABOUT_BANNER";
constexpr DWORD kStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr int kClientWidth = 389;
constexpr int kClientHeight = 285;

// One control of the layout: 96-dpi pixels in the client area of the form
// (the group boxes' children already offset by their boxes).
struct ControlLayout {
  int id;
  const wchar_t *className;
  const wchar_t *text;
  DWORD style;
  int x, y, width, height;
};

// all_grp at 1,97; Application_grp at 5,12 in it; the maker group at 260,12
// in it; labels and buttons at their places inside those.
constexpr ControlLayout kLayout[] = {
    {TAboutDlg::all_grp, L"BUTTON", L"", BS_GROUPBOX, 1, 97, 384, 184},
    {TAboutDlg::Application_grp, L"BUTTON", L"Application", BS_GROUPBOX, 1 + 5, 97 + 12, 249, 53},
    {TAboutDlg::appname_lbl, L"STATIC", L"Application name :", SS_LEFT | SS_NOPREFIX, 1 + 5 + 8, 97 + 12 + 16,
     233, 13},
    {TAboutDlg::version_lbl, L"STATIC", L"Version :", SS_LEFT | SS_NOPREFIX, 1 + 5 + 8, 97 + 12 + 32, 233,
     13},
    {TAboutDlg::maker_grp, L"BUTTON", L"Trelvik", BS_GROUPBOX, 1 + 260, 97 + 12, 113, 117},
    {TAboutDlg::email_btn, L"BUTTON", L"Email", BS_PUSHBUTTON | WS_TABSTOP, 1 + 260 + 8, 97 + 12 + 16, 97,
     28},
    {TAboutDlg::web_btn, L"BUTTON", L"Web Site", BS_PUSHBUTTON | WS_TABSTOP, 1 + 260 + 8, 97 + 12 + 48, 97,
     28},
    {TAboutDlg::forum_btn, L"BUTTON", L"Forums", BS_PUSHBUTTON | WS_TABSTOP, 1 + 260 + 8, 97 + 12 + 80, 97,
     28},
    {TAboutDlg::ok_btn, L"BUTTON", L"Ok", BS_DEFPUSHBUTTON | WS_TABSTOP, 1 + 274, 97 + 139, 81, 33},
};

// 96-dpi pixels at the window's DPI, rounded to the nearest pixel.
int Scale(int pixels, int dpi) { return ::MulDiv(pixels, dpi, 96); }

void RegisterWindowClass(HINSTANCE instance, WNDPROC procedure) {
  WNDCLASSEXW windowClass{};
  if (::GetClassInfoExW(instance, kWindowClass, &windowClass))
    return;
  windowClass.cbSize = sizeof windowClass;
  windowClass.lpfnWndProc = procedure;
  // Dialog extra bytes: the dialog manager handles tabbing and the default
  // button for this window.
  windowClass.cbWndExtra = DLGWINDOWEXTRA;
  windowClass.hInstance = instance;
  windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszClassName = kWindowClass;
  ::RegisterClassExW(&windowClass);
}

std::string HostOf(const std::string &baseUrl) {
  std::string host = baseUrl;
  const auto scheme = host.find("://");
  if (scheme != std::string::npos)
    host.erase(0, scheme + 3);
  const auto end = host.find_first_of("/:");
  if (end != std::string::npos)
    host.erase(end);
  return host;
}

} // namespace

AboutLinks AboutLinksFor(const std::string &baseUrl) {
  std::string site = baseUrl;
  const auto scheme = site.find("://");
  site = "https://" + (scheme == std::string::npos ? site : site.substr(scheme + 3));
  while (!site.empty() && site.back() == '/')
    site.pop_back();
  return AboutLinks{"mailto:contact@" + HostOf(baseUrl), site + "/", site + "/forum"};
}

void OpenWithShell(HWND owner, const std::string &target) { ShellOpen(AnsiToWide(target), owner); }

TAboutDlg::TAboutDlg(HWND owner, std::string applicationTitle, std::wstring executablePath, AboutLinks links,
                     Opener opener)
    : owner_(owner), title_(std::move(applicationTitle)), executablePath_(std::move(executablePath)),
      links_(std::move(links)), opener_(std::move(opener)) {
  TS_about.SetItems({"About", "Application Name :", "Version :"});
  TS_about.Loaded();
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  RegisterWindowClass(instance, WindowProc);
  const int dpi = WindowDpi(owner_);
  RECT frame{0, 0, Scale(kClientWidth, dpi), Scale(kClientHeight, dpi)};
  ::AdjustWindowRectEx(&frame, kStyle, FALSE, WS_EX_DLGMODALFRAME);
  if (!CreateFor(WS_EX_DLGMODALFRAME, kWindowClass, L"About ", kStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                 frame.right - frame.left, frame.bottom - frame.top, owner_, nullptr, instance))
    return;
  CreateControls();
}

TAboutDlg::~TAboutDlg() {
  // The window goes before the font and the banner that its controls use.
  if (handle_)
    ::DestroyWindow(handle_);
}

void TAboutDlg::CreateControls() {
  const int dpi = WindowDpi(handle_);
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  font_.reset(::CreateFontW(-Scale(11, dpi), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                            OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                            DEFAULT_PITCH | FF_SWISS, L"MS Sans Serif"));
  ::SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);

  // The banner, stretched to the scaled size.
  banner_.reset(static_cast<HBITMAP>(::LoadImageW(instance, kBannerResource, IMAGE_BITMAP, Scale(388, dpi),
                                                  Scale(96, dpi), LR_DEFAULTCOLOR)));
  HWND image = ::CreateWindowExW(0, L"STATIC", nullptr, WS_CHILD | WS_VISIBLE | SS_BITMAP, 0, 0,
                                 Scale(388, dpi), Scale(96, dpi), handle_,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(Image1)), instance, nullptr);
  if (banner_)
    ::SendMessageW(image, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(banner_.get()));

  for (const ControlLayout &control : kLayout) {
    HWND child = ::CreateWindowExW(
        0, control.className, control.text, WS_CHILD | WS_VISIBLE | control.style, Scale(control.x, dpi),
        Scale(control.y, dpi), Scale(control.width, dpi), Scale(control.height, dpi), handle_,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(control.id)), instance, nullptr);
    ::SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font_.get()), FALSE);
  }
  // Group boxes are drawn over by what lies inside them: keep them at the back.
  for (int id : {Application_grp, maker_grp, all_grp})
    ::SetWindowPos(::GetDlgItem(handle_, id), HWND_BOTTOM, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

  // The window icon is the program's: the owner's.
  if (owner_) {
    auto big = reinterpret_cast<HICON>(::GetClassLongPtrW(owner_, GCLP_HICON));
    auto small = reinterpret_cast<HICON>(::GetClassLongPtrW(owner_, GCLP_HICONSM));
    if (big)
      ::SendMessageW(handle_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(big));
    if (small || big)
      ::SendMessageW(handle_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(small ? small : big));
  }
}

void TAboutDlg::LoadTexts() {
  if (!handle_)
    return;
  ::SetWindowTextW(handle_, AnsiToWide(TS_about.GetText("About") + " " + title_).c_str());
  ::SetDlgItemTextW(handle_, appname_lbl,
                    AnsiToWide(TS_about.GetText("Application Name :") + " " + title_).c_str());
  const std::wstring version =
      AnsiToWide(TS_about.GetText("Version :")) + L" " + GetFileVersionText(executablePath_);
  ::SetDlgItemTextW(handle_, version_lbl, version.c_str());
}

void TAboutDlg::CentreOnOwner() {
  RECT area{};
  if (owner_ && ::IsWindowVisible(owner_) && !::IsIconic(owner_))
    ::GetWindowRect(owner_, &area);
  else
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
  RECT own{};
  ::GetWindowRect(handle_, &own);
  const int width = own.right - own.left;
  const int height = own.bottom - own.top;
  const int x = area.left + (area.right - area.left - width) / 2;
  const int y = area.top + (area.bottom - area.top - height) / 2;
  ::SetWindowPos(handle_, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool TAboutDlg::Execute() {
  if (!handle_)
    return false;
  LoadTexts();
  CentreOnOwner();
  modalResult_ = 0;
  const bool ownerWasEnabled = owner_ && ::IsWindowEnabled(owner_);
  if (ownerWasEnabled)
    ::EnableWindow(owner_, FALSE);
  ::ShowWindow(handle_, SW_SHOW);
  ::SetForegroundWindow(handle_);
  ::SetFocus(::GetDlgItem(handle_, ok_btn));
  MSG message{};
  bool quit = false;
  while (modalResult_ == 0) {
    const BOOL got = ::GetMessageW(&message, nullptr, 0, 0);
    if (got <= 0) {
      quit = got == 0;
      break;
    }
    if (!::IsDialogMessageW(handle_, &message)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
  }
  // The owner comes back before the dialog goes, so that it is activated.
  if (ownerWasEnabled)
    ::EnableWindow(owner_, TRUE);
  ::ShowWindow(handle_, SW_HIDE);
  if (owner_)
    ::SetActiveWindow(owner_);
  if (quit)
    ::PostQuitMessage(static_cast<int>(message.wParam));
  return modalResult_ == IDOK;
}

void TAboutDlg::email_btnClick() { opener_(handle_, links_.mail); }
void TAboutDlg::web_btnClick() { opener_(handle_, links_.web); }
void TAboutDlg::forum_btnClick() { opener_(handle_, links_.forum); }

LRESULT TAboutDlg::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case WM_COMMAND:
    switch (LOWORD(wParam)) {
    case ok_btn:
      modalResult_ = IDOK;
      return 0;
    case IDCANCEL:
      // Escape: no button is the cancel button, so it does nothing.
      return 0;
    case email_btn:
      email_btnClick();
      return 0;
    case web_btn:
      web_btnClick();
      return 0;
    case forum_btn:
      forum_btnClick();
      return 0;
    }
    break;
  case WM_CLOSE:
    // The close box hides the dialog; the window itself lives on.
    modalResult_ = IDCANCEL;
    return 0;
  }
  return DefaultAnswer(message, wParam, lParam);
}

} // namespace vanix
