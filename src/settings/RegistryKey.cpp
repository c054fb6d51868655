/*
 * Reads, writes, lists and deletes registry data through a handle that each RegistryKey object
 * owns. Opening does not throw: a refused key yields an object without a handle, and the methods
 * test valid() before they call the system. On such an object the reads give empty lists, empty
 * text or 0, while the two writes throw, so a lost write is noticed and absent data is not an
 * error. DeleteRegistryTree uses the same class to walk a key's children before it deletes the key
 * itself.
 */
#include "settings/RegistryKey.h"

#include <algorithm>

#include "shell/U_UnicodeUtils.h"

namespace vanix {

RegistryKey RegistryKey::Open(HKEY root, const std::string &path, REGSAM access) {
  RegistryKey result;
  HKEY key = nullptr;
  if (::RegOpenKeyExA(root, path.c_str(), 0, access, &key) == ERROR_SUCCESS)
    result.key_.reset(key);
  return result;
}

RegistryKey RegistryKey::OpenOrCreate(HKEY root, const std::string &path, REGSAM access) {
  RegistryKey result;
  HKEY key = nullptr;
  if (::RegCreateKeyExA(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &key,
                        nullptr) == ERROR_SUCCESS)
    result.key_.reset(key);
  return result;
}

std::vector<std::string> RegistryKey::SubkeyNames() const {
  std::vector<std::string> names;
  DWORD count = 0, longest = 0;
  if (!valid() || ::RegQueryInfoKeyA(get(), nullptr, nullptr, nullptr, &count, &longest, nullptr, nullptr,
                                     nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
    return names;
  // Key names are at most 255 characters; the reported length may count
  // wide characters, so leave room for the multi-byte form.
  std::string buffer(std::max<DWORD>(longest, 255) * 2 + 2, '\0');
  for (DWORD index = 0; index < count; ++index) {
    // The call replaces length with the length of the name, so the full buffer size must be set
    // again on each pass.
    DWORD length = static_cast<DWORD>(buffer.size());
    if (::RegEnumKeyExA(get(), index, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr) ==
        ERROR_SUCCESS)
      names.emplace_back(buffer.data(), length);
  }
  return names;
}

std::vector<std::string> RegistryKey::ValueNames() const {
  std::vector<std::string> names;
  DWORD count = 0, longest = 0;
  if (!valid() || ::RegQueryInfoKeyA(get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count,
                                     &longest, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
    return names;
  // Value names may reach 16383 characters; two bytes for each plus room for the null gives at
  // least 32768 bytes.
  std::string buffer(std::max<DWORD>(longest, 16383) * 2 + 2, '\0');
  for (DWORD index = 0; index < count; ++index) {
    DWORD length = static_cast<DWORD>(buffer.size());
    if (::RegEnumValueA(get(), index, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr) ==
        ERROR_SUCCESS)
      names.emplace_back(buffer.data(), length);
  }
  return names;
}

std::optional<DWORD> RegistryKey::ValueType(const std::string &name) const {
  DWORD type = REG_NONE;
  if (!valid() || ::RegQueryValueExA(get(), name.c_str(), nullptr, &type, nullptr, nullptr) != ERROR_SUCCESS)
    return std::nullopt;
  return type;
}

std::string RegistryKey::ReadString(const std::string &name) const {
  DWORD type = REG_NONE;
  DWORD size = 0;
  if (!valid() || ::RegQueryValueExA(get(), name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
    return {};
  if (type != REG_SZ && type != REG_EXPAND_SZ)
    throw EInvalidRegistryDataType("Invalid data type for '" + name + "'");
  std::string text;
  LONG status = ERROR_MORE_DATA;
  // The value may grow between the two calls; ask again until it fits.
  while (status == ERROR_MORE_DATA) {
    // The added byte keeps the buffer from being empty for a zero-length value. On ERROR_MORE_DATA
    // the call leaves the needed size in size, which the next pass allocates.
    text.assign(size + 1, '\0');
    size = static_cast<DWORD>(text.size());
    status =
        ::RegQueryValueExA(get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE *>(text.data()), &size);
  }
  if (status != ERROR_SUCCESS)
    return {};
  // The value may have been replaced by one of another type since the first query.
  if (type != REG_SZ && type != REG_EXPAND_SZ)
    throw EInvalidRegistryDataType("Invalid data type for '" + name + "'");
  // Here size is the number of bytes copied: "abc" stored with its null gives 4, and the cut at
  // the null leaves 3.
  text.resize(std::min<std::size_t>(size, text.size()));
  const std::size_t end = text.find('\0');
  if (end != std::string::npos)
    text.resize(end);
  return text;
}

bool RegistryKey::StringFitsAnsi(const std::string &name) const {
  const std::wstring wideName = AnsiToWide(name);
  DWORD type = REG_NONE;
  DWORD size = 0;
  if (!valid() ||
      ::RegQueryValueExW(get(), wideName.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
    return false;
  // The size counts bytes: "abc" with its null is 8, which gives 4 + 1 characters. There is no
  // retry, so a value that outgrows the buffer between the two calls returns false.
  std::wstring text(size / sizeof(wchar_t) + 1, L'\0');
  size = static_cast<DWORD>(text.size() * sizeof(wchar_t));
  if (::RegQueryValueExW(get(), wideName.c_str(), nullptr, &type, reinterpret_cast<BYTE *>(text.data()),
                         &size) != ERROR_SUCCESS)
    return false;
  text.resize(std::min<std::size_t>(size / sizeof(wchar_t), text.size()));
  const std::size_t end = text.find(L'\0');
  if (end != std::wstring::npos)
    text.resize(end);
  return AnsiToWide(WideToAnsi(text)) == text;
}

std::uint32_t RegistryKey::ReadDword(const std::string &name) const {
  DWORD value = 0;
  DWORD size = sizeof value;
  DWORD type = REG_NONE;
  if (!valid() || ::RegQueryValueExA(get(), name.c_str(), nullptr, &type, reinterpret_cast<BYTE *>(&value),
                                     &size) != ERROR_SUCCESS)
    return 0;
  return value;
}

void RegistryKey::WriteString(const std::string &name, const std::string &text) const {
  // The size includes the terminating null that REG_SZ data should carry; an invalid key ends in
  // the same exception as a refused write.
  const LONG status =
      valid() ? ::RegSetValueExA(get(), name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE *>(text.c_str()),
                                 static_cast<DWORD>(text.size() + 1))
              : ERROR_INVALID_HANDLE;
  if (status != ERROR_SUCCESS)
    throw ERegistryError("Failed to set data for '" + name + "'");
}

void RegistryKey::WriteDword(const std::string &name, std::uint32_t value) const {
  const DWORD data = value;
  const LONG status = valid() ? ::RegSetValueExA(get(), name.c_str(), 0, REG_DWORD,
                                                 reinterpret_cast<const BYTE *>(&data), sizeof data)
                              : ERROR_INVALID_HANDLE;
  if (status != ERROR_SUCCESS)
    throw ERegistryError("Failed to set data for '" + name + "'");
}

bool RegistryKey::DeleteValue(const std::string &name) const {
  return valid() && ::RegDeleteValueA(get(), name.c_str()) == ERROR_SUCCESS;
}

bool DeleteRegistryTree(HKEY root, const std::string &path) {
  // An empty path would open the root itself, and the loop would then delete the root's children.
  if (path.empty())
    return false;
  {
    // The block closes this handle before RegDeleteKeyA runs, since a deleted key lingers until
    // its last handle is closed.
    const RegistryKey key = RegistryKey::Open(root, path, KEY_READ);
    if (!key.valid())
      return false;
    // RegDeleteKeyA refuses a key that has subkeys, so the children go first, from a list taken
    // before deletions can shift the indexes. A child that stays makes the final delete fail,
    // which is how its failure reaches the caller.
    for (const std::string &child : key.SubkeyNames())
      DeleteRegistryTree(root, path + "\\" + child);
  }
  return ::RegDeleteKeyA(root, path.c_str()) == ERROR_SUCCESS;
}

} // namespace vanix
