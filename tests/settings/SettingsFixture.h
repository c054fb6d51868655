#pragma once

// The tests of the settings code work on the real maker key and the real
// %APPDATA%\Trelvik folder of the throw-away Wine prefix. Each test starts
// without them and removes whatever it made.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "settings/AnsiRegistryKey.h"
#include "settings/SettingsStore.h"
#include "shell/U_UnicodeUtils.h"
#include "support/TempFolder.h"

namespace vanix::test {

inline const std::string kProductKey = "SOFTWARE\\Trelvik\\Vanix";
// A BaseUrl where nothing listens: the window's start-up update check fails
// at once, without the network.
inline const std::string kNoUpdateServer = "http://127.0.0.1:1";

class MakerDataTest : public ::testing::Test {
protected:
  void SetUp() override { RemoveMakerData(); }
  void TearDown() override { RemoveMakerData(); }

  static void RemoveMakerData() {
    DeleteRegistryTree(HKEY_CURRENT_USER, kMakerKeyPath);
    const std::string appData = AppData();
    if (!appData.empty())
      RemoveTree(AnsiToWide(appData + "Trelvik"));
  }

  static bool KeyExists(const std::string &path) {
    return AnsiRegistryKey::Open(HKEY_CURRENT_USER, path, KEY_READ).valid();
  }
  static std::vector<std::string> ValueNamesOf(const std::string &path) {
    return AnsiRegistryKey::Open(HKEY_CURRENT_USER, path, KEY_READ).ValueNames();
  }
  static std::vector<std::string> SubkeyNamesOf(const std::string &path) {
    return AnsiRegistryKey::Open(HKEY_CURRENT_USER, path, KEY_READ).SubkeyNames();
  }
  // Writes a value of any type under HKEY_CURRENT_USER\path, making the key.
  static void SetRaw(const std::string &path, const std::string &name, DWORD type, const void *data,
                     DWORD size) {
    const AnsiRegistryKey key = AnsiRegistryKey::OpenOrCreate(HKEY_CURRENT_USER, path, KEY_ALL_ACCESS);
    ASSERT_TRUE(key.valid()) << path;
    ASSERT_EQ(::RegSetValueExA(key.get(), name.c_str(), 0, type, static_cast<const BYTE *>(data), size),
              ERROR_SUCCESS);
  }
  static void SetString(const std::string &path, const std::string &name, const std::string &text,
                        DWORD type = REG_SZ) {
    SetRaw(path, name, type, text.c_str(), static_cast<DWORD>(text.size() + 1));
  }
  static void SetDword(const std::string &path, const std::string &name, std::uint32_t value) {
    const DWORD data = value;
    SetRaw(path, name, REG_DWORD, &data, sizeof data);
  }
  static std::optional<DWORD> TypeOf(const std::string &path, const std::string &name) {
    return AnsiRegistryKey::Open(HKEY_CURRENT_USER, path, KEY_READ).ValueType(name);
  }
  static std::string StringOf(const std::string &path, const std::string &name) {
    return AnsiRegistryKey::Open(HKEY_CURRENT_USER, path, KEY_READ).ReadString(name);
  }
  static std::uint32_t DwordOf(const std::string &path, const std::string &name) {
    return AnsiRegistryKey::Open(HKEY_CURRENT_USER, path, KEY_READ).ReadDword(name);
  }
  // The test prefix's profile is named in ASCII: the same text in either width.
  static std::string AppData() { return WideToAnsi(KnownFolderPath(FOLDERID_RoamingAppData)); }
};

// A test's ASCII path or name in the width the file calls take.
inline std::wstring W(const std::string &text) { return AnsiToWide(text); }

} // namespace vanix::test
