#pragma once

// Where the program keeps its state between runs: the maker key
// HKEY_CURRENT_USER\SOFTWARE\Trelvik (one program-location value per program
// of the maker), the product key ...\Trelvik\Vanix (the settings) and the
// per-user data folder %APPDATA%\Trelvik\Vanix\ (the activity log). Nothing is
// cached: every call reads the registry afresh. Main thread only.
//
// Call points of the main window:
//   first activation:
//     WriteProgramLocation(kProductName, executable path)   may throw ERegistryError
//     ReadFullLoggingSetting()                               LogMode is exactly "1"
//     LogFileIn(GetDataFolder(executable path, kProductName), kProductName)  the log file
//   "Clean Disk":  ReadProgramLocation("Dustrel")
//   portable close: see PortableMode.h (FinishPortableClose does the rest).
//
// Tests that touch the maker key or %APPDATA%\Trelvik take the ctest resource
// lock "vanix_maker_data", so that they never run side by side.
#include <shlobj.h>

#include <string>

#include "settings/AnsiRegistryKey.h"

namespace vanix {

inline constexpr char kMakerKeyPath[] = "SOFTWARE\\Trelvik";
inline constexpr char kProductName[] = "Vanix";
// The name an installed Vanix carries among the installed programs: without
// it, both programs run as a portable copy.
inline constexpr char kInstalledName[] = "Trelvik Vanix";

// "SOFTWARE\Trelvik\" followed by the product name.
std::string ProductKeyPath(const std::string &productName);

// The text of a value of the product key (created when missing, so a first
// start leaves it empty); the empty string when the value or the key is not
// there. Throws EInvalidRegistryDataType when the value is not a string.
std::string ReadProductSetting(const std::string &valueName);

// Full logging is on when LogMode is exactly "1". A LogMode that is not a
// string (for instance a DWORD imported from settings.ini) counts as off.
bool ReadFullLoggingSetting();

// Deletes the product key with everything in it; failure is ignored.
void DeleteProductKey(const std::string &productName);

// Records where a program's executable lives, as a REG_SZ value of the maker
// key (created when missing), in the ANSI code page as the value has always
// been stored, so that the maker's other programs still read it. Throws ERegistryError when the write fails;
// does nothing when the key cannot be opened.
void WriteProgramLocation(const std::string &valueName, const std::string &path);

// The program-location value's text, or the empty string. Throws
// EInvalidRegistryDataType when the value is not a string.
std::string ReadProgramLocation(const std::string &valueName);

// Removes a program-location value; failure is ignored.
void DeleteProgramLocation(const std::string &valueName);

// Deletes the maker key when no program of the maker keeps a subkey or a value
// in it any more.
void DeleteMakerKeyIfEmpty();

// A known folder of the shell (FOLDERID_*) with a trailing backslash, or the
// empty string when the shell has none. Wide, so that a user profile named
// outside the ANSI code page is named as it is.
std::wstring KnownFolderPath(REFKNOWNFOLDERID folder);

// The data folder with a trailing backslash: %APPDATA%\Trelvik\<title>\,
// created on the way; the executable's own folder when that cannot be made.
// Never fails.
std::wstring GetDataFolder(const std::wstring &executablePath, const std::string &title);
// The data folder of both programs: GetDataFolder with the product's name.
inline std::wstring ProgramDataFolder(const std::wstring &executablePath) {
  return GetDataFolder(executablePath, kProductName);
}

// The program's log file in a data folder (with its trailing backslash):
// <title>.log, the only file the program writes there.
std::wstring LogFileIn(const std::wstring &dataFolder, const std::string &title);

} // namespace vanix
