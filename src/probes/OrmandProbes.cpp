/*
 * Collects raw facts from Windows calls and the registry and leaves the decisions to the functions
 * of ProbeRules.h. One version query feeds the Vista test, the version text and the administrator
 * test, while the WOW64 answer selects the registry view in which installed programs are listed.
 * The registry is reached through SystemUninstallRegistry, which lets the listing rules work
 * without knowing about keys or views. A fact that can't be read usually becomes an empty or
 * negative answer, but IsWindows64 throws, and so does the program listing that starts with it.
 */
#include "probes/OrmandProbes.h"

#include "util/OrmandText.h"
#include "shell/Handles.h"
#include "shell/RegistryKey.h"
#include "shell/U_UnicodeUtils.h"

#include <windows.h>

#include <memory>
#include <system_error>

namespace vanix {
namespace {

std::optional<OsVersionFacts> QueryOsVersion() {
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof(info); // 148 bytes: the form every Windows knows
  if (!::GetVersionExA(&info))
    return std::nullopt;
  return OsVersionFacts{static_cast<int>(info.dwPlatformId), static_cast<int>(info.dwMajorVersion),
                        static_cast<int>(info.dwMinorVersion), info.szCSDVersion};
}

RegistryKey OpenKey(HKEY root, const std::string &path, REGSAM access) {
  // The paths carry a trailing backslash; the key name does not.
  std::wstring name = AnsiToWide(path);
  // An empty path, or one of backslashes alone, ends up as an empty name, hence the loop's test
  // before back().
  while (!name.empty() && name.back() == L'\\')
    name.pop_back();
  return RegistryKey::Open(root, name, access);
}

// A string value (REG_SZ only when plainOnly, else REG_EXPAND_SZ too), as ANSI.
std::optional<std::string> ReadStringValue(const RegistryKey &key, const wchar_t *name, bool plainOnly) {
  const std::optional<RegistryValue> value = key.ReadValue(name);
  // A value of another type counts as missing: a DisplayName stored as a REG_DWORD gives nothing,
  // and the listing then falls back to the key's name.
  if (!value || (value->type != REG_SZ && (plainOnly || value->type != REG_EXPAND_SZ)))
    return std::nullopt;
  // Stored strings may or may not carry their terminator.
  return WideToAnsi(value->TextWithoutTrailingNuls());
}

class SystemUninstallRegistry final : public UninstallRegistry {
public:
  // The view flag is added to the access rights of every open, so all three methods look at the
  // same side of the registry. Zero leaves the process its default view.
  explicit SystemUninstallRegistry(REGSAM view) : view_(view) {}

  bool KeyExists(Hive hive, const std::string &path) override {
    return OpenKey(Root(hive), path, STANDARD_RIGHTS_READ | KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS | view_)
        .valid();
  }

  std::optional<std::vector<std::string>> SubkeyNames(Hive hive, const std::string &path) override {
    const RegistryKey key = OpenKey(Root(hive), path, KEY_READ | view_);
    if (!key.valid())
      return std::nullopt;
    // A name the system fails to give ends the listing.
    std::vector<std::string> names;
    for (const std::wstring &name : key.SubkeyNames(UnreadableSubkey::Stop))
      names.push_back(WideToAnsi(name));
    return names;
  }

  std::optional<Entry> OpenEntry(Hive hive, const std::string &path) override {
    const RegistryKey key = OpenKey(Root(hive), path, KEY_READ | view_);
    if (!key.valid())
      return std::nullopt;
    // An entry without a name still differs from no entry: the first means that the key opened but
    // has no usable DisplayName, the second that it did not open.
    return Entry{ReadStringValue(key, L"DisplayName", true)};
  }

private:
  static HKEY Root(Hive hive) { return hive == Hive::CurrentUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE; }

  REGSAM view_;
};

using IsWow64ProcessFn = BOOL(WINAPI *)(HANDLE, PBOOL);

template <class Fn> Fn Lookup(HMODULE module, const char *name) {
  // A missing export stays a null pointer, which the caller has to test. The step through void *
  // avoids compiler warnings about casts between unrelated function types.
  return reinterpret_cast<Fn>(reinterpret_cast<void *>(::GetProcAddress(module, name)));
}

// Call it directly after the failing function, since another system call in between could replace
// the error code.
[[noreturn]] void ThrowLastError(const char *what) {
  throw std::system_error(static_cast<int>(::GetLastError()), std::system_category(), what);
}

struct SidFree {
  void operator()(void *sid) const { ::FreeSid(sid); }
};

bool TokenHasAdministrators(HANDLE token) {
  // The first call is expected to fail and serves only to learn the size; a size still at zero
  // means that the token could not be queried at all.
  DWORD size = 0;
  ::GetTokenInformation(token, TokenGroups, nullptr, 0, &size);
  if (size == 0)
    return false;
  std::vector<unsigned char> buffer(size);
  if (!::GetTokenInformation(token, TokenGroups, buffer.data(), size, &size))
    return false;
  SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY;
  PSID raw = nullptr;
  if (!::AllocateAndInitializeSid(&ntAuthority, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0,
                                  0, 0, 0, 0, &raw))
    return false;
  const std::unique_ptr<void, SidFree> administrators(raw);
  // The group SIDs are pointers into the buffer, so it must outlive the loop.
  const auto *groups = reinterpret_cast<const TOKEN_GROUPS *>(buffer.data());
  for (DWORD i = 0; i < groups->GroupCount; ++i) {
    const SID_AND_ATTRIBUTES &group = groups->Groups[i];
    // Under UAC an administrator's unelevated token still lists the Administrators group, but
    // marked for deny only. Such a process gets false here until it is elevated.
    if (::EqualSid(group.Sid, administrators.get()) && (group.Attributes & SE_GROUP_USE_FOR_DENY_ONLY) == 0)
      return true;
  }
  return false;
}

} // namespace

bool IsWindows64() {
  const ModuleHandle kernel(::LoadLibraryW(L"kernel32.dll"));
  if (!kernel)
    ThrowLastError("LoadLibrary kernel32");
  const auto isWow64Process = Lookup<IsWow64ProcessFn>(kernel.get(), "IsWow64Process");
  // A system without this export predates WOW64, so it is a 32-bit one.
  if (isWow64Process == nullptr)
    return false;
  BOOL wow64 = FALSE;
  if (!isWow64Process(::GetCurrentProcess(), &wow64))
    ThrowLastError("IsWow64Process");
  // A 32-bit process gives false and true on 64-bit Windows, hence true, and false twice on 32-bit
  // Windows, hence false.
  return IsWindows64For(sizeof(void *) == 8, wow64 != FALSE);
}

// The version query answers on every Windows; the workstation query fails
// whenever the Workstation service is stopped, which must not turn TLS off.
bool IsWindowsBeforeVista() { return IsBeforeVistaFor(QueryOsVersion()); }

std::string GetWindowsVersionText() {
  // The build number and the workstation information are read inside the lambda, so neither is
  // touched unless the platform turns out to be NT.
  return WindowsVersionTextFor(
      QueryOsVersion(), [] { return GetWindowsNtVersionText(TextToIntDef(GetWindowsBuildNumber(), 0)); });
}

std::string GetWindowsBuildNumber() {
  const RegistryKey key =
      OpenKey(HKEY_LOCAL_MACHINE, "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion", KEY_READ);
  if (!key.valid())
    return {};
  return ReadStringValue(key, L"CurrentBuildNumber", false).value_or(std::string());
}

bool IsAdministrator() {
  const auto version = QueryOsVersion();
  if (version && version->platform == kPlatformWindows9x)
    return true; // no access tokens on that family
  HANDLE raw = nullptr;
  // A thread that impersonates someone is judged by that identity. ERROR_NO_TOKEN is the ordinary
  // case of a thread that does not, and only then is the process's token used; any other failure
  // answers no. TRUE makes the access check use the process's own identity, as the impersonated
  // one may not be allowed to open the token.
  if (!::OpenThreadToken(::GetCurrentThread(), TOKEN_QUERY, TRUE, &raw)) {
    if (::GetLastError() != ERROR_NO_TOKEN || !::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &raw))
      return false;
  }
  const KernelHandle token(raw);
  return TokenHasAdministrators(token.get());
}

void ListInstalledPrograms(std::vector<std::string> &names, std::vector<std::string> &errors) {
  // Asked before the lists are cleared, so they keep their contents if this throws. The answer is
  // used twice: for the view, and to decide whether a missing Wow6432Node key is an error.
  const bool windows64 = IsWindows64();
  // On 64-bit Windows the native view shows the 64-bit programs' entries too.
  SystemUninstallRegistry registry(windows64 ? KEY_WOW64_64KEY : 0);
  ListInstalledProgramsFrom(registry, windows64, names, errors);
}

// Makes a complete listing on each call and drops its errors, so an entry that can't be read
// counts as not installed.
bool IsProgramInstalled(std::string_view displayNamePrefix) {
  std::vector<std::string> names;
  std::vector<std::string> errors;
  ListInstalledPrograms(names, errors);
  return AnyLineStartsWith(names, displayNamePrefix);
}

} // namespace vanix
