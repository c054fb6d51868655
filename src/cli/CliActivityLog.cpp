#include "cli/CliActivityLog.h"

#include <windows.h>

#include "app/MainWindowClass.h"
#include "erase/U_Amnesia.h"
#include "settings/PortableMode.h"
#include "settings/SettingsStore.h"
#include "shell/U_UnicodeUtils.h"
#include "shell/WidePath.h"
#include "util/OrmandFiles.h"
#include "util/OrmandProbes.h"
#include "util/ProbeRules.h"

namespace vanix {
namespace {

constexpr char kInstalledName[] = "Trelvik Vanix";
constexpr int kMaxLogLines = 10000;

// LogMode of a portable copy, read from its settings.ini without going
// through the registry (which a portable console must leave as it is).
bool PortableFullLogging(const std::wstring &exePath) {
  const std::wstring ini = WideFolderOf(exePath) + AnsiToWide(kSettingsFileName);
  wchar_t value[16] = {};
  ::GetPrivateProfileStringW(AnsiToWide(kStringSection).c_str(), L"LogMode", L"", value, 16, ini.c_str());
  return std::wstring(value) == L"1";
}

} // namespace

bool VanixWindowRuns() { return ::FindWindowW(kMainWindowClass, nullptr) != nullptr; }

CliActivityLog::CliActivityLog() {
  const std::wstring exe = WideModuleFileName(nullptr);
  exePath_ = WideToAnsi(exe);
  portable_ = !IsProgramInstalled(kInstalledName);
  bool fullLogging = false;
  if (!VanixWindowRuns()) {
    try {
      fullLogging = portable_ ? PortableFullLogging(exe) : ReadFullLoggingSetting();
    } catch (const std::exception &) {
      // An unreadable setting counts as off, as in the window.
    }
    fileName_ = GetDataFolder(exePath_, kProductName) + kProductName + ".log";
  }
  log_ = std::make_unique<TVexLog>(fileName_, fullLogging, kMaxLogLines);
  Write("Starting", LogLevel::Info);
  Write(WideToUtf8(exe), LogLevel::Info);
  Write("Windows : " + GetWindowsVersionText(), LogLevel::Info);
  Write("Portable : " + YesNoText(portable_), LogLevel::Info);
}

CliActivityLog::~CliActivityLog() {
  if (fileName_.empty())
    return;
  try {
    if (WideFileHasContent(AnsiToWide(fileName_))) {
      TAmnesia engine;
      engine.RenameFirst = true;
      engine.Erase(AnsiToWide(fileName_), kEraseThreeTimes, true);
    }
    log_->Clear();
    log_.reset(); // its last save, before its folder goes
    if (portable_) {
      RemoveDataFolder(exePath_, kProductName);
      RemoveMakerDataFolderIfEmpty();
    }
  } catch (...) {
    // The end of the program goes on; the log says nothing more.
  }
}

void CliActivityLog::Write(std::string_view message, LogLevel level) { log_->Write(message, level); }

void CliActivityLog::Write(const RunLine &line) {
  Write(WideToUtf8(line.text), line.level == RunLineLevel::Error ? LogLevel::Error : LogLevel::Info);
}

} // namespace vanix
