/*
 * Implements the TallixHost interface with Win32 calls and the shared file, version and registry
 * helpers. Two encodings meet here: paths cross as ANSI text, while registry names and texts cross
 * as Windows-1252, so the two pairs of conversions must not be swapped. Files and registry keys
 * are handed out as owned objects, with a null pointer when they cannot be opened. The free
 * functions at the end pass the one shared host to the overloads that take a host.
 */
#include "identify/SystemTallixHost.h"

#include "shell/OrmandFiles.h"
#include "probes/OrmandProbes.h"
#include "shell/Handles.h"
#include "shell/RegistryKey.h"
#include "shell/U_UnicodeUtils.h"
#include "identify/Cp1252.h"
#include "identify/TallixProgramOutput.h"
#include "identify/U_TallixFct.h"

#include <windows.h>
#include <shlobj.h>

#include <vector>

namespace vanix {

namespace {

// Registry texts are Windows-1252 for the identification, never the ANSI code page.
std::wstring RegistryText(const std::string &text) {
  // wchar_t and char16_t are both 16 bits wide on Windows, so the code units can be copied one by
  // one.
  const std::u16string wide = Cp1252ToUtf16(text);
  return std::wstring(wide.begin(), wide.end());
}

std::string FromRegistryText(const std::wstring &text) {
  return Utf16ToCp1252(std::u16string(text.begin(), text.end()));
}

// Owns the view and its mapping handle. The destructor body unmaps the view before the member
// mapping_ is destroyed. The span from Bytes() points into the view, so it must not outlive this
// object.
class MappedFile : public FileBytes {
public:
  MappedFile(KernelHandle mapping, const std::uint8_t *view, std::size_t size)
      : mapping_(std::move(mapping)), view_(view), size_(size) {}
  ~MappedFile() override {
    if (view_)
      ::UnmapViewOfFile(view_);
  }
  MappedFile(const MappedFile &) = delete;
  MappedFile &operator=(const MappedFile &) = delete;
  std::span<const std::uint8_t> Bytes() const override { return {view_, size_}; }

private:
  KernelHandle mapping_;
  const std::uint8_t *view_;
  std::size_t size_;
};

// The identification's edge of a registry key: names and texts in Windows-1252.
class Cp1252RegistryKey : public RegistryKeyReader {
public:
  explicit Cp1252RegistryKey(RegistryKey key) : key_(std::move(key)) {}

  // A name the system fails to give is left out; the rest are listed.
  std::vector<std::string> SubkeyNames() override {
    std::vector<std::string> names;
    for (const std::wstring &name : key_.SubkeyNames(UnreadableSubkey::Skip))
      names.push_back(FromRegistryText(name));
    return names;
  }

  bool ValueExists(const std::string &name) override {
    return key_.ValueType(RegistryText(name)).has_value();
  }

  bool IsStringValue(const std::string &name) override {
    // REG_SZ alone counts: an expandable string gives false, and so does a missing value, because
    // an empty optional compares unequal.
    return key_.ValueType(RegistryText(name)) == REG_SZ;
  }

  std::string ReadString(const std::string &name) override {
    const std::optional<RegistryValue> value = key_.ReadValue(RegistryText(name));
    // A missing value and one that is neither text nor a number both read as an empty string, so a
    // caller that must tell them from an empty text needs ValueExists as well. A number comes back
    // in decimal: 5 gives "5".
    if (!value)
      return {};
    if (value->IsText())
      return FromRegistryText(value->TextUpToFirstNul());
    if (const std::optional<std::uint32_t> number = value->Dword())
      return std::to_string(*number);
    return {};
  }

  std::optional<std::uint32_t> ReadInteger(const std::string &name) override {
    const std::optional<RegistryValue> value = key_.ReadValue(RegistryText(name));
    // A missing value and a value that holds no DWORD give the same empty result; a text such as
    // "5" is not parsed here.
    return value ? value->Dword() : std::nullopt;
  }

private:
  RegistryKey key_;
};

// A folder search of the file utilities, its wide results as ANSI paths.
template <class Run> std::vector<std::string> Search(const Run &run) {
  // The callback fills the wide list and the copy keeps its order and length, so each search below
  // only has to convert its arguments.
  std::vector<std::wstring> wide;
  run(wide);
  std::vector<std::string> list;
  list.reserve(wide.size());
  for (const std::wstring &path : wide)
    list.push_back(WideToAnsi(path));
  return list;
}

class WindowsTallixHost : public TallixHost {
public:
  // The qualifier is needed in this class: without it the name would find the member itself, and
  // the call would recurse. The searches below qualify their calls for the same reason.
  bool IsWindows64() override { return vanix::IsWindows64(); }
  // A pointer of four bytes marks a 32-bit process, so a 64-bit build answers false on any system.
  bool RunsUnderWow64() override { return sizeof(void *) == 4 && vanix::IsWindows64(); }

  std::string SystemFolder() override {
    wchar_t folder[MAX_PATH] = {};
    if (FAILED(::SHGetFolderPathW(nullptr, CSIDL_SYSTEM, nullptr, 0, folder)))
      return {};
    return WideToAnsi(folder);
  }

  bool FileExists(const std::string &path) override { return WideFileExists(AnsiToWide(path)); }
  bool FileHasContent(const std::string &path) override { return WideFileHasContent(AnsiToWide(path)); }

  std::unique_ptr<FileBytes> OpenFile(const std::string &path) override {
    // Sharing is for reading only, so the open fails, and the caller gets null, while another
    // process has the file open for writing.
    FileHandle file(::CreateFileW(AnsiToWide(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
      return nullptr;
    LARGE_INTEGER size{};
    // In a 32-bit process size_t ends just below 4 GiB. A larger file is refused here, because the
    // cast at the end would cut its size short.
    if (!::GetFileSizeEx(file.get(), &size) || static_cast<unsigned long long>(size.QuadPart) > SIZE_MAX)
      return nullptr;
    // Windows cannot map an empty file, so it becomes an object with no view and an empty span.
    // Null stays reserved for failure.
    if (size.QuadPart == 0)
      return std::make_unique<MappedFile>(KernelHandle(), nullptr, 0);
    KernelHandle mapping(::CreateFileMappingW(file.get(), nullptr, PAGE_READONLY, 0, 0, nullptr));
    if (!mapping)
      return nullptr;
    // A length of 0 maps the whole file. The view and the mapping keep the file's data reachable
    // after the file handle closes on return, which is why the result does not hold that handle.
    const void *view = ::MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 0, 0);
    if (!view)
      return nullptr;
    return std::make_unique<MappedFile>(std::move(mapping), static_cast<const std::uint8_t *>(view),
                                        static_cast<std::size_t>(size.QuadPart));
  }

  std::string FileVersionText(const std::string &path) override {
    return WideToAnsi(GetFileVersionText(AnsiToWide(path)));
  }

  // The rules work on ANSI paths: each search converts at this edge, once
  // each way.
  std::vector<std::string> ListSubfolders(const std::string &folder) override {
    return Search([&](std::vector<std::wstring> &list) { vanix::ListSubfolders(AnsiToWide(folder), list); });
  }

  std::vector<std::string> ListFilesInFolder(const std::string &folder) override {
    return Search(
        [&](std::vector<std::wstring> &list) { vanix::ListFilesInFolder(AnsiToWide(folder), list); });
  }

  std::vector<std::string> FindFilesByNameRecursive(const std::string &folder,
                                                    const std::string &name) override {
    return Search([&](std::vector<std::wstring> &list) {
      vanix::FindFilesByNameRecursive(AnsiToWide(folder), AnsiToWide(name), list);
    });
  }

  std::vector<std::string> FindFilesByExtension(const std::string &folder,
                                                const std::string &extension) override {
    return Search([&](std::vector<std::wstring> &list) {
      vanix::FindFilesByExtension(AnsiToWide(folder), AnsiToWide(extension), list);
    });
  }

  bool IsProgramInstalled(const std::string &displayNamePrefix) override {
    return vanix::IsProgramInstalled(displayNamePrefix);
  }

  std::string ProgramOutput(const std::string &exe, const std::vector<std::string> &args) override {
    return RunProgramForOutput(exe, args);
  }

  std::unique_ptr<RegistryKeyReader> OpenRegistryKey(RegistryHive hive, const std::string &path) override {
    // Any hive other than LocalMachine is read as the current user's.
    const HKEY root = hive == RegistryHive::LocalMachine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
    // Without this flag a 32-bit process on 64-bit Windows would be redirected to the 32-bit view
    // of the software keys and miss what 64-bit programs register.
    const REGSAM view = vanix::IsWindows64() ? KEY_WOW64_64KEY : 0;
    RegistryKey key = RegistryKey::Open(root, RegistryText(path), KEY_READ | view);
    if (!key.valid())
      return nullptr;
    return std::make_unique<Cp1252RegistryKey>(std::move(key));
  }
};

} // namespace

TallixHost &SystemTallixHost() {
  // Built on the first call, which the language makes thread-safe, and alive until the process
  // ends, so callers may keep the reference. It has no data members, so callers share no state
  // through it.
  static WindowsTallixHost host;
  return host;
}

TDisplayedFileInfo GetDisplayedFileInfo(const std::string &path) {
  return GetDisplayedFileInfo(SystemTallixHost(), path);
}

std::string GetProductVersionText(const std::string &path, const std::string &name,
                                  const std::string &company, bool raw) {
  return GetProductVersionText(SystemTallixHost(), path, name, company, raw);
}

} // namespace vanix
