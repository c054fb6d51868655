#include "app/ExplorerVerb.h"

#include <windows.h>

#include "erase/recyclebin/RecycleBin.h"
#include "shell/RegistryKey.h"

namespace vanix {

namespace {

bool WriteDefaultValue(const wchar_t *subKey, const std::wstring &value) {
  // An empty value name addresses the key's default value, where Explorer looks for a verb's text
  // and its command.
  const RegistryKey key = RegistryKey::OpenOrCreate(HKEY_CLASSES_ROOT, subKey, KEY_SET_VALUE);
  return key.WriteString(L"", value);
}

} // namespace

std::wstring ExplorerVerbCommand(const std::wstring &executablePath) {
  return L"\"" + executablePath + L"\" \"%1\"";
}

std::wstring RecycleBinVerbCommand(const std::wstring &executablePath) {
  return L"\"" + executablePath + L"\" \"" + kRecycleBinParsingName + L"\"";
}

void RegisterExplorerVerb(const std::wstring &executablePath) {
  UnregisterExplorerVerb();
  const std::wstring command = ExplorerVerbCommand(executablePath);
  // The command is written only once the text is in; each target is tried on its own, so a failure
  // at one does not stop the next.
  if (WriteDefaultValue(kExplorerVerbKey, kExplorerVerbText))
    WriteDefaultValue(kExplorerVerbCommandKey, command);
  if (WriteDefaultValue(kFolderVerbKey, kExplorerVerbText))
    WriteDefaultValue(kFolderVerbCommandKey, command);
  if (WriteDefaultValue(kRecycleBinVerbKey, kExplorerVerbText))
    WriteDefaultValue(kRecycleBinVerbCommandKey, RecycleBinVerbCommand(executablePath));
}

void UnregisterExplorerVerb() {
  // Each call removes the named key itself with everything below it.
  ::RegDeleteTreeW(HKEY_CLASSES_ROOT, kLegacyExplorerVerbKey);
  ::RegDeleteTreeW(HKEY_CLASSES_ROOT, kExplorerVerbKey);
  ::RegDeleteTreeW(HKEY_CLASSES_ROOT, kFolderVerbKey);
  ::RegDeleteTreeW(HKEY_CLASSES_ROOT, kRecycleBinVerbKey);
}

} // namespace vanix
