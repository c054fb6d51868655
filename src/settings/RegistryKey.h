#pragma once

// One open registry key for the length of one operation, with the few value
// operations the settings code needs. Texts are ANSI (the A functions).
#include <windows.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "shell/Handles.h"

namespace vanix {

// A registry operation that the caller is told about: a failed write of a
// program location or of an imported setting.
class ERegistryError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// A value exists but holds no text (for instance a REG_DWORD "LogMode").
class EInvalidRegistryDataType : public ERegistryError {
public:
  using ERegistryError::ERegistryError;
};

class RegistryKey {
public:
  // Opens root\path; the key is not valid() when that fails.
  static RegistryKey Open(HKEY root, const std::string &path, REGSAM access);
  // Opens root\path, creating the missing keys on the way.
  static RegistryKey OpenOrCreate(HKEY root, const std::string &path, REGSAM access);

  bool valid() const { return key_.valid(); }
  HKEY get() const { return key_.get(); }

  std::vector<std::string> SubkeyNames() const;
  std::vector<std::string> ValueNames() const;
  // The value's type, or nothing when the value does not exist.
  std::optional<DWORD> ValueType(const std::string &name) const;

  // The text of a REG_SZ or REG_EXPAND_SZ value (not expanded); the empty
  // string when the value is missing. Throws EInvalidRegistryDataType for a
  // value of any other type.
  std::string ReadString(const std::string &name) const;
  // True when the string value's text, as the registry holds it (UTF-16),
  // survives the trip through the ANSI code page unchanged.
  bool StringFitsAnsi(const std::string &name) const;
  // Raw DWORD; only meaningful when ValueType says REG_DWORD.
  std::uint32_t ReadDword(const std::string &name) const;

  // Throw ERegistryError when the system refuses the write.
  void WriteString(const std::string &name, const std::string &text) const;
  void WriteDword(const std::string &name, std::uint32_t value) const;

  bool DeleteValue(const std::string &name) const;

private:
  RegistryKeyHandle key_;
};

// Deletes root\path with all its subkeys and values; true when the key was
// deleted. Works on systems without RegDeleteTree. An empty path is refused.
bool DeleteRegistryTree(HKEY root, const std::string &path);

} // namespace vanix
