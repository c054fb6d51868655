/*
 * Wraps the wide registry key so that callers deal in ANSI text: names and strings are converted
 * on the way in and out, and the work itself is left to RegistryKey. Reads treat a missing value
 * as empty or zero, while a refused write becomes an exception that names the value.
 * DeleteRegistryTree builds on the same class to empty a key from the bottom up.
 */
#include "settings/AnsiRegistryKey.h"

#include <cstring>

#include "shell/U_UnicodeUtils.h"

namespace vanix {

namespace {

std::vector<std::string> ToAnsi(const std::vector<std::wstring> &names) {
  std::vector<std::string> result;
  result.reserve(names.size());
  for (const std::wstring &name : names)
    result.push_back(WideToAnsi(name));
  return result;
}

} // namespace

AnsiRegistryKey AnsiRegistryKey::Open(HKEY root, const std::string &path, REGSAM access) {
  return AnsiRegistryKey(RegistryKey::Open(root, AnsiToWide(path), access));
}

AnsiRegistryKey AnsiRegistryKey::OpenOrCreate(HKEY root, const std::string &path, REGSAM access) {
  return AnsiRegistryKey(RegistryKey::OpenOrCreate(root, AnsiToWide(path), access));
}

std::vector<std::string> AnsiRegistryKey::SubkeyNames() const {
  return ToAnsi(key_.SubkeyNames(UnreadableSubkey::Skip));
}

std::vector<std::string> AnsiRegistryKey::ValueNames() const { return ToAnsi(key_.ValueNames()); }

std::optional<DWORD> AnsiRegistryKey::ValueType(const std::string &name) const {
  return key_.ValueType(AnsiToWide(name));
}

std::string AnsiRegistryKey::ReadString(const std::string &name) const {
  const std::optional<RegistryValue> value = key_.ReadValue(AnsiToWide(name));
  if (!value)
    return {};
  // A missing value has already returned an empty text, so the exception always means that a value
  // exists with the wrong type.
  if (!value->IsText())
    throw EInvalidRegistryDataType("Invalid data type for '" + name + "'");
  return WideToAnsi(value->TextUpToFirstNul());
}

bool AnsiRegistryKey::StringFitsAnsi(const std::string &name) const {
  const std::optional<RegistryValue> value = key_.ReadValue(AnsiToWide(name));
  if (!value)
    return false;
  const std::wstring text = value->TextUpToFirstNul();
  // A character that the code page lacks comes back as a substitute such as "?", so the two texts
  // differ. A missing value gives false, an empty text true.
  return AnsiToWide(WideToAnsi(text)) == text;
}

std::uint32_t AnsiRegistryKey::ReadDword(const std::string &name) const {
  // The bytes of any value that fits four, as a DWORD-sized read gives them.
  const std::optional<RegistryValue> value = key_.ReadValue(AnsiToWide(name));
  std::uint32_t result = 0;
  // One to four bytes fill the result from its low end, so a single byte 05 reads as 5. A missing,
  // empty or longer value leaves the zero.
  if (value && !value->data.empty() && value->data.size() <= sizeof result)
    std::memcpy(&result, value->data.data(), value->data.size());
  return result;
}

void AnsiRegistryKey::WriteString(const std::string &name, const std::string &text) const {
  if (!key_.WriteString(AnsiToWide(name), AnsiToWide(text)))
    throw ERegistryError("Failed to set data for '" + name + "'");
}

void AnsiRegistryKey::WriteDword(const std::string &name, std::uint32_t value) const {
  if (!key_.WriteDword(AnsiToWide(name), value))
    throw ERegistryError("Failed to set data for '" + name + "'");
}

bool AnsiRegistryKey::DeleteValue(const std::string &name) const {
  return key_.DeleteValue(AnsiToWide(name));
}

bool DeleteRegistryTree(HKEY root, const std::string &path) {
  // An empty path would name the root itself, and the recursion would then empty the whole hive.
  if (path.empty())
    return false;
  {
    // The inner block ends this key's life before the deletion below, since Windows keeps a
    // deleted key until its last handle is closed.
    const AnsiRegistryKey key = AnsiRegistryKey::Open(root, path, KEY_READ);
    if (!key.valid())
      return false;
    // The names are gathered in full before the first deletion, so removing children can't upset
    // the enumeration. Their results are ignored: RegDeleteKeyW refuses a key that still has
    // subkeys, so a child that remains makes the parent return false as well.
    for (const std::string &child : key.SubkeyNames())
      DeleteRegistryTree(root, path + "\\" + child);
  }
  return ::RegDeleteKeyW(root, AnsiToWide(path).c_str()) == ERROR_SUCCESS;
}

} // namespace vanix
