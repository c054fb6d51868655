// What the main window takes from the activity log, the settings store and
// the file utilities, in one place.
#include "app/U_MainDlg.h"

#include "settings/U_OrmandUtils.h"
#include "shell/U_UnicodeUtils.h"

namespace vanix {

namespace {
constexpr char kDefaultBaseUrl[] = "https://www.trelvik.example";
}

void TMainDlg::WriteLog(const std::string &, int) {}

std::string TMainDlg::BaseUrl() const { return kDefaultBaseUrl; }

std::string TMainDlg::DiskCleanerLocation() const { return ""; }

std::string TMainDlg::VersionOfExecutable(const std::string &path) {
  return WideToAnsi(GetFileVersionText(AnsiToWide(path)));
}

std::int64_t TMainDlg::SizeOfFile(const std::wstring &path) { return WideFileSize(path); }

bool TMainDlg::FileHasContent(const std::string &path) { return WideFileHasContent(AnsiToWide(path)); }

} // namespace vanix
