/*
 * Gives registry-reading tests one interface over two stores, chosen at compile time. A test calls
 * Add to put entries in place, then hands Host() to the code under test, which reads them back
 * through the TallixHost interface. On Windows the entries outlive Add and go when the object is
 * destroyed, so it must stay in scope while they are read. Elsewhere they live in the object's own
 * host. SecondViewRead tells a test whether entries in the second registry view should be
 * expected.
 */
#pragma once

// Uninstall entries written for one test and removed at its end: real registry
// keys under Wine, a memory host natively (where there is no registry).
#include "identify/TallixHost.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#if defined(_WIN32)
#include "identify/SystemTallixHost.h"

#include <windows.h>
#else
#include "MemoryHost.h"
#endif

namespace vanix::test {

enum class Kind { String, ExpandString, Dword };

// Dword uses number and ignores text; the two string kinds use text.
struct Value {
  std::string name;
  std::string text;
  Kind kind = Kind::String;
  std::uint32_t number = 0;
};

inline std::string UninstallKey(bool wow6432) {
  return std::string("SOFTWARE\\") + (wow6432 ? "Wow6432Node\\" : "") +
         "Microsoft\\Windows\\CurrentVersion\\Uninstall";
}

#if defined(_WIN32)
class UninstallEntries {
public:
  UninstallEntries() = default;
  UninstallEntries(const UninstallEntries &) = delete;
  UninstallEntries &operator=(const UninstallEntries &) = delete;
  // Deletes each recorded key with everything below it, even when a test ends early by a failed
  // assertion. Copying is disabled because a copy would delete the same keys.
  ~UninstallEntries() {
    for (const auto &[root, path] : written_)
      ::RegDeleteTreeW(root, path.c_str());
  }

  TallixHost &Host() { return SystemTallixHost(); }
  bool SecondViewRead() const { return true; } // wine64: 64-bit Windows

  void Add(RegistryHive hive, bool wow6432, const std::string &id, const std::vector<Value> &values) {
    const HKEY root = hive == RegistryHive::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    const std::string path = UninstallKey(wow6432) + "\\" + id;
    const std::wstring widePath(path.begin(), path.end());
    HKEY key = nullptr;
    // The 64-bit view is requested explicitly so that the path is taken literally: Wow6432Node
    // appears only where UninstallKey put it, whatever the bitness of the test.
    if (::RegCreateKeyExW(root, widePath.c_str(), 0, nullptr, 0, KEY_WRITE | KEY_WOW64_64KEY, nullptr, &key,
                          nullptr) != ERROR_SUCCESS)
      throw std::runtime_error("cannot create " + path);
    // Recorded only once the key exists, and before its values are written, so cleanup covers a
    // partly filled entry.
    written_.emplace_back(root, widePath);
    for (const Value &value : values) {
      const std::wstring name(value.name.begin(), value.name.end());
      if (value.kind == Kind::Dword) {
        ::RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE *>(&value.number), 4);
      } else {
        // Windows-1252 bytes below 0x80 only in these tests: a plain widening.
        const std::wstring text(value.text.begin(), value.text.end());
        ::RegSetValueExW(key, name.c_str(), 0, value.kind == Kind::String ? REG_SZ : REG_EXPAND_SZ,
                         reinterpret_cast<const BYTE *>(text.c_str()),
                         static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
      }
    }
    ::RegCloseKey(key);
  }

private:
  std::vector<std::pair<HKEY, std::wstring>> written_;
};
#else
class UninstallEntries {
public:
  TallixHost &Host() { return host_; }
  MemoryHost &Memory() { return host_; }
  // Follows the memory host's setting, which a test can change through Memory().
  bool SecondViewRead() const { return host_.windows64; }

  void Add(RegistryHive hive, bool wow6432, const std::string &id, const std::vector<Value> &values) {
    // Keyed by name, so a repeated value name keeps the last one, as repeated writes to a registry
    // value do.
    std::map<std::string, MemoryValue> memory;
    for (const Value &value : values)
      memory[value.name] = MemoryValue{value.kind == Kind::String         ? ValueKind::String
                                       : value.kind == Kind::ExpandString ? ValueKind::ExpandString
                                                                          : ValueKind::Dword,
                                       value.text, value.number};
    host_.AddUninstallEntry(hive, wow6432, id, memory);
  }

private:
  MemoryHost host_;
};
#endif

} // namespace vanix::test
