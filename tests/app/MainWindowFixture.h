#pragma once

// The real main window, created in this process with the maker's registry
// data and %APPDATA%\Trelvik starting empty; settings.ini beside this test,
// which a portable close writes, is removed before and after.
#include <windows.h>
#include <ole2.h>

#include <memory>
#include <string>

#include "app/U_MainDlg.h"
#include "settings/PortableMode.h"
#include "settings/SettingsFixture.h"
#include "shell/U_UnicodeUtils.h"
#include "support/GuiDriver.h"

namespace vanix::test {

// The main window as a user starts it, its start-up update check going
// nowhere and ended before the test goes on.
inline void StartQuietWindow(std::unique_ptr<TMainDlg> &dlg) {
  AnsiRegistryKey::OpenOrCreate(HKEY_CURRENT_USER, kProductKey, KEY_SET_VALUE)
      .WriteString("BaseUrl", kNoUpdateServer);
  dlg = std::make_unique<TMainDlg>(::GetModuleHandleW(nullptr));
  ASSERT_TRUE(dlg->Create(SW_SHOWNORMAL));
  ASSERT_TRUE(PumpUntil([&] { return dlg->SetUpDone() && !dlg->UpdateCheckRunning(); }));
}

class MainWindowFixture : public MakerDataTest {
protected:
  void SetUp() override {
    MakerDataTest::SetUp();
    ASSERT_TRUE(SUCCEEDED(::OleInitialize(nullptr)));
    iniPath_ = ProgramFolder() + "settings.ini";
    ::DeleteFileA(iniPath_.c_str());
  }

  void TearDown() override {
    if (dlg_ && dlg_->Handle())
      ::DestroyWindow(dlg_->Handle());
    PumpPending();
    dlg_.reset();
    ::OleUninitialize();
    ::DeleteFileA(iniPath_.c_str());
    MakerDataTest::TearDown();
  }

  static std::string ProgramFolder() {
    const std::string path = WideToAnsi(WideModuleFileName(nullptr));
    return path.substr(0, path.find_last_of('\\') + 1);
  }

  // Creates the window with its update server at baseUrl and pumps until the
  // set-up of the first activation is done (the start-up check then runs).
  void StartWindow(const std::string &baseUrl) {
    SetString(kProductKey, "BaseUrl", baseUrl);
    dlg_ = std::make_unique<TMainDlg>(::GetModuleHandleW(nullptr));
    ASSERT_TRUE(dlg_->Create(SW_SHOWNORMAL));
    ASSERT_TRUE(PumpUntil([&] { return dlg_->SetUpDone(); }));
  }

  std::string iniPath_;
  std::unique_ptr<TMainDlg> dlg_;
};

} // namespace vanix::test
