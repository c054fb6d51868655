#include "cli/CliActivityLog.h"

#include <windows.h>

#include <exception>

#include "app/MainWindowClass.h"
#include "erase/run/EngineSetUp.h"
#include "probes/OrmandProbes.h"
#include "settings/PortableMode.h"
#include "settings/SettingsStore.h"
#include "shell/U_UnicodeUtils.h"
#include "shell/WidePath.h"

namespace vanix {
namespace {

// LogMode of a portable copy, read from its settings.ini without going
// through the registry (which a portable console must leave as it is).
bool PortableFullLogging(const std::wstring &exePath) {
  const std::wstring ini = WideFolderOf(exePath) + kSettingsFileName;
  wchar_t value[16] = {};
  ::GetPrivateProfileStringW(kStringSection, L"LogMode", L"", value, 16, ini.c_str());
  return std::wstring(value) == L"1";
}

// The log file goes as vanixc's files go, through the program's engine.
bool EraseWithTheEngine(const std::wstring &file) { return EraseWithProgramEngine(file).erased; }

bool FullLoggingSetting(const std::wstring &exePath, bool portable) {
  try {
    return portable ? PortableFullLogging(exePath) : ReadFullLoggingSetting();
  } catch (const std::exception &) {
    return false; // an unreadable setting counts as off, as in the window
  }
}

} // namespace

bool VanixWindowRuns() { return ::FindWindowW(kMainWindowClass, nullptr) != nullptr; }

CliActivityLog::CliActivityLog(const Policies &policies)
    : CliActivityLog(WideModuleFileName(nullptr), !IsProgramInstalled(kInstalledName), policies) {}

CliActivityLog::CliActivityLog(const std::wstring &exePath, bool portable, const Policies &policies)
    : portable_(portable), session_(exePath, policies, FullLoggingSetting(exePath, portable),
                                    EraseWithTheEngine, !VanixWindowRuns()) {
  StartFacts facts;
  facts.executable = exePath;
  facts.windowsVersion = AnsiToWide(GetWindowsVersionText());
  facts.portable = portable_;
  AddPolicyLines(facts, policies);
  session_.WriteStart(facts);
}

CliActivityLog::~CliActivityLog() {
  try {
    session_.Close(portable_);
  } catch (const std::exception &) {
    // The end of the program goes on: its log, which would say so, is what
    // is being closed.
  }
}

void CliActivityLog::Write(const RunLine &line) {
  Write(line.text, line.level == RunLineLevel::Error ? LogLevel::Error : LogLevel::Info);
}

} // namespace vanix
