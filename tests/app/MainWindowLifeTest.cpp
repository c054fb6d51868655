// Start-up and close of the real main window: the log header, and what the
// close leaves on disk and in the registry in installed and in portable mode.
#include <gtest/gtest.h>

#include <windows.h>
#include <ole2.h>

#include <memory>
#include <string>
#include <vector>

#include "app/U_MainDlg.h"
#include "log/U_Log.h"
#include "util/OrmandProbes.h"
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

// The messages of a log file's lines, oldest first.
std::vector<std::string> MessagesOf(const std::string &logFile) {
  std::vector<std::string> messages;
  const std::vector<std::uint8_t> bytes = test::ReadFileBytes(logFile);
  std::string text(bytes.begin(), bytes.end());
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
  EXPECT_EQ(dlg_->LogFileName(), DataFolder() + "Vanix.log");
  const std::vector<std::string> messages = MessagesOf(dlg_->LogFileName());
  char caption[256] = {};
  ::GetWindowTextA(dlg_->Handle(), caption, sizeof caption);
  ASSERT_GE(messages.size(), 7u);
  EXPECT_EQ(messages[0], "Starting");
  EXPECT_EQ(messages[1], dlg_->ExecutablePath());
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
  EXPECT_EQ(StringOf(kMakerKeyPath, "Vanix"), dlg_->ExecutablePath());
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
  ASSERT_TRUE(test::FileExistsA(dlg_->LogFileName()));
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
  ASSERT_TRUE(test::FileExistsA(dlg_->LogFileName()));
  Close();
  const std::string log = DataFolder() + "Vanix.log";
  ASSERT_TRUE(test::FileExistsA(log));
  EXPECT_TRUE(test::ReadFileBytes(log).empty());
  EXPECT_EQ(StringOf(test::kProductKey, "LogMode"), "1");
  EXPECT_FALSE(StringOf(kMakerKeyPath, "Vanix").empty());
  EXPECT_FALSE(test::FileExistsA(iniPath_));
}

TEST_F(MainWindowLife, CleanLogFileWipesTheFileButKeepsTheLines) {
  SetString(test::kProductKey, "LogMode", "1");
  Start();
  const std::size_t lines = dlg_->Log()->Lines().size();
  ::SendMessageW(dlg_->Handle(), WM_COMMAND, IDM_CLEANLOGFILE, 0);
  EXPECT_FALSE(test::FileExistsA(dlg_->LogFileName()));
  EXPECT_EQ(dlg_->Log()->Lines().size(), lines);
  dlg_->Cleanlogfile1Click(); // no file: nothing happens
  EXPECT_FALSE(test::FileExistsA(dlg_->LogFileName()));
}

} // namespace
} // namespace vanix
