#include "settings/SettingsStore.h"

#include <shlobj.h>

#include "settings/IniValues.h"
#include "shell/Handles.h"
#include "util/TextAndPath.h"
#include "shell/U_UnicodeUtils.h"
#include "shell/WidePath.h"

namespace vanix {

std::string ProductKeyPath(const std::string &productName) {
  return std::string(kMakerKeyPath) + "\\" + productName;
}

std::string ReadProductSetting(const std::string &valueName) {
  const AnsiRegistryKey key =
      AnsiRegistryKey::OpenOrCreate(HKEY_CURRENT_USER, ProductKeyPath(kProductName), KEY_ALL_ACCESS);
  return key.ReadString(valueName);
}

bool ReadFullLoggingSetting() {
  try {
    return ReadProductSetting("LogMode") == "1";
  } catch (const EInvalidRegistryDataType &) {
    return false;
  }
}

void DeleteProductKey(const std::string &productName) {
  if (!productName.empty())
    DeleteRegistryTree(HKEY_CURRENT_USER, ProductKeyPath(productName));
}

void WriteProgramLocation(const std::string &valueName, const std::string &path) {
  const AnsiRegistryKey key = AnsiRegistryKey::OpenOrCreate(HKEY_CURRENT_USER, kMakerKeyPath, KEY_ALL_ACCESS);
  // A key that could not be opened is skipped silently, though a refused write still throws.
  if (key.valid())
    key.WriteString(valueName, path);
}

std::string ReadProgramLocation(const std::string &valueName) {
  const AnsiRegistryKey key = AnsiRegistryKey::OpenOrCreate(HKEY_CURRENT_USER, kMakerKeyPath, KEY_ALL_ACCESS);
  return key.ReadString(valueName);
}

void DeleteProgramLocation(const std::string &valueName) {
  const AnsiRegistryKey key = AnsiRegistryKey::OpenOrCreate(HKEY_CURRENT_USER, kMakerKeyPath, KEY_ALL_ACCESS);
  key.DeleteValue(valueName);
}

void DeleteMakerKeyIfEmpty() {
  {
    const AnsiRegistryKey key = AnsiRegistryKey::Open(HKEY_CURRENT_USER, kMakerKeyPath, KEY_ALL_ACCESS);
    // RegDeleteKeyA would delete a key that still holds values, so those are checked here as well
    // as the subkeys.
    if (!key.valid() || !key.SubkeyNames().empty() || !key.ValueNames().empty())
      return;
  }
  ::RegDeleteKeyA(HKEY_CURRENT_USER, kMakerKeyPath);
}

std::wstring KnownFolderPath(REFKNOWNFOLDERID folder) {
  wchar_t *path = nullptr;
  const HRESULT result = ::SHGetKnownFolderPath(folder, 0, nullptr, &path);
  const CoTaskMemory owner(path); // given out even when the call fails
  if (FAILED(result) || path == nullptr || path[0] == L'\0')
    return {};
  return WithTrailingBackslashUnlessEmpty(std::wstring_view(path));
}

std::wstring GetDataFolder(const std::wstring &executablePath, const std::string &title) {
  std::wstring result = WithTrailingBackslashUnlessEmpty(WideFolderOf(executablePath));
  const std::wstring appData = KnownFolderPath(FOLDERID_RoamingAppData);
  // Without a title the folder would be the maker's own, shared by programs.
  if (appData.empty() || title.empty())
    return result;
  const std::wstring maker = appData + L"Trelvik\\";
  // Folders are made one level at a time, so the maker folder comes first. Neither result is used;
  // the WideDirectoryExists test below decides whether the folder can serve.
  WideCreateDirectory(maker, nullptr);
  const std::wstring folder = maker + AnsiToWide(title);
  WideCreateDirectory(folder, nullptr);
  if (WideDirectoryExists(folder))
    result = folder + L"\\";
  return result;
}

std::wstring LogFileIn(const std::wstring &dataFolder, const std::string &title) {
  return dataFolder + AnsiToWide(title) + L".log";
}

} // namespace vanix
