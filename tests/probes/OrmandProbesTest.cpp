// The environment probes against the real system and registry of the test prefix.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "probes/OrmandProbes.h"
#include "shell/U_UnicodeUtils.h"

namespace vanix {
namespace {

// Both paths end in a backslash because they serve twice: AddEntry puts a subkey name straight
// after them, and the expected header lines are a root name followed by the path as it stands.
const std::string kU = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
const std::string kW = "SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

// Points HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE of this process at two empty
// keys of its own, so the uninstall entries a test writes reach no other test
// that shares the prefix, and the real entries do not disturb this one.
class PrivateRegistry {
public:
  // The order matters: both keys are created while HKEY_CURRENT_USER still means the real hive.
  // Once it is overridden, the same path would be created inside user_. A failed step is recorded
  // by EXPECT and the constructor runs on.
  PrivateRegistry() {
    // The process id keeps test processes that run at the same time apart. A later process may get
    // the same id, so whatever an earlier one left under this name is deleted first.
    root_ = L"Software\\VanixProbeTest-" + std::to_wstring(::GetCurrentProcessId());
    ::RegDeleteTreeW(HKEY_CURRENT_USER, root_.c_str());
    user_ = Create(HKEY_CURRENT_USER, root_ + L"\\user");
    // The key that stands for HKEY_LOCAL_MACHINE also lies under the current user, so writing
    // entries to it takes no administrator rights.
    machine_ = Create(HKEY_CURRENT_USER, root_ + L"\\machine");
    EXPECT_EQ(::RegOverridePredefKey(HKEY_CURRENT_USER, user_), ERROR_SUCCESS);
    EXPECT_EQ(::RegOverridePredefKey(HKEY_LOCAL_MACHINE, machine_), ERROR_SUCCESS);
  }
  // Undoes the constructor in reverse. The overrides must go first: while HKEY_CURRENT_USER still
  // leads to user_, the final delete would look for root_ in there and leave the real tree behind.
  ~PrivateRegistry() {
    ::RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
    ::RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr);
    ::RegCloseKey(user_);
    ::RegCloseKey(machine_);
    ::RegDeleteTreeW(HKEY_CURRENT_USER, root_.c_str());
  }
  // A copy would close both handles a second time. Two objects must not overlap either, since the
  // override holds for the whole process and the first destructor to run ends it for both.
  PrivateRegistry(const PrivateRegistry &) = delete;
  PrivateRegistry &operator=(const PrivateRegistry &) = delete;

  // Writes one uninstall entry; type 0 writes no DisplayName.
  static void AddEntry(HKEY hive, const std::string &path, const std::string &subkey, DWORD type = 0,
                       const std::string &displayName = {}) {
    // The hive leads to the private keys only while a PrivateRegistry lives; without one the entry
    // would land in the real registry. Missing parent keys on the path are created along with the
    // last one.
    const HKEY key = Create(hive, AnsiToWide(path + subkey));
    if (type != 0) {
      // The size is in bytes and counts the terminating null: "Other" is (5 + 1) * 2 = 12 bytes.
      const std::wstring text = AnsiToWide(displayName);
      ::RegSetValueExW(key, L"DisplayName", 0, type, reinterpret_cast<const BYTE *>(text.c_str()),
                       static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
    }
    ::RegCloseKey(key);
  }

private:
  // Opens the key or creates it. The caller owns the handle and closes it; after a failure, which
  // is recorded, the result is null.
  static HKEY Create(HKEY parent, const std::wstring &path) {
    HKEY key = nullptr;
    EXPECT_EQ(::RegCreateKeyExW(parent, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    return key;
  }

  std::wstring root_;
  HKEY user_ = nullptr;
  HKEY machine_ = nullptr;
};

TEST(OrmandProbes, EmptyRegistryListsHeadersAndErrors) {
  PrivateRegistry registry;
  // Old content in both lists shows that the call replaces what it is given and does not append to
  // it.
  std::vector<std::string> names{"stale"};
  std::vector<std::string> errors{"stale"};
  ListInstalledPrograms(names, errors);
  // The per-user key is missing too, yet it yields neither a header nor an error; the two machine
  // paths yield both.
  EXPECT_EQ(names, (std::vector<std::string>{"HKEY_LOCAL_MACHINE\\" + kU, "HKEY_LOCAL_MACHINE\\" + kW}));
  // 64-bit Windows: the missing 32-bit view is reported as well.
  EXPECT_EQ(errors, (std::vector<std::string>{"Unable to open HKEY_LOCAL_MACHINE\\" + kU,
                                              "Unable to open HKEY_LOCAL_MACHINE\\" + kW}));
  EXPECT_FALSE(IsProgramInstalled("Trelvik Vanix"));
  EXPECT_TRUE(IsProgramInstalled("")); // the header lines match an empty prefix
}

TEST(OrmandProbes, ListsEveryEntryInSourceOrder) {
  PrivateRegistry registry;
  PrivateRegistry::AddEntry(HKEY_CURRENT_USER, kU, "UserApp", REG_SZ, "User App 2.0");
  PrivateRegistry::AddEntry(HKEY_LOCAL_MACHINE, kU, "NoDisplayName");
  // A DisplayName of this type is passed over, so the list shows the key name "Expand" and not
  // "Expanded Name".
  PrivateRegistry::AddEntry(HKEY_LOCAL_MACHINE, kU, "Expand", REG_EXPAND_SZ, "Expanded Name");
  PrivateRegistry::AddEntry(HKEY_LOCAL_MACHINE, kW, "{0000-32}", REG_SZ, "Old App (32-bit)");
  std::vector<std::string> names;
  std::vector<std::string> errors;
  ListInstalledPrograms(names, errors);
  // The per-user key comes first, then the two machine paths. Within a key the order is that of
  // the enumeration, not of creation: "Expand" was written after "NoDisplayName" but is listed
  // before it.
  EXPECT_EQ(names, (std::vector<std::string>{"HKEY_CURRENT_USER\\" + kU, "User App 2.0",
                                             "HKEY_LOCAL_MACHINE\\" + kU, "Expand", "NoDisplayName",
                                             "HKEY_LOCAL_MACHINE\\" + kW, "Old App (32-bit)"}));
  EXPECT_TRUE(errors.empty());
}

TEST(OrmandProbes, IsProgramInstalledDecidesOnTheEntries) {
  const struct {
    const char *what;
    HKEY hive;
    std::string path;
    std::string subkey;
    DWORD type;
    std::string displayName;
    bool installed;
  } cases[] = {
      {"key name, no DisplayName", HKEY_LOCAL_MACHINE, kU, "Trelvik Vanix", 0, "", true},
      {"lower-case DisplayName with version", HKEY_LOCAL_MACHINE, kU, "{A1}", REG_SZ, "trelvik vanix 4.1",
       true},
      {"per-user entry", HKEY_CURRENT_USER, kU, "{A2}", REG_SZ, "Trelvik Vanix", true},
      {"32-bit view entry", HKEY_LOCAL_MACHINE, kW, "{A3}", REG_SZ, "TRELVIK VANIX", true},
      {"other name", HKEY_LOCAL_MACHINE, kU, "{A4}", REG_SZ, "Vanix", false},
      {"REG_EXPAND_SZ DisplayName is not used", HKEY_LOCAL_MACHINE, kU, "{A5}", REG_EXPAND_SZ,
       "Trelvik Vanix", false},
      {"DisplayName replaces a matching key name", HKEY_LOCAL_MACHINE, kU, "Trelvik Vanix", REG_SZ, "Other",
       false},
      {"prefix longer than the name", HKEY_LOCAL_MACHINE, kU, "{A6}", REG_SZ, "Trelvik Vani", false},
  };
  // A fresh registry for each row, or a matching entry from an earlier row would make the later
  // ones true.
  for (const auto &c : cases) {
    PrivateRegistry registry;
    PrivateRegistry::AddEntry(c.hive, c.path, c.subkey, c.type, c.displayName);
    // The name asked for must be the start of a listed name, whatever the case. "Trelvik Vani" has
    // 12 characters against the 13 asked for, so it cannot match.
    EXPECT_EQ(IsProgramInstalled("Trelvik Vanix"), c.installed) << c.what;
  }
}

TEST(OrmandProbes, BuildNumberIsTheRegistryValue) {
  const std::string build = GetWindowsBuildNumber();
  OSVERSIONINFOW info{};
  // GetVersionExW fails unless the size is filled in before the call.
  info.dwOSVersionInfoSize = sizeof(info);
  ASSERT_TRUE(::GetVersionExW(&info));
  EXPECT_EQ(build, std::to_string(info.dwBuildNumber));
  {
    PrivateRegistry registry; // no Windows NT key at all
    EXPECT_EQ(GetWindowsBuildNumber(), "");
  }
}

TEST(OrmandProbes, WindowsVersionText) {
  const auto workstation = ReadWorkstationVersion();
  ASSERT_TRUE(workstation.has_value());
  const std::string text = GetWindowsVersionText();
  const std::string majorMinor =
      std::to_string(workstation->major) + '.' + std::to_string(workstation->minor);
  // rfind from position 0 looks at the start only, so for 6.1 the text has to begin with "6.1".
  EXPECT_EQ(text.rfind(majorMinor, 0), 0u) << text;
  // std::stoi throws on an empty build number, which fails the test as well.
  EXPECT_EQ(text, GetWindowsNtVersionText(std::stoi(GetWindowsBuildNumber())));
  EXPECT_NE(text.find(" ("), std::string::npos) << text; // a known version on this system
  EXPECT_EQ(IsWindowsBeforeVista(), workstation->major < 6);
}

TEST(OrmandProbes, AFailingWorkstationQueryDoesNotMakeTheSystemOld) {
  SetWorkstationQueryForTesting([]() -> std::optional<WorkstationVersion> { return std::nullopt; });
  // Both answers are taken while the failing query is in place and checked after it has been
  // removed, so no later test runs with it.
  const bool before = IsWindowsBeforeVista();
  const std::string text = GetWindowsVersionText();
  SetWorkstationQueryForTesting(nullptr);
  EXPECT_FALSE(before) << "Wine reports 6.1 through the version query";
  EXPECT_EQ(text, "Unknown") << "the seam answers for the workstation query";
}

TEST(OrmandProbes, SixtyFourBitAndAdministrator) {
  EXPECT_TRUE(IsWindows64()); // the test is a 64-bit process
  SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY;
  PSID administrators = nullptr;
  ASSERT_TRUE(::AllocateAndInitializeSid(&ntAuthority, 2, SECURITY_BUILTIN_DOMAIN_RID,
                                         DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0, 0, &administrators));
  BOOL member = FALSE;
  // A null token means the one the calling thread acts under. The result is compared and not
  // expected to be true, so the test holds for an administrator and for an ordinary user.
  ASSERT_TRUE(::CheckTokenMembership(nullptr, administrators, &member));
  ::FreeSid(administrators);
  EXPECT_EQ(IsAdministrator(), member != FALSE);
}

TEST(OrmandProbes, RedirectionSwitchLeavesFilesReachable) {
  wchar_t system[MAX_PATH];
  ASSERT_GT(::GetSystemDirectoryW(system, MAX_PATH), 0u);
  const std::wstring kernel = std::wstring(system) + L"\\kernel32.dll";
  // A 64-bit process has no file redirection to switch, so the calls must still report success and
  // the file must be found in either state.
  EXPECT_TRUE(DisableWow64Redirection(true));
  EXPECT_TRUE(WideFileExists(kernel));
  EXPECT_TRUE(DisableWow64Redirection(false));
  EXPECT_TRUE(DisableWow64Redirection(false)); // on again stays on
  EXPECT_TRUE(WideFileExists(kernel));
  {
    Wow64RedirectionOff off;
    EXPECT_TRUE(WideFileExists(kernel));
  }
}

} // namespace
} // namespace vanix
