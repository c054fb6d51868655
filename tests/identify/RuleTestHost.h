/*
 * Gives each test a fresh temporary folder for real files and keeps registry keys, file versions
 * and program outputs in maps. Tests build full Windows-style paths from Root(), and each file
 * access turns them into native paths just before it touches the disk. Registry paths are lowered
 * and stripped of trailing backslashes both when stored and when looked up, so the two sides meet.
 * Registry readers refer to keys inside the host, which therefore has to outlive them.
 */
#pragma once

// A host for the product rules over real files in a folder of the test's own
// and an in-memory registry (natively there is no registry to write to).
// Paths are Windows paths; natively their backslashes become slashes.
#include "identify/TallixHost.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace vanix::test {

class RuleTestHost : public TallixHost {
public:
  RuleTestHost() {
    // The process id separates test programs running at the same time, and the counter separates
    // hosts within one process.
    static int counter = 0;
    auto base = std::filesystem::temp_directory_path() /
                ("vanix-rules-" + std::to_string(Pid()) + "-" + std::to_string(++counter));
    // Process ids are reused, so a folder of the same name may remain from a run that did not
    // clean up; its files must not leak into this test.
    std::filesystem::remove_all(base);
    std::filesystem::create_directories(base);
    root_ = base;
  }
  ~RuleTestHost() override {
    std::error_code ec;
    // With the error code a failed removal, for example of a file still open, does not throw out
    // of the destructor.
    std::filesystem::remove_all(root_, ec);
  }
  // A copy would share the folder, and the first of the two to be destroyed would delete it under
  // the other.
  RuleTestHost(const RuleTestHost &) = delete;
  RuleTestHost &operator=(const RuleTestHost &) = delete;

  // The test's folder as a Windows-style path with a trailing backslash.
  std::string Root() const { return ToWindows(root_.string()) + "\\"; }

  void WriteFile(const std::string &path, const std::string &bytes) {
    // The path is not joined to the test's folder, so it has to start with Root() to land there.
    const auto p = Native(path);
    std::filesystem::create_directories(p.parent_path());
    // Binary mode keeps line ends as given. The temporary stream closes at the end of the
    // statement, so the file is complete when the method returns.
    std::ofstream(p, std::ios::binary) << bytes;
  }
  void MakeFolder(const std::string &path) { std::filesystem::create_directories(Native(path)); }

  // What GetFileVersionText answers for a file (set by the test).
  std::map<std::string, std::string> fileVersions;
  // Canned output of a program, by path.
  std::map<std::string, std::string> outputs;
  std::vector<std::string> runs; // programs started, in order
  bool windows64 = false;

  // ---- registry ----
  struct Key {
    // Kept by hand: KeyAt creates a key without listing it under its parent, so a key made that
    // way can be opened but is not enumerated.
    std::vector<std::string> subkeys;
    std::map<std::string, std::string> strings;
    std::map<std::string, std::uint32_t> dwords;
  };
  void AddUninstallEntry(RegistryHive hive, const std::string &id,
                         const std::vector<std::pair<std::string, std::string>> &values) {
    const std::string root = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall";
    KeyAt(hive, root).subkeys.push_back(id);
    // The reference stays valid while other keys are added, because std::map does not move its
    // elements. Adding an id again merges the new values into the old ones.
    Key &entry = KeyAt(hive, root + "\\" + id);
    for (const auto &[name, value] : values)
      entry.strings[name] = value;
  }
  // Creates the key if it is missing, so it serves the tests' setup; OpenRegistryKey searches
  // without creating.
  Key &KeyAt(RegistryHive hive, std::string path) {
    while (!path.empty() && path.back() == '\\')
      path.pop_back();
    return keys_[Lower((hive == RegistryHive::LocalMachine ? "HKLM\\" : "HKCU\\") + path)];
  }

  // ---- TallixHost ----
  bool IsWindows64() override { return windows64; }
  bool RunsUnderWow64() override { return false; }
  std::string SystemFolder() override { return Root() + "Windows\\system32"; }
  bool FileExists(const std::string &path) override { return std::filesystem::is_regular_file(Native(path)); }
  bool FileHasContent(const std::string &path) override {
    std::error_code ec;
    const auto p = Native(path);
    return std::filesystem::is_regular_file(p, ec) && std::filesystem::file_size(p, ec) > 0;
  }
  std::unique_ptr<FileBytes> OpenFile(const std::string &path) override {
    std::ifstream in(Native(path), std::ios::binary);
    if (!in)
      return nullptr;
    auto file = std::make_unique<MemoryBytes>();
    file->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return file;
  }
  std::string FileVersionText(const std::string &path) override {
    if (!FileExists(path))
      return "File not found";
    // The lookup uses the lowered path, so a test must store its keys in lower case:
    // C:\Tools\A.exe is found under c:\tools\a.exe. The file itself must exist as well.
    const auto hit = fileVersions.find(Lower(path));
    return hit == fileVersions.end() ? std::string() : hit->second;
  }
  std::vector<std::string> ListSubfolders(const std::string &folder) override {
    return List(folder, [](const std::filesystem::directory_entry &e) { return e.is_directory(); });
  }
  std::vector<std::string> ListFilesInFolder(const std::string &folder) override {
    return List(folder, [](const std::filesystem::directory_entry &e) { return e.is_regular_file(); });
  }
  std::vector<std::string> FindFilesByNameRecursive(const std::string &folder,
                                                    const std::string &name) override {
    std::vector<std::string> out;
    Walk(folder, [&](const std::string &file) {
      if (Lower(FileName(file)) == Lower(name))
        out.push_back(file);
    });
    return out;
  }
  std::vector<std::string> FindFilesByExtension(const std::string &folder, const std::string &ext) override {
    std::vector<std::string> out;
    Walk(folder, [&](const std::string &file) {
      const auto name = FileName(file);
      const auto dot = name.rfind('.');
      // The extension is compared with its dot and ignoring case, so ".exe" finds SETUP.EXE. Only
      // the last dot counts: a.tar.gz has the extension ".gz". Names without a dot are skipped.
      if (dot != std::string::npos && Lower(name.substr(dot)) == Lower(ext))
        out.push_back(file);
    });
    return out;
  }
  bool IsProgramInstalled(const std::string &prefix) override {
    // Searches the keys of both hives, not just uninstall entries. The rfind from position 0 is a
    // prefix test, so an empty prefix matches any key that has a DisplayName.
    for (const auto &[path, key] : keys_) {
      const auto hit = key.strings.find("DisplayName");
      if (hit != key.strings.end() && Lower(hit->second).rfind(Lower(prefix), 0) == 0)
        return true;
    }
    return false;
  }
  std::string ProgramOutput(const std::string &exe, const std::vector<std::string> &args) override {
    // Recorded before the arguments are checked, so a start with other arguments shows up here
    // even though it gets no output.
    runs.push_back(exe);
    if (args != std::vector<std::string>{"-pe", "process.release.lts"})
      return {};
    // As with the file versions, the test must store the program's path in lower case.
    const auto hit = outputs.find(Lower(exe));
    return hit == outputs.end() ? std::string() : hit->second;
  }
  std::unique_ptr<RegistryKeyReader> OpenRegistryKey(RegistryHive hive, const std::string &path) override {
    std::string p = path;
    while (!p.empty() && p.back() == '\\')
      p.pop_back();
    const auto hit = keys_.find(Lower((hive == RegistryHive::LocalMachine ? "HKLM\\" : "HKCU\\") + p));
    if (hit == keys_.end())
      return nullptr;
    return std::make_unique<Reader>(hit->second);
  }

private:
  struct MemoryBytes : FileBytes {
    std::vector<std::uint8_t> data;
    std::span<const std::uint8_t> Bytes() const override { return data; }
  };
  struct Reader : RegistryKeyReader {
    explicit Reader(const Key &k) : key(k) {}
    // A reference, not a copy: changes made to the key after opening are visible to the reader.
    const Key &key;
    std::vector<std::string> SubkeyNames() override { return key.subkeys; }
    bool ValueExists(const std::string &n) override { return key.strings.count(n) || key.dwords.count(n); }
    bool IsStringValue(const std::string &n) override { return key.strings.count(n) > 0; }
    std::string ReadString(const std::string &n) override {
      // If a name is stored both as text and as a number, the text wins.
      if (const auto s = key.strings.find(n); s != key.strings.end())
        return s->second;
      if (const auto d = key.dwords.find(n); d != key.dwords.end())
        return std::to_string(d->second);
      return {};
    }
    std::optional<std::uint32_t> ReadInteger(const std::string &n) override {
      const auto d = key.dwords.find(n);
      return d == key.dwords.end() ? std::nullopt : std::optional<std::uint32_t>(d->second);
    }
  };

  static unsigned long Pid() {
#if defined(_WIN32)
    return GetCurrentProcessId();
#else
    return static_cast<unsigned long>(getpid());
#endif
  }
  static std::string Lower(std::string s) {
    // Only ASCII letters change, so UTF-8 bytes in paths stay intact and the result does not
    // depend on the locale.
    for (auto &c : s)
      if (c >= 'A' && c <= 'Z')
        c = static_cast<char>(c - 'A' + 'a');
    return s;
  }
  // Without a separator find_last_of returns npos, and adding 1 wraps to 0, so the whole text is
  // the name.
  static std::string FileName(const std::string &path) { return path.substr(path.find_last_of("\\/") + 1); }
  static std::string ToWindows(std::string p) {
#if !defined(_WIN32)
    std::replace(p.begin(), p.end(), '/', '\\');
#endif
    return p;
  }
  static std::filesystem::path Native(std::string p) {
#if !defined(_WIN32)
    std::replace(p.begin(), p.end(), '\\', '/');
#endif
    return std::filesystem::path(p);
  }
  template <class Pred> std::vector<std::string> List(const std::string &folder, Pred pred) {
    std::vector<std::string> out;
    std::error_code ec;
    std::string base = folder;
    if (!base.empty() && base.back() != '\\')
      base += '\\';
    // With the error code, a missing folder gives an empty list instead of an exception. Results
    // keep the caller's spelling of the folder.
    for (const auto &e : std::filesystem::directory_iterator(Native(base), ec))
      if (pred(e))
        out.push_back(base + e.path().filename().string());
    // Directory iteration has no defined order; sorting makes the results the same on every
    // system.
    std::sort(out.begin(), out.end());
    return out;
  }
  template <class Visit> void Walk(const std::string &folder, Visit visit) {
    std::string base = folder;
    if (!base.empty() && base.back() != '\\')
      base += '\\';
    // Visits the files of a folder before going down into its subfolders, each in sorted order, so
    // the search results have a fixed order too.
    for (const auto &file : ListFilesInFolder(base))
      visit(file);
    for (const auto &sub : ListSubfolders(base))
      Walk(sub, visit);
  }

  std::filesystem::path root_;
  std::map<std::string, Key> keys_;
};

} // namespace vanix::test
