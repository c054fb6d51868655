/*
 * Answers the host's questions about files, versions and the registry from public tables that a
 * test fills beforehand. File queries go through FileExists, which logs the path and looks it up
 * letter for letter, so a test can also check which files were asked for. Opened files and
 * registry keys are handed out as copies and do not see later changes to the tables. Nothing here
 * ignores letter case as Windows does, so tests must spell paths and value names just as the code
 * under test does.
 */
#pragma once

// A host for the native tests, where there is no Windows to ask: files come
// from a table of paths (fixture images on disk or texts), the registry from a
// table of keys. Under Wine the tests use the real host instead.
#include "identify/TallixHost.h"
#include "identify/VersionResource.h"

#include "FixtureFiles.h"

#include <map>
#include <set>

namespace vanix::test {

class MemoryFile : public FileBytes {
public:
  explicit MemoryFile(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
  // The span points into this object, so it must not be used after the file is destroyed.
  std::span<const std::uint8_t> Bytes() const override { return bytes_; }

private:
  std::vector<std::uint8_t> bytes_;
};

enum class ValueKind { String, ExpandString, Dword };

struct MemoryValue {
  ValueKind kind = ValueKind::String;
  std::string text;
  std::uint32_t number = 0;
};

class MemoryKey : public RegistryKeyReader {
public:
  MemoryKey(std::vector<std::string> subkeys, std::map<std::string, MemoryValue> values)
      : subkeys_(std::move(subkeys)), values_(std::move(values)) {}
  std::vector<std::string> SubkeyNames() override { return subkeys_; }
  bool ValueExists(const std::string &name) override { return values_.count(name) != 0; }
  // An ExpandString does not count as a string here, although ReadString returns its text.
  bool IsStringValue(const std::string &name) override {
    const auto it = values_.find(name);
    return it != values_.end() && it->second.kind == ValueKind::String;
  }
  std::string ReadString(const std::string &name) override {
    const auto it = values_.find(name);
    if (it == values_.end())
      return {};
    // A Dword is returned as decimal text, so 12 reads as "12". A missing value reads as empty,
    // the same as an empty text; ValueExists tells the two apart.
    return it->second.kind == ValueKind::Dword ? std::to_string(it->second.number) : it->second.text;
  }
  std::optional<std::uint32_t> ReadInteger(const std::string &name) override {
    const auto it = values_.find(name);
    // Digits held as text are not converted: only a Dword has an integer.
    if (it == values_.end() || it->second.kind != ValueKind::Dword)
      return std::nullopt;
    return it->second.number;
  }

private:
  std::vector<std::string> subkeys_;
  std::map<std::string, MemoryValue> values_;
};

class MemoryHost : public TallixHost {
public:
  bool windows64 = true;
  bool wow64 = false;
  std::string systemFolder = "C:\\Windows\\system32";
  std::map<std::string, std::vector<std::uint8_t>> files; // exact path -> bytes
  std::map<std::string, std::vector<std::string>> subfolders;
  // hive + "|" + key path -> (subkeys in order, values)
  std::map<std::string, std::pair<std::vector<std::string>, std::map<std::string, MemoryValue>>> keys;
  std::vector<std::string> opened; // every file path asked for

  void AddFixture(const std::string &path, const std::string &fixture) {
    // A fixture that cannot be read leaves an entry without bytes, so the path exists but has no
    // content.
    files[path] = FixtureBytes(fixture);
  }
  void AddText(const std::string &path, const std::string &text) {
    files[path].assign(text.begin(), text.end());
  }
  // An uninstall entry under SOFTWARE\[Wow6432Node\]Microsoft\Windows\CurrentVersion\Uninstall.
  void AddUninstallEntry(RegistryHive hive, bool wow6432, const std::string &id,
                         std::map<std::string, MemoryValue> values) {
    const std::string root = std::string(hive == RegistryHive::LocalMachine ? "HKLM|" : "HKCU|") +
                             "SOFTWARE\\" + (wow6432 ? "Wow6432Node\\" : "") +
                             "Microsoft\\Windows\\CurrentVersion\\Uninstall";
    // The parent's subkey list is separate from the key itself, so both must be filled for an
    // entry to be found by enumeration. Adding the same id again lists it twice, but replaces its
    // values.
    keys[root].first.push_back(id);
    keys[root + "\\" + id].second = std::move(values);
  }

  bool IsWindows64() override { return windows64; }
  bool RunsUnderWow64() override { return wow64; }
  std::string SystemFolder() override { return systemFolder; }
  bool FileExists(const std::string &path) override {
    opened.push_back(path);
    return files.count(path) != 0;
  }
  // The order matters: operator[] would insert an empty entry for an unknown path, and the file
  // would exist from then on. FileExists comes first and stops that.
  bool FileHasContent(const std::string &path) override { return FileExists(path) && !files[path].empty(); }
  std::unique_ptr<FileBytes> OpenFile(const std::string &path) override {
    if (!FileExists(path))
      return nullptr;
    return std::make_unique<MemoryFile>(files[path]);
  }
  std::string FileVersionText(const std::string &path) override {
    if (!FileExists(path))
      return "File not found";
    // A file without a version resource, or whose resource has no fixed part, gives an empty text,
    // unlike a missing file.
    const auto resource = FindVersionResource(files[path]);
    const auto parsed = resource ? ParseVersionResource(*resource) : std::nullopt;
    return parsed && parsed->Fixed ? FixedFileVersionText(*parsed->Fixed) : std::string();
  }
  std::vector<std::string> ListSubfolders(const std::string &folder) override {
    // The folder must match the table's key exactly, including any trailing backslash, and the
    // results come back just as the test stored them.
    const auto it = subfolders.find(folder);
    return it == subfolders.end() ? std::vector<std::string>() : it->second;
  }
  std::unique_ptr<RegistryKeyReader> OpenRegistryKey(RegistryHive hive, const std::string &path) override {
    const auto it = keys.find(std::string(hive == RegistryHive::LocalMachine ? "HKLM|" : "HKCU|") + path);
    if (it == keys.end())
      return nullptr;
    return std::make_unique<MemoryKey>(it->second.first, it->second.second);
  }
};

} // namespace vanix::test
