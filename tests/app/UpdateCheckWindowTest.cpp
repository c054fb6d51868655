// The update check as the main window runs it: at start-up (silent unless a
// newer version is there) and from the menu, against a real local server.
// The download page goes to a recorder registered as this prefix's handler
// of http addresses, so no browser is started.
#include <gtest/gtest.h>

#include <windows.h>
#include <ole2.h>

#include <memory>
#include <string>
#include <vector>

#include "app/U_MainDlg.h"
#include "log/U_Log.h"
#include "resource.h"
#include "settings/PortableMode.h"
#include "settings/AnsiRegistryKey.h"
#include "settings/SettingsFixture.h"
#include "MainWindowFixture.h"
#include "WindowWorkGate.h"
#include "shell/U_UnicodeUtils.h"
#include "support/GuiDriver.h"
#include "net/CheckServer.h"

namespace vanix {
namespace {

using test::BoxAnswerer;
using test::CheckServer;
using test::PumpPending;
using test::PumpUntil;

constexpr char kQuestion[] = "A new version of Vanix is available. Do you want to download update now ?";
constexpr char kUpToDate[] = "Vanix is already up to date.";

// The running program (this test, with the program's version resource) is
// 0.9.2.14: these replies are older and newer.
const std::vector<std::string> kOlderReply = {"--body", "0.0.0.1"};
const std::vector<std::string> kNewerReply = {"--body", "99.0.0.0"};

// Makes a command the default handler of http addresses for the life of the
// object. Wine opens addresses through the machine's classes only.
class HttpHandler {
public:
  explicit HttpHandler(const std::string &command)
      : key_(AnsiRegistryKey::Open(HKEY_CLASSES_ROOT, "http\\shell\\open\\command",
                                   KEY_READ | KEY_SET_VALUE)) {
    EXPECT_TRUE(key_.valid());
    if (key_.valid()) {
      original_ = key_.ReadString("");
      key_.WriteString("", command);
    }
  }
  ~HttpHandler() {
    if (key_.valid())
      key_.WriteString("", original_);
  }
  HttpHandler(const HttpHandler &) = delete;
  HttpHandler &operator=(const HttpHandler &) = delete;

private:
  AnsiRegistryKey key_;
  std::string original_;
};

class UpdateCheckWindow : public test::MainWindowFixture {
protected:
  // Starts the window with full logging and its update server at baseUrl;
  // returns once the set-up is done (the start-up check is then running).
  void Start(const std::string &baseUrl) {
    SetString(test::kProductKey, "LogMode", "1");
    StartWindow(baseUrl);
    ASSERT_NE(dlg_->Updater(), nullptr);
  }
  void Start(const CheckServer &server) { Start("http://127.0.0.1:" + std::to_string(server.Port())); }

  bool CheckRunning() const { return dlg_->UpdateCheckRunning(); }
  void WaitForCheckEnd() {
    ASSERT_TRUE(PumpUntil([&] { return !CheckRunning(); }));
  }

  bool CheckItemEnabled() const {
    return !(::GetMenuState(dlg_->MainMenu(), IDM_CHECKFORUPDATE, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED));
  }

  // Chooses "Check for update..." (its shortcut) and waits for the result.
  void CheckFromTheMenu() {
    ASSERT_TRUE(CheckItemEnabled());
    MSG shortcut{dlg_->List(), WM_KEYDOWN, 'G', 0, 0, {}};
    BYTE keys[256] = {};
    ::GetKeyboardState(keys);
    keys[VK_CONTROL] = 0x80;
    ::SetKeyboardState(keys);
    const bool translated = dlg_->TranslateShortcut(shortcut);
    keys[VK_CONTROL] = 0;
    ::SetKeyboardState(keys);
    ASSERT_TRUE(translated);
    EXPECT_TRUE(CheckRunning());
    EXPECT_FALSE(CheckItemEnabled()) << "disabled while the check runs";
    WaitForCheckEnd();
  }

  // Log messages containing `part`, oldest first.
  std::vector<std::string> Logged(const std::string &part) const {
    std::vector<std::string> found;
    for (const std::string &line : dlg_->Log()->Lines())
      if (line.find(part) != std::string::npos)
        found.insert(found.begin(), line.substr(line.rfind('\t') + 1));
    return found;
  }

  std::string Opened() const {
    if (!test::FileExistsA(opened_))
      return "";
    const std::vector<std::uint8_t> bytes = test::ReadFileBytes(opened_);
    std::string text(bytes.begin(), bytes.end());
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
      text.pop_back();
    return text;
  }

  test::TempFolder folder_;
  // http addresses open with cmd, which writes the address to a file.
  const std::string opened_ = folder_ / "opened.txt";
  HttpHandler httpHandler_{"C:\\windows\\system32\\cmd.exe /c echo %1> \"" + opened_ + "\""};
  BoxAnswerer boxes_;
};

TEST_F(UpdateCheckWindow, StartUpCheckUpToDateShowsNothingButAManualCheckDoes) {
  CheckServer server(kOlderReply);
  ASSERT_TRUE(server.Started());
  Start(server);
  EXPECT_TRUE(dlg_->SilentCheck());
  WaitForCheckEnd();
  EXPECT_EQ(boxes_.Count(), 0u) << "the start-up check says nothing when up to date";
  EXPECT_EQ(Logged("Self update check..."), std::vector<std::string>{"Self update check..."});
  EXPECT_EQ(Logged(kUpToDate), std::vector<std::string>{kUpToDate});
  EXPECT_TRUE(CheckItemEnabled());
  EXPECT_FALSE(dlg_->SilentCheck());
  EXPECT_EQ(server.LastRequest().rfind("GET /tallix/check.php?uid=0&ProductName=Vanix", 0), 0u)
      << server.LastRequest();

  CheckFromTheMenu();
  ASSERT_EQ(boxes_.Count(), 1u);
  const test::SeenBox box = boxes_.Seen().back();
  EXPECT_EQ(box.caption, "Vanix");
  EXPECT_EQ(box.text, kUpToDate);
  EXPECT_EQ(box.buttonIds, std::vector<int>{IDOK});
  EXPECT_EQ(Logged(kUpToDate).size(), 2u);
  EXPECT_TRUE(CheckItemEnabled());
}

TEST_F(UpdateCheckWindow, NewerVersionAsksAndYesOpensTheDownloadPage) {
  CheckServer server(kNewerReply);
  ASSERT_TRUE(server.Started());
  const std::string baseUrl = "http://127.0.0.1:" + std::to_string(server.Port());
  // No at start-up: also the silent check asks; nothing else happens.
  boxes_.AnswerWith(IDNO);
  Start(baseUrl);
  ASSERT_TRUE(PumpUntil([&] { return boxes_.Count() == 1 && !CheckRunning() && CheckItemEnabled(); }));
  const test::SeenBox question = boxes_.Seen().back();
  EXPECT_EQ(question.caption, "Question");
  EXPECT_EQ(question.text, kQuestion);
  EXPECT_EQ(question.buttonIds, (std::vector<int>{IDYES, IDNO}));
  EXPECT_EQ(Logged("New version of Vanix is detected").size(), 1u);
  EXPECT_TRUE(Logged(kUpToDate).empty());
  EXPECT_FALSE(dlg_->SilentCheck());
  EXPECT_FALSE(test::FileExistsA(opened_)) << "No opens nothing";

  // Yes from the menu: the download page opens with the default handler.
  boxes_.AnswerWith(IDYES);
  CheckFromTheMenu();
  ASSERT_EQ(boxes_.Count(), 2u);
  EXPECT_EQ(boxes_.Seen().back().text, kQuestion);
  ASSERT_TRUE(PumpUntil([&] { return !Opened().empty(); }));
  EXPECT_EQ(Opened(), baseUrl + "/?download");
  EXPECT_TRUE(CheckItemEnabled());
}

TEST_F(UpdateCheckWindow, FailedCheckEnablesTheItemWithoutAMessage) {
  struct Case {
    const char *name;
    std::vector<std::string> server; // empty: nothing listens
  };
  const Case cases[] = {
      {"nothing listening", {}},
      {"error page", {"--status", "404 Not Found", "--body", "<html>Not Found</html>"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<CheckServer> server;
    test::RefusingPort refusing;
    std::uint16_t port = refusing.Port();
    if (!c.server.empty()) {
      server = std::make_unique<CheckServer>(c.server);
      ASSERT_TRUE(server->Started());
      port = server->Port();
    }
    Start("http://127.0.0.1:" + std::to_string(port));
    WaitForCheckEnd();
    CheckFromTheMenu();
    EXPECT_EQ(boxes_.Count(), 0u);
    EXPECT_TRUE(CheckItemEnabled());
    EXPECT_TRUE(Logged(kUpToDate).empty());
    EXPECT_EQ(Logged("Update self check : Server error").size(), 2u);
    ::DestroyWindow(dlg_->Handle());
    dlg_.reset();
  }
}

// A box of the thread that shows `box`, other than it, with this caption.
HWND OtherBoxOfThread(HWND box, const char *caption) {
  const DWORD thread = ::GetWindowThreadProcessId(box, nullptr);
  for (HWND found = nullptr; (found = ::FindWindowExA(nullptr, found, "#32770", caption));)
    if (found != box && ::GetWindowThreadProcessId(found, nullptr) == thread && ::IsWindowVisible(found))
      return found;
  return nullptr;
}

TEST_F(UpdateCheckWindow, QuestionDuringAnEraseRunLetsTheRunGoOn) {
  CheckServer server(kNewerReply);
  ASSERT_TRUE(server.Started());
  boxes_.AnswerWith(IDNO);
  Start(server);
  ASSERT_TRUE(PumpUntil([&] { return boxes_.Count() == 1 && CheckItemEnabled(); }));
  const std::vector<std::string> names = {"one.bin", "two.bin", "three.bin"};
  for (const std::string &name : names) {
    test::WriteFileBytes(folder_ / name, std::vector<std::uint8_t>(5000, 'x'));
    dlg_->AddFile(AnsiToWide(folder_ / name));
  }
  // The run's first file is held until the question is up, so that the run
  // goes on under it; the question stays open until the run has ended ("Done
  // !" comes up on top); then both are answered.
  test::WindowWorkGate gate(*dlg_, EraseStep::Pass);
  bool doneUnderTheQuestion = false;
  boxes_.AnswerWith([&](HWND question) {
    gate.Release();
    // Both waits end at a bound that fails the test.
    HWND done = nullptr;
    for (int wait = 0; wait < 6000 && !(done = OtherBoxOfThread(question, "Vanix")); ++wait)
      ::Sleep(10);
    if (done) {
      doneUnderTheQuestion = true;
      BoxAnswerer::PressButton(done, IDOK);
      int wait = 0;
      for (; wait < 6000 && ::IsWindow(done) && ::IsWindowVisible(done); ++wait)
        ::Sleep(10);
      if (wait == 6000)
        ADD_FAILURE() << "'Done !' did not go within 60 s of its OK";
    } else {
      ADD_FAILURE() << "no 'Done !' came up under the question within 60 s";
    }
    BoxAnswerer::PressButton(question, IDNO);
  });
  ::SendMessageW(dlg_->DeleteButton(), BM_CLICK, 0, 0);
  ASSERT_TRUE(dlg_->TimerOn());
  ASSERT_TRUE(gate.WaitUntilHeld());
  CheckFromTheMenu();
  EXPECT_TRUE(doneUnderTheQuestion);
  ASSERT_EQ(boxes_.Count(), 2u);
  EXPECT_EQ(boxes_.Seen().back().text, kQuestion);
  ASSERT_EQ(dlg_->RowCount(), 3);
  for (int row = 0; row < dlg_->RowCount(); ++row)
    EXPECT_EQ(dlg_->RowMessage(row), "OK") << row;
  EXPECT_EQ(folder_.Names(), std::vector<std::string>{}) << "all three erased";
  EXPECT_TRUE(CheckItemEnabled());
}

TEST_F(UpdateCheckWindow, ClosingUnderTheQuestionEndsTheProgramCleanly) {
  CheckServer server(kNewerReply);
  ASSERT_TRUE(server.Started());
  // The window is closed while its question is open (as from the taskbar).
  boxes_.AnswerWith([](HWND box) { ::PostMessageW(::GetWindow(box, GW_OWNER), WM_CLOSE, 0, 0); });
  Start(server);
  const HWND window = dlg_->Handle();
  ASSERT_TRUE(PumpUntil([&] { return !::IsWindow(window); }));
  EXPECT_EQ(boxes_.Count(), 1u);
  EXPECT_EQ(dlg_->Updater(), nullptr);
  EXPECT_FALSE(test::FileExistsA(opened_));
  dlg_.reset();
}

} // namespace
} // namespace vanix
