// The About dialog as a real window under Wine: its layout, its texts, its
// buttons and its modal showing, driven by messages the test posts.
#include <gtest/gtest.h>

#include <windows.h>

#include <deque>
#include <functional>
#include <memory>

#include "dialogs/U_about.h"

namespace vanix {
namespace {

// From the WM_APP range, which is free for an application's own messages and not used by system
// controls.
constexpr UINT kStep = WM_APP + 1;
constexpr wchar_t kOwnerClass[] = L"VanixAboutTestOwner";

// Steps run by the owner window from inside the dialog's modal loop.
std::deque<std::function<void()>> steps;

// Runs one queued step for each message. The step is taken off the queue before it runs, because a
// step may post another one, which must go to the end and not be confused with the running one.
// The dialog's loop dispatches these messages even while the owner is disabled.
LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kStep && !steps.empty()) {
    auto step = std::move(steps.front());
    steps.pop_front();
    step();
    return 0;
  }
  return ::DefWindowProcW(window, message, wParam, lParam);
}

std::wstring TextOf(HWND window) {
  wchar_t text[512] = {};
  ::GetWindowTextW(window, text, 512);
  return text;
}

// The dialog reads the version from this path, so the test program itself must carry the version
// the text test expects.
std::wstring OwnPath() {
  wchar_t path[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  return path;
}

int ScreenDpi() {
  HDC screen = ::GetDC(nullptr);
  const int dpi = ::GetDeviceCaps(screen, LOGPIXELSX);
  ::ReleaseDC(nullptr, screen);
  return dpi;
}

// Positions are written for 96 dpi and MulDiv rounds to the nearest pixel: at 120 dpi, 389 becomes
// 486.25 and so 486.
int Scaled(int pixels) { return ::MulDiv(pixels, ScreenDpi(), 96); }

// Each test gets a fresh owner window and a dialog that exists but is not yet shown. Execute()
// blocks until the dialog ends, so whatever should happen meanwhile must be queued with Post()
// beforehand.
class AboutDialog : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = OwnerProc;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    // The owner needs an icon of its own, as the layout test compares the dialog's icon with it.
    windowClass.hIcon = ::LoadIconW(nullptr, IDI_APPLICATION);
    windowClass.lpszClassName = kOwnerClass;
    ::RegisterClassW(&windowClass);
  }
  void SetUp() override {
    // The queue outlives a test, so steps left by a failed one would otherwise run in the next.
    steps.clear();
    owner_ = ::CreateWindowExW(0, kOwnerClass, L"owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 600, 450,
                               nullptr, nullptr, ::GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(owner_);
    // The last argument stands in for opening the mail program or browser and records the address.
    // It reads dialog_, which is set only after the constructor returns, so it must not be called
    // during construction.
    dialog_ =
        std::make_unique<TAboutDlg>(owner_, "Vanix", OwnPath(), AboutLinksFor("https://www.trelvik.example"),
                                    [this](HWND window, const std::string &target) {
                                      EXPECT_EQ(window, dialog_->Handle());
                                      opened_.push_back(target);
                                    });
    ASSERT_TRUE(dialog_->Handle());
  }
  // Destroying an owner also destroys the windows it owns, so the dialog object has to go first,
  // while its window still exists.
  void TearDown() override {
    dialog_.reset();
    ::DestroyWindow(owner_);
  }
  HWND Item(int id) const { return ::GetDlgItem(dialog_->Handle(), id); }
  // The step is queued before its message is posted, so the message finds it there.
  void Post(std::function<void()> step) {
    steps.push_back(std::move(step));
    ::PostMessageW(owner_, kStep, 0, 0);
  }

  HWND owner_ = nullptr;
  std::unique_ptr<TAboutDlg> dialog_;
  std::vector<std::string> opened_;
};

TEST_F(AboutDialog, IsCreatedHiddenWithTheLayoutOfTheDesign) {
  HWND window = dialog_->Handle();
  EXPECT_FALSE(::IsWindowVisible(window));
  EXPECT_EQ(::GetWindow(window, GW_OWNER), owner_);
  const auto style = static_cast<DWORD>(::GetWindowLongPtrW(window, GWL_STYLE));
  EXPECT_TRUE(style & WS_SYSMENU);
  EXPECT_TRUE(style & WS_MINIMIZEBOX);
  EXPECT_FALSE(style & WS_MAXIMIZEBOX);
  EXPECT_FALSE(style & WS_THICKFRAME);
  RECT client{};
  ::GetClientRect(window, &client);
  // The client area is compared, because the size of the frame and caption depends on the system.
  EXPECT_EQ(client.right, Scaled(389));
  EXPECT_EQ(client.bottom, Scaled(285));
  struct Case {
    int id;
    int x, y, width, height;
    const wchar_t *text;
  };
  // Positions and sizes are in 96-dpi pixels relative to the dialog's client area; a null text is
  // not compared.
  const Case cases[] = {
      {TAboutDlg::Image1, 0, 0, 388, 96, nullptr},
      {TAboutDlg::all_grp, 1, 97, 384, 184, L""},
      {TAboutDlg::Application_grp, 6, 109, 249, 53, L"Application"},
      {TAboutDlg::maker_grp, 261, 109, 113, 117, L"Trelvik"},
      {TAboutDlg::email_btn, 269, 125, 97, 28, L"Email"},
      {TAboutDlg::web_btn, 269, 157, 97, 28, L"Web Site"},
      {TAboutDlg::forum_btn, 269, 189, 97, 28, L"Forums"},
      {TAboutDlg::ok_btn, 275, 236, 81, 33, L"Ok"},
  };
  for (const Case &c : cases) {
    HWND control = Item(c.id);
    ASSERT_TRUE(control) << c.id;
    // The system answers in screen coordinates. Both corners are mapped together, as two points,
    // into the dialog's client area.
    RECT rect{};
    ::GetWindowRect(control, &rect);
    ::MapWindowPoints(nullptr, window, reinterpret_cast<POINT *>(&rect), 2);
    EXPECT_EQ(rect.left, Scaled(c.x)) << c.id;
    EXPECT_EQ(rect.top, Scaled(c.y)) << c.id;
    // Width and height are scaled by themselves, not as the difference of scaled edges. At 120 dpi
    // a width of 97 gives 121, while the edges 269 and 366 would give 458 - 336 = 122.
    EXPECT_EQ(rect.right - rect.left, Scaled(c.width)) << c.id;
    EXPECT_EQ(rect.bottom - rect.top, Scaled(c.height)) << c.id;
    if (c.text) {
      EXPECT_EQ(TextOf(control), c.text) << c.id;
    }
  }
  // The labels sit inside the application group.
  RECT label{};
  ::GetWindowRect(Item(TAboutDlg::version_lbl), &label);
  ::MapWindowPoints(nullptr, window, reinterpret_cast<POINT *>(&label), 2);
  EXPECT_EQ(label.left, Scaled(14));
  EXPECT_EQ(label.top, Scaled(141));
  // The banner picture is there, and the icon is the owner's.
  EXPECT_TRUE(::SendMessageW(Item(TAboutDlg::Image1), STM_GETIMAGE, IMAGE_BITMAP, 0));
  EXPECT_EQ(reinterpret_cast<HICON>(::SendMessageW(window, WM_GETICON, ICON_BIG, 0)),
            reinterpret_cast<HICON>(::GetClassLongPtrW(owner_, GCLP_HICON)));
}

TEST_F(AboutDialog, TextsComeFromTheStorageTitleAndVersion) {
  dialog_->LoadTexts();
  EXPECT_EQ(TextOf(dialog_->Handle()), L"About Vanix");
  EXPECT_EQ(TextOf(Item(TAboutDlg::appname_lbl)), L"Application Name : Vanix");
  EXPECT_EQ(TextOf(Item(TAboutDlg::version_lbl)), L"Version : 0.9.2.14");
  // The list is read by position, so the first two lines replace the wording; "unused" in third
  // place falls back to the design-time "Version :".
  dialog_->TS_about.SetItems({"Info", "Nom de l'application :", "unused"});
  dialog_->LoadTexts();
  EXPECT_EQ(TextOf(dialog_->Handle()), L"Info Vanix");
  EXPECT_EQ(TextOf(Item(TAboutDlg::appname_lbl)), L"Nom de l'application : Vanix");
  EXPECT_EQ(TextOf(Item(TAboutDlg::version_lbl)), L"Version : 0.9.2.14");
}

TEST_F(AboutDialog, MissingExecutableReadsFileNotFound) {
  TAboutDlg other(owner_, "Vanix", L"C:\\nowhere\\vanix.exe", AboutLinksFor("https://www.trelvik.example"),
                  [](HWND, const std::string &) {});
  other.LoadTexts();
  EXPECT_EQ(TextOf(::GetDlgItem(other.Handle(), TAboutDlg::version_lbl)), L"Version : File not found");
}

TEST_F(AboutDialog, ButtonsOpenTheMakersAddressesAndTheDialogStays) {
  // SendMessageW returns after the click has been handled, so the addresses are recorded, in this
  // order, before the comparison.
  for (int id : {TAboutDlg::email_btn, TAboutDlg::web_btn, TAboutDlg::forum_btn})
    ::SendMessageW(Item(id), BM_CLICK, 0, 0);
  EXPECT_EQ(opened_,
            (std::vector<std::string>{"mailto:contact@www.trelvik.example", "https://www.trelvik.example/",
                                      "https://www.trelvik.example/forum"}));
  EXPECT_TRUE(::IsWindow(dialog_->Handle()));
}

TEST(AboutLinks, AreBuiltOnTheMakersHostOverHttps) {
  struct Case {
    std::string base, mail, web, forum;
  };
  // The second row has another scheme, a port and a trailing slash: the web links switch to https,
  // keep the port and do not double the slash, while the mail address drops the port.
  const Case cases[] = {
      {"https://www.trelvik.example", "mailto:contact@www.trelvik.example", "https://www.trelvik.example/",
       "https://www.trelvik.example/forum"},
      {"http://127.0.0.1:8080/", "mailto:contact@127.0.0.1", "https://127.0.0.1:8080/",
       "https://127.0.0.1:8080/forum"},
  };
  for (const Case &c : cases) {
    const AboutLinks links = AboutLinksFor(c.base);
    EXPECT_EQ(links.mail, c.mail);
    EXPECT_EQ(links.web, c.web);
    EXPECT_EQ(links.forum, c.forum);
  }
}

TEST_F(AboutDialog, ExecuteIsModalEscapeDoesNothingOkAndCloseEndIt) {
  HWND window = dialog_->Handle();
  bool sawModal = false;
  // Queued before Execute(), so it runs inside the modal loop. Escape is posted ahead of the inner
  // step's message and is thus handled by the time that step looks at the window.
  Post([&] {
    sawModal = ::IsWindowVisible(window) && !::IsWindowEnabled(owner_);
    // Escape, as the keyboard would deliver it to the focused button.
    ::PostMessageW(Item(TAboutDlg::ok_btn), WM_KEYDOWN, VK_ESCAPE, 0x00010001);
    Post([&] {
      EXPECT_TRUE(::IsWindowVisible(window)) << "Escape closed the dialog";
      ::PostMessageW(Item(TAboutDlg::ok_btn), BM_CLICK, 0, 0);
    });
  });
  // Ok makes the result true; closing by the close box, below, makes it false. Both leave the
  // window hidden and usable for another showing.
  EXPECT_TRUE(dialog_->Execute());
  EXPECT_TRUE(sawModal);
  EXPECT_FALSE(::IsWindowVisible(window));
  EXPECT_TRUE(::IsWindowEnabled(owner_));

  // Each showing reloads the texts; the close box ends it without Ok.
  dialog_->TS_about.SetItems({"Info", "Application Name :", "Version :"});
  std::wstring caption;
  Post([&] {
    caption = TextOf(window);
    ::PostMessageW(window, WM_CLOSE, 0, 0);
  });
  EXPECT_FALSE(dialog_->Execute());
  EXPECT_EQ(caption, L"Info Vanix");
  EXPECT_TRUE(::IsWindow(window)); // hidden, not destroyed
  EXPECT_FALSE(::IsWindowVisible(window));
}

} // namespace
} // namespace vanix
