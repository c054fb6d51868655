#include "cli/CliActivityLog.h"

#include <windows.h>

#include "app/MainWindowClass.h"
#include "erase/engine/U_Amnesia.h"
#include "settings/PortableMode.h"
#include "settings/SettingsStore.h"
#include "shell/U_UnicodeUtils.h"
#include "shell/WidePath.h"
#include "shell/OrmandFiles.h"
#include "probes/OrmandProbes.h"
#include "probes/ProbeRules.h"

namespace vanix {
namespace {

constexpr char kInstalledName[] = "Trelvik Vanix";
constexpr int kMaxLogLines = 10000;

// LogMode of a portable copy, read from its settings.ini without going
// through the registry (which a portable console must leave as it is).
bool PortableFullLogging(const std::wstring &exePath) {
  const std::wstring ini = WideFolderOf(exePath) + kSettingsFileName;
  wchar_t value[16] = {};
  ::GetPrivateProfileStringW(kStringSection, L"LogMode", L"", value, 16, ini.c_str());
  return std::wstring(value) == L"1";
}

} // namespace

bool VanixWindowRuns() { return ::FindWindowW(kMainWindowClass, nullptr) != nullptr; }

CliActivityLog::CliActivityLog(const Policies &policies) {
  exePath_ = WideModuleFileName(nullptr);
  portable_ = !IsProgramInstalled(kInstalledName);
  bool fullLogging = false;
  try {
    fullLogging = portable_ ? PortableFullLogging(exePath_) : ReadFullLoggingSetting();
  } catch (const std::exception &) {
    // An unreadable setting counts as off, as in the window.
  }
  // settings.ini fills only the user's setting: a policy wins over it too.
  fullLogging = FullLoggingWith(policies, fullLogging);
  if (!VanixWindowRuns() && LogFileAllowed(policies))
    fileName_ = GetDataFolder(exePath_, kProductName) + AnsiToWide(kProductName) + L".log";
  log_ = std::make_unique<TVexLog>(fileName_, fullLogging, kMaxLogLines);
  Write(L"Starting", LogLevel::Info);
  Write(exePath_, LogLevel::Info);
  Write(L"Windows : " + AnsiToWide(GetWindowsVersionText()), LogLevel::Info);
  Write(L"Portable : " + AnsiToWide(YesNoText(portable_)), LogLevel::Info);
  for (const std::string &line : PolicyLines(policies))
    Write(Utf8ToWide(line), LogLevel::Info);
  for (const std::string &problem : policies.problems)
    Write(Utf8ToWide(problem), LogLevel::Error);
}

CliActivityLog::~CliActivityLog() {
  if (fileName_.empty())
    return;
  try {
    if (WideFileHasContent(fileName_)) {
      TAmnesia engine;
      engine.MoveToRandomName = true;
      engine.Erase(fileName_, kEraseThreeTimes, true);
    }
    // Emptied, and from here on nothing makes the file again.
    log_->Clear();
    log_->DetachFile();
    if (portable_) {
      RemoveDataFolder(exePath_, kProductName);
      RemoveMakerDataFolderIfEmpty();
    }
  } catch (...) {
    // The end of the program goes on; the log says nothing more.
  }
}

void CliActivityLog::Write(std::wstring_view message, LogLevel level) { log_->Write(message, level); }

void CliActivityLog::Write(const RunLine &line) {
  Write(line.text, line.level == RunLineLevel::Error ? LogLevel::Error : LogLevel::Info);
}

} // namespace vanix
