#pragma once

// One open registry key, wide (the W functions) throughout. Callers that keep
// narrow text convert at their edge: the settings in the ANSI code page
// (settings/AnsiRegistryKey), the identification in Windows-1252.
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shell/Handles.h"

namespace vanix {

// A value's type and bytes as the registry holds them.
struct RegistryValue {
  DWORD type = REG_NONE;
  std::vector<std::uint8_t> data;

  // REG_SZ or REG_EXPAND_SZ.
  bool IsText() const { return type == REG_SZ || type == REG_EXPAND_SZ; }
  // The text up to its first terminator, if it has one.
  std::wstring TextUpToFirstNul() const;
  // The whole text without the terminators at its end (stored strings may
  // carry none, one or several).
  std::wstring TextWithoutTrailingNuls() const;
  // The value of a REG_DWORD of at least four bytes.
  std::optional<std::uint32_t> Dword() const;
};

// What a subkey listing does with a name the system fails to give.
enum class UnreadableSubkey {
  Skip, // leave it out and list the rest
  Stop, // end the listing there
};

class RegistryKey {
public:
  // Opens root\path; the key is not valid() when that fails.
  static RegistryKey Open(HKEY root, const std::wstring &path, REGSAM access);
  // Opens root\path, creating the missing keys on the way.
  static RegistryKey OpenOrCreate(HKEY root, const std::wstring &path, REGSAM access);

  bool valid() const { return key_.valid(); }
  HKEY get() const { return key_.get(); }

  // Subkey names in the order in which the registry lists them.
  std::vector<std::wstring> SubkeyNames(UnreadableSubkey unreadable) const;
  // Value names; a name the system fails to give is left out.
  std::vector<std::wstring> ValueNames() const;
  // The value's type, or nothing when the value does not exist.
  std::optional<DWORD> ValueType(const std::wstring &name) const;
  // The value's type and bytes, or nothing when it cannot be read. A value
  // that grows between the size query and the read is asked for again, a
  // few times.
  std::optional<RegistryValue> ReadValue(const std::wstring &name) const;

  // An empty name is the key's default value. False when the system refuses.
  bool WriteString(const std::wstring &name, const std::wstring &text) const;
  bool WriteDword(const std::wstring &name, std::uint32_t value) const;
  bool DeleteValue(const std::wstring &name) const;

private:
  RegistryKeyHandle key_;
};

} // namespace vanix
