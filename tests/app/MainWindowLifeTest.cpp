// Start-up and close of the real main window: the log header, and what the
// close leaves on disk and in the registry in installed and in portable mode.
#include <gtest/gtest.h>

#include <windows.h>
#include <ole2.h>

#include <memory>
#include <string>
#include <vector>

#include "app/U_MainDlg.h"
#include "erase/run/SignInStore.h"
#include "support/FileFixtures.h"
#include "support/GuiDriver.h"
#include "support/TempFolder.h"
#include "log/U_Log.h"
#include "settings/SettingsStore.h"
#include "shell/Handles.h"
#include "shell/WidePath.h"
#include "probes/OrmandProbes.h"
#include "settings/PortableMode.h"
#include "settings/SettingsFixture.h"
#include "resource.h"
#include "net/U_HTTP_Custo.h"
#include "MainWindowFixture.h"
#include "support/GuiDriver.h"

namespace vanix {
namespace {

using test::PumpPending;
using test::PumpUntil;

const std::string kUninstallKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\TrelvikVanixTest";

bool WideFileThere(const std::wstring &path) {
  return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The bytes of a file named by a wide path.
std::string BytesOf(const std::wstring &path) {
  const FileHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, 0, nullptr));
  EXPECT_TRUE(file) << WideToUtf8(path);
  std::string bytes;
  char buffer[65536];
  DWORD read = 0;
  while (file && ::ReadFile(file.get(), buffer, sizeof buffer, &read, nullptr) && read > 0)
    bytes.append(buffer, read);
  return bytes;
}

// The messages of a log file's lines (UTF-8, after the byte-order mark),
// oldest first.
std::vector<std::string> MessagesOf(const std::wstring &logFile) {
  std::vector<std::string> messages;
  std::string text = BytesOf(logFile);
  if (text.rfind("\xEF\xBB\xBF", 0) == 0)
    text.erase(0, 3);
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    const std::string line = text.substr(start, end - start);
    messages.insert(messages.begin(), line.substr(line.find('\t', line.find('\t') + 1) + 1));
    start = end + 2;
  }
  return messages;
}

class MainWindowLife : public test::MainWindowFixture {
protected:
  void TearDown() override {
    test::MainWindowFixture::TearDown();
    DeleteRegistryTree(HKEY_CURRENT_USER, kUninstallKey);
  }

  // Starts the window and lets its start-up update check end (nothing
  // listens at its address), so that no log line comes later.
  void Start() {
    StartWindow(test::kNoUpdateServer);
    ASSERT_TRUE(PumpUntil([&] { return !dlg_->UpdateCheckRunning(); }));
  }

  void Close() {
    const HWND window = dlg_->Handle();
    ::SendMessageW(window, WM_CLOSE, 0, 0);
    ASSERT_FALSE(::IsWindow(window));
    PumpPending();
  }

  std::string DataFolder() const { return AppData() + "Trelvik\\Vanix\\"; }
};

TEST_F(MainWindowLife, LogHeaderInOrderWithFullLogging) {
  SetString(test::kProductKey, "LogMode", "1");
  Start();
  ASSERT_NE(dlg_->Log(), nullptr);
  EXPECT_TRUE(dlg_->Log()->Enabled());
  EXPECT_EQ(dlg_->LogFileName(), test::W(DataFolder() + "Vanix.log"));
  const std::vector<std::string> messages = MessagesOf(dlg_->LogFileName());
  char caption[256] = {};
  ::GetWindowTextA(dlg_->Handle(), caption, sizeof caption);
  ASSERT_GE(messages.size(), 7u);
  EXPECT_EQ(messages[0], "Starting");
  EXPECT_EQ(messages[1], WideToUtf8(dlg_->ExecutablePath()));
  EXPECT_EQ(messages[2], caption);
  EXPECT_EQ(messages[3], "Windows : " + GetWindowsVersionText());
  EXPECT_EQ(messages[4], "64Bits : Yes");
  EXPECT_EQ(messages[5].rfind("Administrator : ", 0), 0u);
  EXPECT_EQ(messages[6], "Portable : Yes");
  // The first argument, when this test was given any, then the TLS library.
  int arguments = 0;
  ::LocalFree(::CommandLineToArgvW(::GetCommandLineW(), &arguments));
  const std::size_t openSsl = arguments > 1 ? 8 : 7;
  ASSERT_GT(messages.size(), openSsl);
  EXPECT_EQ(messages[openSsl], "OpenSSL : " + GetOpenSslVersionText());
  EXPECT_EQ(messages[openSsl + 1], "Self update check...");
  EXPECT_EQ(StringOf(kMakerKeyPath, "Vanix"), WideToAnsi(dlg_->ExecutablePath()));
  EXPECT_EQ(std::string(caption), "Vanix v0.9.2.14"); // the version resource of this program
}

TEST_F(MainWindowLife, ActivatingAgainDoesNotRepeatTheSetUp) {
  SetString(test::kProductKey, "LogMode", "1");
  Start();
  const std::size_t lines = dlg_->Log()->Lines().size();
  ::SendMessageW(dlg_->Handle(), WM_ACTIVATEAPP, TRUE, 0);
  ::SendMessageW(dlg_->Handle(), kMsgSetUp, 0, 0);
  EXPECT_EQ(dlg_->Log()->Lines().size(), lines);
}

TEST_F(MainWindowLife, PortableStartImportsSettingsBeforeTheLogReadsThem) {
  test::WriteFileText(iniPath_, "[Settings]\r\nLogMode=1\r\n");
  Start();
  EXPECT_TRUE(dlg_->Log()->Enabled());
}

TEST_F(MainWindowLife, PortableCloseLeavesNoTrace) {
  SetString(test::kProductKey, "LogMode", "1");
  Start();
  dlg_->AddFile(L"C:\\nothing-here.txt");
  ASSERT_TRUE(WideFileThere(dlg_->LogFileName()));
  Close();
  EXPECT_FALSE(test::FileExistsA(DataFolder() + "Vanix.log"));
  EXPECT_EQ(::GetFileAttributesA(DataFolder().c_str()), INVALID_FILE_ATTRIBUTES) << "data folder gone";
  EXPECT_EQ(::GetFileAttributesA((AppData() + "Trelvik").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_FALSE(KeyExists(test::kProductKey));
  EXPECT_FALSE(KeyExists(kMakerKeyPath)) << "nothing else of the maker: the key goes too";
  char logMode[16] = {};
  ::GetPrivateProfileStringA("Settings", "LogMode", "", logMode, sizeof logMode, iniPath_.c_str());
  EXPECT_STREQ(logMode, "1") << "the settings went to settings.ini";
}

TEST_F(MainWindowLife, InstalledCloseLeavesAnEmptyLogAndTheRegistry) {
  SetString(kUninstallKey, "DisplayName", "Trelvik Vanix 0.9");
  SetString(test::kProductKey, "LogMode", "1");
  Start();
  ASSERT_TRUE(WideFileThere(dlg_->LogFileName()));
  Close();
  const std::string log = DataFolder() + "Vanix.log";
  ASSERT_TRUE(test::FileExistsA(log));
  EXPECT_TRUE(test::ReadFileBytes(log).empty());
  EXPECT_EQ(StringOf(test::kProductKey, "LogMode"), "1");
  EXPECT_FALSE(StringOf(kMakerKeyPath, "Vanix").empty());
  EXPECT_FALSE(test::FileExistsA(iniPath_));
}

// A file another program holds: its Failed row is listed for the next
// sign-in after a question, and what the sign-in did shows at the next start.
TEST_F(MainWindowLife, HeldRowsGoToTheNextSignInAndItsOutcomeShowsAtTheNextStart) {
  SetString(kUninstallKey, "DisplayName", "Trelvik Vanix 0.9");
  SetString(test::kProductKey, "LogMode", "1");
  test::TempFolder folder;
  const std::wstring held = folder.WidePath() + L"held.txt";
  const std::wstring gone = folder.WidePath() + L"gone.txt";
  test::WriteWideFileText(held, "secret");
  test::WriteWideFileText(gone, "secret");
  Start();
  test::BoxAnswerer boxes;
  {
    test::FileHolder holder(held, GENERIC_READ, FILE_SHARE_READ);
    ASSERT_TRUE(holder.Holding());
    dlg_->AddFile(held);
    dlg_->AddFile(gone);
    ::SendMessageW(dlg_->DeleteButton(), BM_CLICK, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return boxes.Count() == 1 && !dlg_->TimerOn(); }))
        << "the run ends with Done !";
    ASSERT_EQ(dlg_->RowMessage(0), "Failed");
    ASSERT_EQ(dlg_->RowMessage(1), "OK");

    boxes.AnswerWith(IDYES);
    ::SendMessageW(dlg_->Handle(), WM_COMMAND, IDM_ERASEATSIGNIN, 0);
    ASSERT_EQ(boxes.Count(), 2u) << test::WindowText(dlg_->StatusLine());
    EXPECT_NE(boxes.Seen()[1].text.find("Erase 1 file at your next sign-in?"), std::string::npos)
        << boxes.Seen()[1].text;
    EXPECT_EQ(dlg_->RowMessage(0), "To be erased at the next sign-in");
    EXPECT_EQ(test::WindowText(dlg_->StatusLine()), "1 file to be erased at the next sign-in");
    const std::wstring program = dlg_->ExecutablePath();
    const std::wstring command = SignInStore::RegisteredCommand();
    EXPECT_EQ(command.rfind(L"\"" + program.substr(0, program.find_last_of(L'\\') + 1) +
                                L"vanixc.exe\" --sign-in-run ",
                            0),
              0u)
        << WideToUtf8(command);
    EXPECT_EQ(test::ReadWideFile(held), std::vector<std::uint8_t>({'s', 'e', 'c', 'r', 'e', 't'}));
  }
  Close();

  // The sign-in (vanixc's test runs it for real) erased one file and found
  // another still held.
  const SignInStore store(test::W(DataFolder()));
  std::string ignored;
  store.TakeList("", ignored);
  ASSERT_TRUE(store.WriteResults({SignInResultOf(folder.WidePath() + L"done.txt", true, ""),
                                  SignInResultOf(held, false, "in use by another program")}));
  Start();
  ASSERT_EQ(dlg_->RowCount(), 2);
  EXPECT_EQ(dlg_->RowFile(0), folder.WidePath() + L"done.txt");
  EXPECT_EQ(dlg_->RowMessage(0), "Erased at sign-in");
  EXPECT_EQ(dlg_->RowFile(1), held);
  EXPECT_EQ(dlg_->RowMessage(1), "Still in use by another program");
  EXPECT_EQ(test::WindowText(dlg_->StatusLine()), "At sign-in: 1 file erased, 1 still in use");
  EXPECT_FALSE(WideFileThere(store.ResultsPath())) << "shown once";
  bool logged = false;
  for (const std::string &line : dlg_->Log()->Lines())
    logged = logged || line.find("Not erased at sign-in : " + WideToUtf8(held) +
                                 " : in use by another program") != std::string::npos;
  EXPECT_TRUE(logged);
}

TEST_F(MainWindowLife, CleanLogFileWipesTheFileButKeepsTheLines) {
  SetString(test::kProductKey, "LogMode", "1");
  Start();
  const std::size_t lines = dlg_->Log()->Lines().size();
  ::SendMessageW(dlg_->Handle(), WM_COMMAND, IDM_CLEANLOGFILE, 0);
  EXPECT_FALSE(WideFileThere(dlg_->LogFileName()));
  EXPECT_EQ(dlg_->Log()->Lines().size(), lines);
  dlg_->Cleanlogfile1Click(); // no file: nothing happens
  EXPECT_FALSE(WideFileThere(dlg_->LogFileName()));
}

TEST_F(MainWindowLife, CleanLogFileSaysSoWhenAnotherProgramHoldsTheFile) {
  SetString(test::kProductKey, "LogMode", "1");
  Start();
  const std::size_t lines = dlg_->Log()->Lines().size();
  // Read and shared for writing: the lines are still saved, the engine's
  // exclusive open is refused.
  const test::FileHolder holder(dlg_->LogFileName(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE);
  ASSERT_TRUE(holder.Holding());
  ::SendMessageW(dlg_->Handle(), WM_COMMAND, IDM_CLEANLOGFILE, 0);
  ASSERT_EQ(dlg_->Log()->Lines().size(), lines + 1);
  EXPECT_NE(dlg_->Log()->Lines().front().find("Log file not wiped : " + WideToUtf8(dlg_->LogFileName())),
            std::string::npos)
      << dlg_->Log()->Lines().front();
  EXPECT_NE(BytesOf(dlg_->LogFileName()).find("Log file not wiped"), std::string::npos);
}

// The user's profile named in a script the ANSI code page cannot spell, set
// through the shell-folder values of the test prefix for the test's length.
class ProfileOutsideTheCodePage {
public:
  static constexpr const wchar_t *kUserShellFolders =
      L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
  explicit ProfileOutsideTheCodePage(const std::wstring &profile) : profile_(profile) {
    for (const wchar_t *part : {L"", L"\\AppData", L"\\AppData\\Roaming", L"\\AppData\\Local"})
      ::CreateDirectoryW((profile_ + part).c_str(), nullptr);
    Redirect(L"AppData", profile_ + L"\\AppData\\Roaming");
    Redirect(L"Local AppData", profile_ + L"\\AppData\\Local");
  }
  ~ProfileOutsideTheCodePage() {
    for (const Saved &saved : saved_)
      Write(saved.name, saved.value);
    test::RemoveTree(profile_);
  }
  ProfileOutsideTheCodePage(const ProfileOutsideTheCodePage &) = delete;
  ProfileOutsideTheCodePage &operator=(const ProfileOutsideTheCodePage &) = delete;

private:
  struct Saved {
    const wchar_t *name;
    std::wstring value;
  };
  void Redirect(const wchar_t *name, const std::wstring &path) {
    wchar_t old[1024] = {};
    DWORD size = sizeof old;
    ::RegGetValueW(HKEY_CURRENT_USER, kUserShellFolders, name,
                   RRF_RT_REG_SZ | RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, nullptr, old, &size);
    saved_.push_back({name, old});
    Write(name, path);
  }
  static void Write(const wchar_t *name, const std::wstring &value) {
    ::RegSetKeyValueW(HKEY_CURRENT_USER, kUserShellFolders, name, REG_EXPAND_SZ, value.c_str(),
                      static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  }
  std::wstring profile_;
  std::vector<Saved> saved_;
};

// Full logging under a profile the ANSI code page cannot spell: the log is
// written where the shell says, with the names as they are; it can be
// opened, cleaned and is erased at the portable close, which removes the
// program's folders and nothing of the user's.
TEST_F(MainWindowLife, AProfileNamedOutsideTheAnsiCodePage) {
  const std::wstring profile = L"C:\\users\\\u0414\u043c\u0438\u0442\u0440\u0438\u0439";
  const std::wstring roaming = profile + L"\\AppData\\Roaming\\";
  const std::wstring data = roaming + L"Trelvik\\Vanix\\";
  for (const bool usersFile : {false, true}) {
    SCOPED_TRACE(usersFile ? "with a file of the user's beside the log" : "the data folder is the program's");
    const ProfileOutsideTheCodePage redirected(profile);
    ASSERT_EQ(KnownFolderPath(FOLDERID_RoamingAppData), roaming) << "the prefix takes the shell-folder value";
    SetString(test::kProductKey, "LogMode", "1");
    const std::wstring document = profile + L"\\\u041e\u0442\u0447\u0451\u0442.txt";
    {
      const FileHandle created(
          ::CreateFileW(document.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
      ASSERT_TRUE(created);
    }
    Start();
    ASSERT_EQ(dlg_->LogFileName(), data + L"Vanix.log");
    if (usersFile) {
      const FileHandle mine(
          ::CreateFileW((data + L"mine.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
      ASSERT_TRUE(mine);
    }
    dlg_->JvAppInstancesCmdLineReceived({document});
    // Written, with the name as it is (UTF-8 on disk).
    const std::vector<std::string> messages = MessagesOf(dlg_->LogFileName());
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back(), "File added (remote command line) : " + WideToUtf8(document));
    EXPECT_EQ(messages[1], WideToUtf8(dlg_->ExecutablePath()));
    // Opened by its name.
    EXPECT_FALSE(BytesOf(dlg_->LogFileName()).empty());
    // Cleaned: the erase takes the file away, the lines stay.
    dlg_->Cleanlogfile1Click();
    EXPECT_FALSE(WideFileThere(dlg_->LogFileName()));
    dlg_->Log()->Write(L"written again after the clean", LogLevel::Info);
    ASSERT_TRUE(WideFileThere(dlg_->LogFileName()));
    // Erased at close; the portable clean-up removes the program's folders
    // and leaves the user's file with the folder that holds it.
    Close();
    dlg_.reset();
    EXPECT_FALSE(WideFileThere(data + L"Vanix.log")) << "nothing writes the log after its erase";
    EXPECT_TRUE(WideFileThere(document));
    EXPECT_EQ(WideFileThere(data + L"mine.txt"), usersFile);
    EXPECT_EQ(WideFileThere(data), usersFile);
    EXPECT_EQ(WideFileThere(roaming + L"Trelvik"), usersFile);
    EXPECT_TRUE(WideFileThere(roaming)) << "the user's own folder stays";
    EXPECT_FALSE(KeyExists(test::kProductKey));
  }
}

} // namespace
} // namespace vanix
