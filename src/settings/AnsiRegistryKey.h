#pragma once

// The settings' view of a registry key: names and texts in the ANSI code page,
// as the settings store and settings.ini keep them, converted at this edge to
// and from the wide key. Wrong value types and refused writes are exceptions.
#include <windows.h>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "shell/RegistryKey.h"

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

class AnsiRegistryKey {
public:
  // As RegistryKey's, with the path in the ANSI code page.
  static AnsiRegistryKey Open(HKEY root, const std::string &path, REGSAM access);
  static AnsiRegistryKey OpenOrCreate(HKEY root, const std::string &path, REGSAM access);

  bool valid() const { return key_.valid(); }
  HKEY get() const { return key_.get(); }

  // A subkey name the system fails to give is left out.
  std::vector<std::string> SubkeyNames() const;
  std::vector<std::string> ValueNames() const;
  // The value's type, or nothing when the value does not exist.
  std::optional<DWORD> ValueType(const std::string &name) const;

  // The text of a REG_SZ or REG_EXPAND_SZ value (not expanded) up to its
  // first terminator; the empty string when the value is missing. Throws
  // EInvalidRegistryDataType for a value of any other type.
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
  explicit AnsiRegistryKey(RegistryKey key) : key_(std::move(key)) {}

  RegistryKey key_;
};

// Deletes root\path with all its subkeys and values; true when the key was
// deleted. Works on systems without RegDeleteTree. An empty path is refused.
bool DeleteRegistryTree(HKEY root, const std::string &path);

} // namespace vanix
