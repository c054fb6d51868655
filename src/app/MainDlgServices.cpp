// What the main window takes from the activity log, the settings store and
// the file utilities, in one place.
#include "app/U_MainDlg.h"

#include "shell/U_UnicodeUtils.h"
#include "version.h"

namespace vanix {

namespace {
constexpr char kDefaultBaseUrl[] = "https://www.trelvik.example";
}

void TMainDlg::WriteLog(const std::string &, int) {}

std::string TMainDlg::BaseUrl() const { return kDefaultBaseUrl; }

std::string TMainDlg::DiskCleanerLocation() const { return ""; }

std::string TMainDlg::VersionOfExecutable(const std::string &) { return VANIX_VERSION_TEXT; }

std::int64_t TMainDlg::SizeOfFile(const std::wstring &path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
    return 0;
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) |
                                   data.nFileSizeLow);
}

bool TMainDlg::FileHasContent(const std::string &path) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExW(AnsiToWide(path).c_str(), GetFileExInfoStandard, &data))
    return false;
  return !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && (data.nFileSizeHigh || data.nFileSizeLow);
}

} // namespace vanix
