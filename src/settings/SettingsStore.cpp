#include "settings/SettingsStore.h"

#include <shlobj.h>

#include "settings/IniValues.h"
#include "util/TextAndPath.h"
#include "shell/U_UnicodeUtils.h"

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
    if (!key.valid() || !key.SubkeyNames().empty() || !key.ValueNames().empty())
      return;
  }
  ::RegDeleteKeyA(HKEY_CURRENT_USER, kMakerKeyPath);
}

std::string ShellFolderPath(int csidl) {
  char buffer[MAX_PATH] = {};
  if (FAILED(::SHGetFolderPathA(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, buffer)) || buffer[0] == '\0')
    return {};
  return WithTrailingBackslashUnlessEmpty(buffer);
}

std::string GetDataFolder(const std::string &executablePath, const std::string &title) {
  std::string result = WithTrailingBackslashUnlessEmpty(FolderUpToBackslashOrColon(executablePath));
  const std::string appData = ShellFolderPath(CSIDL_APPDATA);
  // Without a title the folder would be the maker's own, shared by programs.
  if (appData.empty() || title.empty())
    return result;
  const std::string maker = appData + "Trelvik\\";
  WideCreateDirectory(AnsiToWide(maker), nullptr);
  const std::string folder = maker + title;
  WideCreateDirectory(AnsiToWide(folder), nullptr);
  if (WideDirectoryExists(AnsiToWide(folder)))
    result = folder + "\\";
  return result;
}

} // namespace vanix
