/*
 * Wraps the registry's W calls so that a refusal shows as an invalid key, nullopt, a shorter list
 * or false, not as an exception. Open and OpenOrCreate hand the key to an owner that closes it,
 * and the access mask given there decides which later calls can succeed. The other methods test
 * valid() first, so they may be called on a key that failed to open. ReadValue delivers raw bytes,
 * which RegistryValue turns into text or a number on request.
 */
#include "shell/RegistryKey.h"

#include <cstring>

namespace vanix {

namespace {

// A stray odd byte at the end is dropped: 7 bytes give 3 units. Copying avoids reading the byte
// buffer through a wchar_t pointer.
std::wstring WideUnits(const std::vector<std::uint8_t> &data) {
  std::wstring text(data.size() / sizeof(wchar_t), L'\0');
  std::memcpy(text.data(), data.data(), text.size() * sizeof(wchar_t));
  return text;
}

// A few attempts for a value that keeps growing under our feet.
constexpr int kReadAttempts = 3;

} // namespace

// Stored units "ab", NUL, "cd", NUL give "ab" here, while TextWithoutTrailingNuls keeps the inner
// NUL and "cd". Neither checks the type, so callers ask IsText first where it matters.
std::wstring RegistryValue::TextUpToFirstNul() const {
  std::wstring text = WideUnits(data);
  const std::size_t end = text.find(L'\0');
  if (end != std::wstring::npos)
    text.resize(end);
  return text;
}

std::wstring RegistryValue::TextWithoutTrailingNuls() const {
  std::wstring text = WideUnits(data);
  while (!text.empty() && text.back() == L'\0')
    text.pop_back();
  return text;
}

// Data longer than four bytes is accepted and only its first four are used.
std::optional<std::uint32_t> RegistryValue::Dword() const {
  if (type != REG_DWORD || data.size() < sizeof(std::uint32_t))
    return std::nullopt;
  std::uint32_t value = 0;
  std::memcpy(&value, data.data(), sizeof value);
  return value;
}

RegistryKey RegistryKey::Open(HKEY root, const std::wstring &path, REGSAM access) {
  RegistryKey result;
  HKEY key = nullptr;
  if (::RegOpenKeyExW(root, path.c_str(), 0, access, &key) == ERROR_SUCCESS)
    result.key_.reset(key);
  return result;
}

RegistryKey RegistryKey::OpenOrCreate(HKEY root, const std::wstring &path, REGSAM access) {
  RegistryKey result;
  HKEY key = nullptr;
  // No disposition is requested, so the caller cannot tell a new key from an existing one. Keys
  // created here are non-volatile and outlast a restart.
  if (::RegCreateKeyExW(root, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &key,
                        nullptr) == ERROR_SUCCESS)
    result.key_.reset(key);
  return result;
}

std::vector<std::wstring> RegistryKey::SubkeyNames(UnreadableSubkey unreadable) const {
  std::vector<std::wstring> names;
  if (!valid())
    return names;
  // Stays 0 in Stop mode, where the loop ends by status alone.
  DWORD count = 0;
  // Skipping walks the count the key reports, so a key deleted meanwhile
  // (every index failing) still ends the listing.
  if (unreadable == UnreadableSubkey::Skip &&
      ::RegQueryInfoKeyW(get(), nullptr, nullptr, nullptr, &count, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr, nullptr) != ERROR_SUCCESS)
    return names;
  wchar_t name[256]; // the longest key name the registry allows, plus one
  for (DWORD index = 0; unreadable == UnreadableSubkey::Stop || index < count; ++index) {
    // Set anew each round, because the call takes the buffer's room in it and returns the name's
    // length without the terminator.
    DWORD length = static_cast<DWORD>(std::size(name));
    const LSTATUS status = ::RegEnumKeyExW(get(), index, name, &length, nullptr, nullptr, nullptr, nullptr);
    // With three subkeys of which index 1 fails, Skip returns the first and third names and Stop
    // only the first.
    if (status == ERROR_SUCCESS)
      names.emplace_back(name, length);
    else if (status == ERROR_NO_MORE_ITEMS || unreadable == UnreadableSubkey::Stop)
      break;
  }
  return names;
}

std::vector<std::wstring> RegistryKey::ValueNames() const {
  std::vector<std::wstring> names;
  DWORD count = 0;
  DWORD longest = 0;
  if (!valid() || ::RegQueryInfoKeyW(get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count,
                                     &longest, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
    return names;
  // The reported length leaves out the terminator, hence the extra unit. The floor of 16383, the
  // registry's limit for a value name, leaves room for a longer name added after the query.
  std::wstring buffer(std::max<DWORD>(longest, 16383) + 1, L'\0');
  for (DWORD index = 0; index < count; ++index) {
    DWORD length = static_cast<DWORD>(buffer.size());
    if (::RegEnumValueW(get(), index, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr) ==
        ERROR_SUCCESS)
      names.emplace_back(buffer.data(), length);
  }
  return names;
}

std::optional<DWORD> RegistryKey::ValueType(const std::wstring &name) const {
  DWORD type = REG_NONE;
  // With no data buffer the call reports the type without copying the value.
  if (!valid() || ::RegQueryValueExW(get(), name.c_str(), nullptr, &type, nullptr, nullptr) != ERROR_SUCCESS)
    return std::nullopt;
  return type;
}

std::optional<RegistryValue> RegistryKey::ReadValue(const std::wstring &name) const {
  RegistryValue value;
  DWORD size = 0;
  if (!valid() ||
      ::RegQueryValueExW(get(), name.c_str(), nullptr, &value.type, nullptr, &size) != ERROR_SUCCESS)
    return std::nullopt;
  // If a 10-byte value has grown to 20, the 12-byte buffer is refused, the call reports 20 and the
  // next round offers 22. The type is read again with the bytes, so the two belong together.
  for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
    // Room for a terminator the data may lack.
    value.data.assign(size + sizeof(wchar_t), 0);
    DWORD got = static_cast<DWORD>(value.data.size());
    const LSTATUS status =
        ::RegQueryValueExW(get(), name.c_str(), nullptr, &value.type, value.data.data(), &got);
    if (status == ERROR_SUCCESS) {
      // Cuts off the spare room, so the result has a terminator only if the stored data had one.
      value.data.resize(got);
      return value;
    }
    if (status != ERROR_MORE_DATA)
      return std::nullopt;
    size = got;
  }
  // A value that outgrew each attempt is reported just like a missing one.
  return std::nullopt;
}

bool RegistryKey::WriteString(const std::wstring &name, const std::wstring &text) const {
  // The terminator is part of the stored size: "1" takes 4 bytes.
  const auto bytes = static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t));
  return valid() && ::RegSetValueExW(get(), name.c_str(), 0, REG_SZ,
                                     reinterpret_cast<const BYTE *>(text.c_str()), bytes) == ERROR_SUCCESS;
}

bool RegistryKey::WriteDword(const std::wstring &name, std::uint32_t value) const {
  const DWORD data = value;
  return valid() && ::RegSetValueExW(get(), name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE *>(&data),
                                     sizeof data) == ERROR_SUCCESS;
}

// Also false when there was no such value to delete.
bool RegistryKey::DeleteValue(const std::wstring &name) const {
  return valid() && ::RegDeleteValueW(get(), name.c_str()) == ERROR_SUCCESS;
}

} // namespace vanix
