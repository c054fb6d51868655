#pragma once

// Portable mode: the settings travel in settings.ini beside the executable.
// The file is copied into the product key when the main window is created and
// the key is copied back at close, after which the registry data and the data
// folder of the run are removed. settings.ini is read and written through the
// platform's profile functions, so it follows the platform's rules (sections
// "Settings" for REG_SZ values and "Settings_DWORD" for REG_DWORD values).
//
// Call points of the main window (folder = executable's folder with a
// trailing backslash):
//   FormCreate, when IsProgramInstalled(kInstalledName) is false:
//     ImportSettingsFromIni(kProductName, folder + kSettingsFileName)
//       (may throw ERegistryError; do it before the first ReadProductSetting)
//   FormClose, in this order:
//     1. cleanup = CleanVirtualStore(folder); when cleanup.mirror is not
//        empty, log "Cleaning VirtualStore : " + mirror at level 0, and an
//        error when cleanup.complete is false
//     2. wipe the log file and clear the log
//     3. when IsProgramInstalled(kInstalledName) is false:
//        FinishPortableClose(executable path, kProductName)
#include <string>

#include "settings/SettingsStore.h"

namespace vanix {

inline constexpr wchar_t kSettingsFileName[] = L"settings.ini";
inline constexpr wchar_t kStringSection[] = L"Settings";
inline constexpr wchar_t kDwordSection[] = L"Settings_DWORD";

// The file is named by a wide path (the program may live in a folder the ANSI
// code page cannot spell); names and values stay ANSI text on both sides, as
// settings.ini and the product key have always held them.

// Copies both sections of the INI file into the product key (created when
// missing); values the file does not name stay. Throws ERegistryError when a
// registry write fails.
void ImportSettingsFromIni(const std::string &productName, const std::wstring &iniPath);

// Copies the product key's REG_SZ and REG_DWORD values into the INI file
// (other types are skipped), in the 64-bit registry view on 64-bit Windows.
// True when every write succeeded and the file reads back what was written;
// stops at the first failed write. A key without values leaves the file
// untouched. Throws std::system_error when the 64-bit probe fails.
bool ExportSettingsToIni(const std::string &productName, const std::wstring &iniPath);
// The same in a given registry view (0, KEY_WOW64_64KEY or KEY_WOW64_32KEY).
bool ExportSettingsToIniInView(const std::string &productName, const std::wstring &iniPath, REGSAM view);

// Deletes the files whose extension matches the mask ("*" for every file) in
// the folder and in its matching subfolders, read-only, hidden and system
// files included, then removes the folder when it has become empty. Links to
// folders elsewhere (reparse points) are removed, never followed. True when
// nothing in the mask is left (files outside it keep their folders); false
// when a file, link or folder of it could not be removed.
bool DeleteFolderTree(const std::wstring &folder, const std::wstring &mask);

// Removes the "SPK" files of the program folder's VirtualStore mirror.
struct VirtualStoreCleanup {
  std::wstring mirror;  // the mirror folder when it existed, else empty
  bool complete = true; // false when an SPK file of it could not be removed
};
VirtualStoreCleanup CleanVirtualStore(const std::wstring &programFolder);

// Removes %APPDATA%\Trelvik\ when no program of the maker keeps a subfolder
// and it holds nothing else; a link is left as it is.
void RemoveMakerDataFolderIfEmpty();

// Removes the run's data folder: deletes the log file (<title>.log), the only
// file the program writes there, then the folder itself when that left it
// empty. Files of the user's beside the log stay, and a data folder that is a
// link to a folder elsewhere is never removed nor looked into beyond the log.
// When the data folder is the executable's own folder (the per-user folder
// could not be made) or holds the executable, the folder always stays.
void RemoveDataFolder(const std::wstring &executablePath, const std::string &title);
// The same for a given data folder.
void RemoveDataFolderAt(const std::wstring &dataFolder, const std::wstring &executablePath,
                        const std::string &title);

// The portable steps at close: RemoveDataFolder, RemoveMakerDataFolderIfEmpty,
// then ExportSettingsToIni into settings.ini beside the executable and, only
// when that succeeded, DeleteProductKey, DeleteProgramLocation and
// DeleteMakerKeyIfEmpty. When the export fails the registry stays as it was,
// so no setting is lost. Returns the export's result.
bool FinishPortableClose(const std::wstring &executablePath, const std::string &title);

} // namespace vanix
