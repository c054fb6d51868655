// What the main window takes from the activity log, the settings store and
// the file utilities, in one place.
#include "app/U_MainDlg.h"

#include "log/ActivityLogSession.h"
#include "log/U_Log.h"
#include "probes/OrmandProbes.h"
#include "settings/PortableMode.h"
#include "settings/SettingsStore.h"
#include "shell/OrmandFiles.h"
#include "util/OrmandText.h"
#include "util/TextAndPath.h"
#include "shell/U_UnicodeUtils.h"

namespace vanix {

namespace {
// The maker's web site until its real host is known; the product key's
// BaseUrl value replaces it (tests point it at a local server).
constexpr char kDefaultBaseUrl[] = "https://www.trelvik.example";
} // namespace

void TMainDlg::WriteLog(const std::wstring &message, LogLevel level) { LogWrite(Log(), message, level); }

TVexLog *TMainDlg::Log() const { return log_ ? &log_->Log() : nullptr; }

const std::wstring &TMainDlg::LogFileName() const {
  static const std::wstring none;
  return log_ ? log_->FileName() : none;
}

std::string TMainDlg::BaseUrl() const {
  try {
    std::string url = ReadProductSetting("BaseUrl");
    if (!url.empty())
      return url;
  } catch (const ERegistryError &error) {
    // A BaseUrl of another type than text is not an address.
    LogWrite(Log(), L"BaseUrl not used : " + AnsiToWide(error.what()), LogLevel::Error);
  }
  return kDefaultBaseUrl;
}

std::string TMainDlg::DiskCleanerLocation() const {
  try {
    return ReadProgramLocation("Dustrel");
  } catch (const ERegistryError &error) {
    // Unreadable: the web page instead.
    LogWrite(Log(), L"Disk cleaner location not read : " + AnsiToWide(error.what()), LogLevel::Error);
    return "";
  }
}

bool TMainDlg::ProgramIsInstalled() { return IsProgramInstalled(kInstalledName); }

std::wstring TMainDlg::VersionOfExecutable(const std::wstring &path) { return GetFileVersionText(path); }

std::int64_t TMainDlg::SizeOfFile(const std::wstring &path) { return WideFileSize(path); }

bool TMainDlg::FileHasContent(const std::wstring &path) { return WideFileHasContent(path); }

} // namespace vanix
