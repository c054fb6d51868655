#pragma once

// The About dialog: the program's name and version over its banner, and three
// buttons that open the maker's mail address, web site and forum. Created once
// at start, hidden until Execute shows it modally.
#include <windows.h>

#include <functional>
#include <string>

#include "dialogs/C_TextStorage.h"
#include "wingui/BaseWindow.h"
#include "wingui/GdiHandles.h"

namespace vanix {

// Where the contact buttons lead, all on the maker's host.
struct AboutLinks {
  std::string mail;
  std::string web;
  std::string forum;
};
// From the base URL of the maker's site (scheme, host, optional port): the web
// pages over https, the mail address at the same host.
AboutLinks AboutLinksFor(const std::string &baseUrl);

// Opens a document or web address with its default handler; failures are
// ignored.
void OpenWithShell(HWND owner, const std::string &target);

// Registered with dialog extra bytes: the dialog manager tabs between its
// buttons and answers Enter with the default one.
class TAboutDlg : public BaseWindow<TAboutDlg, DialogWindowDefaults> {
public:
  using Opener = std::function<void(HWND owner, const std::string &target)>;

  // The window is created hidden, owned by owner. Its texts use the title and
  // the version of the executable.
  TAboutDlg(HWND owner, std::string applicationTitle, std::wstring executablePath, AboutLinks links,
            Opener opener = OpenWithShell);
  ~TAboutDlg();
  TAboutDlg(const TAboutDlg &) = delete;
  TAboutDlg &operator=(const TAboutDlg &) = delete;

  // Reloads the texts and shows the dialog modally; true when it was closed
  // with the Ok button.
  bool Execute();
  void LoadTexts();

  // The translatable texts: "About", "Application Name :", "Version :".
  TTextStorage TS_about;

  // Control identifiers (ok_btn is IDOK).
  enum Control : int {
    Image1 = 100,
    all_grp,
    Application_grp,
    appname_lbl,
    version_lbl,
    maker_grp,
    email_btn,
    web_btn,
    forum_btn,
    ok_btn = IDOK,
  };

private:
  friend class BaseWindow<TAboutDlg, DialogWindowDefaults>;
  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
  void CreateControls();
  void CentreOnOwner();
  void email_btnClick();
  void web_btnClick();
  void forum_btnClick();

  HWND owner_;
  std::string title_;
  std::wstring executablePath_;
  AboutLinks links_;
  Opener opener_;
  FontHandle font_;
  BitmapHandle banner_;
  int modalResult_ = 0;
};

} // namespace vanix
