// The Explorer verb keys against the real classes root.
#include <gtest/gtest.h>

#include <windows.h>

#include <optional>

#include "app/ExplorerVerb.h"
#include "shell/Handles.h"

namespace vanix {
namespace {

// Any failure to open counts as absent, a refused access as well as a missing key.
bool KeyExists(const wchar_t *subKey) {
  HKEY raw = nullptr;
  if (::RegOpenKeyExW(HKEY_CLASSES_ROOT, subKey, 0, KEY_READ, &raw) != ERROR_SUCCESS)
    return false;
  RegistryKeyHandle key(raw);
  return true;
}

// The null value name reads the key's default value. RRF_RT_ANY lets every type through, so the
// type is tested here: a value that is missing, not REG_SZ or too long for the buffer gives
// nullopt, which equals no expected text.
std::optional<std::wstring> DefaultValue(const wchar_t *subKey) {
  wchar_t buffer[1024] = {};
  DWORD size = sizeof buffer;
  DWORD type = 0;
  if (::RegGetValueW(HKEY_CLASSES_ROOT, subKey, nullptr, RRF_RT_ANY, &type, buffer, &size) != ERROR_SUCCESS ||
      type != REG_SZ)
    return std::nullopt;
  return std::wstring(buffer);
}

// Adds subkeys and values, so one number shows a leftover of either kind: a verb key with its
// command subkey and default value gives 1 + 1 = 2. A key that cannot be opened gives 0.
DWORD SubKeyCount(const wchar_t *subKey) {
  HKEY raw = nullptr;
  if (::RegOpenKeyExW(HKEY_CLASSES_ROOT, subKey, 0, KEY_READ, &raw) != ERROR_SUCCESS)
    return 0;
  RegistryKeyHandle key(raw);
  DWORD count = 0;
  DWORD values = 0;
  ::RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, &count, nullptr, nullptr, &values, nullptr,
                     nullptr, nullptr, nullptr);
  return count + values;
}

// Puts a key below the command key, so removing the verb means removing a whole tree;
// RegCreateKeyExW makes the missing levels in between. A failed ASSERT_EQ returns from this helper
// only, and the calling test goes on.
void WriteLegacyVerb() {
  HKEY raw = nullptr;
  ASSERT_EQ(::RegCreateKeyExW(HKEY_CLASSES_ROOT, L"*\\shell\\Delete with Vanyx\\command\\deeper", 0, nullptr,
                              0, KEY_WRITE, nullptr, &raw, nullptr),
            ERROR_SUCCESS);
  RegistryKeyHandle key(raw);
}

// The tests write to the real HKEY_CLASSES_ROOT, so the keys are cleared before and after each
// one; a verb registered there before the run is not put back.
class ExplorerVerb : public ::testing::Test {
protected:
  void SetUp() override { UnregisterExplorerVerb(); }
  void TearDown() override { UnregisterExplorerVerb(); }
};

TEST_F(ExplorerVerb, CommandQuotesPathAndArgument) {
  EXPECT_EQ(ExplorerVerbCommand(L"C:\\Program Files\\Vanix\\vanix.exe"),
            L"\"C:\\Program Files\\Vanix\\vanix.exe\" \"%1\"");
}

TEST_F(ExplorerVerb, RegisterTwiceLeavesOneSetAndRemovesTheLegacyVerb) {
  WriteLegacyVerb();
  const std::wstring exe = L"C:\\Program Files\\Trelvik Vanix\\vanix.exe";
  // The first path differs from the second, so the command checks below pass only if the second
  // registration replaced the first.
  RegisterExplorerVerb(L"C:\\old\\vanix.exe");
  RegisterExplorerVerb(exe);
  EXPECT_FALSE(KeyExists(kLegacyExplorerVerbKey));
  EXPECT_EQ(DefaultValue(kExplorerVerbKey), L"Delete with Vanix");
  EXPECT_EQ(DefaultValue(kExplorerVerbCommandKey), L"\"" + exe + L"\" \"%1\"");
  EXPECT_EQ(SubKeyCount(kExplorerVerbKey), 2u);        // the command key and the default value
  EXPECT_EQ(SubKeyCount(kExplorerVerbCommandKey), 1u); // the default value only
  // Folders get the same verb and command.
  EXPECT_EQ(DefaultValue(kFolderVerbKey), L"Delete with Vanix");
  EXPECT_EQ(DefaultValue(kFolderVerbCommandKey), L"\"" + exe + L"\" \"%1\"");
  EXPECT_EQ(SubKeyCount(kFolderVerbKey), 2u);
  // The Recycle Bin's verb names the bin.
  EXPECT_EQ(DefaultValue(kRecycleBinVerbKey), L"Delete with Vanix");
  EXPECT_EQ(DefaultValue(kRecycleBinVerbCommandKey),
            L"\"" + exe + L"\" \"::{645FF040-5081-101B-9F08-00AA002F954E}\"");
  EXPECT_EQ(SubKeyCount(kRecycleBinVerbKey), 2u);
}

TEST_F(ExplorerVerb, UnregisterRemovesEveryVerbWithItsSubkeys) {
  RegisterExplorerVerb(L"C:\\vanix.exe");
  WriteLegacyVerb();
  // Without these two checks, the absences expected below would also hold if registration had
  // written nothing.
  ASSERT_TRUE(KeyExists(kFolderVerbCommandKey));
  ASSERT_TRUE(KeyExists(kRecycleBinVerbCommandKey));
  UnregisterExplorerVerb();
  EXPECT_FALSE(KeyExists(kExplorerVerbKey));
  EXPECT_FALSE(KeyExists(kFolderVerbKey));
  EXPECT_FALSE(KeyExists(kRecycleBinVerbKey));
  EXPECT_TRUE(KeyExists(L"Directory")) << "only the verb goes";
  EXPECT_TRUE(KeyExists(L"CLSID\\{645FF040-5081-101B-9F08-00AA002F954E}\\shell")) << "only the verb goes";
  EXPECT_FALSE(KeyExists(kLegacyExplorerVerbKey));
  UnregisterExplorerVerb(); // missing keys are no error
  EXPECT_FALSE(KeyExists(kExplorerVerbKey));
}

} // namespace
} // namespace vanix
