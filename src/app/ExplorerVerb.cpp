#include "app/ExplorerVerb.h"

#include <windows.h>

#include "shell/Handles.h"

namespace vanix {

namespace {

bool WriteDefaultValue(const wchar_t *subKey, const std::wstring &value) {
  HKEY raw = nullptr;
  if (::RegCreateKeyExW(HKEY_CLASSES_ROOT, subKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                        nullptr, &raw, nullptr) != ERROR_SUCCESS)
    return false;
  RegistryKeyHandle key(raw);
  const auto bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
  return ::RegSetValueExW(key.get(), nullptr, 0, REG_SZ, reinterpret_cast<const BYTE *>(value.c_str()),
                          bytes) == ERROR_SUCCESS;
}

} // namespace

std::wstring ExplorerVerbCommand(const std::wstring &executablePath) {
  return L"\"" + executablePath + L"\" \"%1\"";
}

void RegisterExplorerVerb(const std::wstring &executablePath) {
  UnregisterExplorerVerb();
  const std::wstring command = ExplorerVerbCommand(executablePath);
  if (WriteDefaultValue(kExplorerVerbKey, kExplorerVerbText))
    WriteDefaultValue(kExplorerVerbCommandKey, command);
  if (WriteDefaultValue(kFolderVerbKey, kExplorerVerbText))
    WriteDefaultValue(kFolderVerbCommandKey, command);
}

void UnregisterExplorerVerb() {
  // Each call removes the named key itself with everything below it.
  ::RegDeleteTreeW(HKEY_CLASSES_ROOT, kLegacyExplorerVerbKey);
  ::RegDeleteTreeW(HKEY_CLASSES_ROOT, kExplorerVerbKey);
  ::RegDeleteTreeW(HKEY_CLASSES_ROOT, kFolderVerbKey);
}

} // namespace vanix
