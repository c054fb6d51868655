#pragma once

// The organisation's policy keys of the test prefix (the machine's and the
// user's, 64-bit view), written as an administrator's tools would write them.
// Every test that writes them, or starts a program that reads them, takes
// the ctest resource lock "vanix_policy".
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "settings/MachinePolicy.h"
#include "shell/RegistryKey.h"
#include "shell/U_UnicodeUtils.h"

namespace vanix::test {

inline HKEY PolicyRoot(PolicyScope scope) {
  return scope == PolicyScope::Machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

inline void SetPolicyRaw(PolicyScope scope, const std::string &name, DWORD type, const void *data, DWORD size,
                         REGSAM view = KEY_WOW64_64KEY) {
  const RegistryKey key =
      RegistryKey::OpenOrCreate(PolicyRoot(scope), AnsiToWide(kPolicyKeyPath), KEY_ALL_ACCESS | view);
  ASSERT_TRUE(key.valid());
  ASSERT_EQ(
      ::RegSetValueExW(key.get(), AnsiToWide(name).c_str(), 0, type, static_cast<const BYTE *>(data), size),
      ERROR_SUCCESS);
}

inline void SetPolicy(PolicyScope scope, const std::string &name, std::uint32_t value) {
  const DWORD data = value;
  SetPolicyRaw(scope, name, REG_DWORD, &data, sizeof data);
}

inline void SetPolicyText(PolicyScope scope, const std::string &name, const std::wstring &text) {
  SetPolicyRaw(scope, name, REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
}

// Both keys gone, in both views.
inline void ClearPolicies() {
  for (const HKEY root : {HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER})
    for (const REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY})
      ::RegDeleteKeyExW(root, AnsiToWide(kPolicyKeyPath).c_str(), view, 0);
}

} // namespace vanix::test
