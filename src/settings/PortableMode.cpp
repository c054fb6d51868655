#include "settings/PortableMode.h"

#include <shlobj.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "settings/IniValues.h"
#include "shell/OrmandFiles.h"
#include "probes/OrmandProbes.h"
#include "settings/AnsiRegistryKey.h"
#include "shell/Handles.h"
#include "shell/U_UnicodeUtils.h"
#include "shell/WidePath.h"

namespace vanix {

namespace {

// The platform's limits for a section's name list and for one value.
constexpr DWORD kNameListSize = 16384;
constexpr DWORD kValueSize = 2048;

// The names of a section, as ANSI text (the one conversion of a name read).
std::vector<std::string> IniSectionNames(const std::wstring &iniPath, const wchar_t *section) {
  std::vector<wchar_t> buffer(kNameListSize, L'\0');
  ::GetPrivateProfileStringW(section, nullptr, L"", buffer.data(), kNameListSize, iniPath.c_str());
  std::vector<std::string> names;
  for (const std::wstring &name : SplitNullList(buffer.data(), buffer.size()))
    names.push_back(WideToAnsi(name));
  return names;
}

// A value as ANSI text, as the product key stores it.
std::string IniValue(const std::wstring &iniPath, const wchar_t *section, const std::string &name) {
  wchar_t buffer[kValueSize] = {};
  const DWORD length =
      ::GetPrivateProfileStringW(section, AnsiToWide(name).c_str(), L"", buffer, kValueSize, iniPath.c_str());
  return WideToAnsi(std::wstring_view(buffer, std::min(length, kValueSize - 1)));
}

bool WriteIniValue(const std::wstring &iniPath, const wchar_t *section, const std::string &name,
                   const std::string &text) {
  return ::WritePrivateProfileStringW(section, AnsiToWide(name).c_str(), AnsiToWide(text).c_str(),
                                      iniPath.c_str()) != FALSE;
}

struct ExportedValue {
  const wchar_t *section = nullptr;
  std::string name;
  std::string text;
};

// A text the profile functions give back unchanged: they trim blanks, strip
// one pair of quotes and cut long values.
bool ReadsBackUnchanged(const std::string &text) {
  if (text.size() >= kValueSize || text.find_first_of("\r\n") != std::string::npos)
    return false;
  if (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.back() == ' ' ||
                        text.back() == '\t' || text.front() == '"' || text.front() == '\''))
    return false;
  return true;
}

bool SameNameIgnoringCase(const std::string &a, const std::string &b) {
  return a.size() == b.size() &&
         ::CompareStringA(LOCALE_SYSTEM_DEFAULT, NORM_IGNORECASE, a.data(), static_cast<int>(a.size()),
                          b.data(), static_cast<int>(b.size())) == CSTR_EQUAL;
}

// True when the file holds the value as written (as far as the profile rules
// let the text be compared).
bool ReadsBack(const std::wstring &iniPath, const ExportedValue &value) {
  // A name the file format cannot hold as it is (blanks at its ends, an equal
  // sign, a leading bracket or semicolon) is written but cannot be checked.
  if (!ReadsBackUnchanged(value.name) || value.name.find('=') != std::string::npos ||
      value.name.front() == '[' || value.name.front() == ';')
    return true;
  const std::vector<std::string> names = IniSectionNames(iniPath, value.section);
  if (std::none_of(names.begin(), names.end(),
                   [&](const std::string &name) { return SameNameIgnoringCase(name, value.name); }))
    return false;
  if (!ReadsBackUnchanged(value.text))
    return true;
  return IniValue(iniPath, value.section, value.name) == value.text;
}

// The long, upper-cased, absolute wide form of a folder, ending with a
// backslash, for comparing two folders.
std::wstring ComparableFolder(const std::wstring &folder) {
  std::wstring path = WithTrailingBackslashUnlessEmpty(folder);
  wchar_t buffer[4096];
  DWORD length = ::GetFullPathNameW(path.c_str(), 4096, buffer, nullptr);
  if (length > 0 && length < 4096)
    path.assign(buffer, length);
  length = ::GetLongPathNameW(path.c_str(), buffer, 4096);
  if (length > 0 && length < 4096)
    path.assign(buffer, length);
  if (!path.empty())
    ::CharUpperBuffW(path.data(), static_cast<DWORD>(path.size()));
  if (path.empty() || path.back() != L'\\')
    path += L'\\';
  return path;
}

// True when inner is the folder outer or lies somewhere below it.
bool FolderIsWithin(const std::wstring &inner, const std::wstring &outer) {
  const std::wstring a = ComparableFolder(inner);
  const std::wstring b = ComparableFolder(outer);
  return a.compare(0, b.size(), b) == 0;
}

// False when the file is still there.
bool DeleteOneFile(const std::wstring &path) {
  const std::wstring target = FileCallPath(path);
  const DWORD attributes = ::GetFileAttributesW(target.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
    return true;
  // Changing a link's attributes may change the file it shows: a link is
  // only unlinked.
  if (attributes != FILE_ATTRIBUTE_ARCHIVE && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
    ::SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_ARCHIVE);
  if (::DeleteFileW(target.c_str()))
    return true;
  const DWORD error = ::GetLastError();
  // Deleted by someone else meanwhile.
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

// The folder without its trailing backslashes (a drive's root keeps its own).
std::wstring WithoutTrailingBackslash(std::wstring path) {
  while (path.size() > 3 && path.back() == L'\\')
    path.pop_back();
  return path;
}

// A folder that is a link (symbolic link, junction, mount point) to a place
// elsewhere, or that cannot be examined.
bool IsLinkedFolder(const std::wstring &folder) {
  const DWORD attributes = ::GetFileAttributesW(FileCallPath(WithoutTrailingBackslash(folder)).c_str());
  return attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Removes a folder of ours when it is empty and is a folder of its own: a
// link is left as the user made it.
void RemoveFolderIfEmpty(const std::wstring &folder) {
  if (!IsLinkedFolder(folder))
    ::RemoveDirectoryW(FileCallPath(WithoutTrailingBackslash(folder)).c_str());
}

} // namespace

void ImportSettingsFromIni(const std::string &productName, const std::wstring &iniPath) {
  const AnsiRegistryKey key =
      AnsiRegistryKey::OpenOrCreate(HKEY_CURRENT_USER, ProductKeyPath(productName), KEY_ALL_ACCESS);
  if (!key.valid())
    return;
  for (const std::string &name : IniSectionNames(iniPath, kStringSection))
    key.WriteString(name, IniValue(iniPath, kStringSection, name));
  for (const std::string &name : IniSectionNames(iniPath, kDwordSection))
    key.WriteDword(name, static_cast<std::uint32_t>(ParseIniInteger(IniValue(iniPath, kDwordSection, name))));
}

bool ExportSettingsToIniInView(const std::string &productName, const std::wstring &iniPath, REGSAM view) {
  const AnsiRegistryKey key =
      AnsiRegistryKey::OpenOrCreate(HKEY_CURRENT_USER, ProductKeyPath(productName), KEY_READ | view);
  if (!key.valid())
    return false;
  std::vector<ExportedValue> written;
  for (const std::string &name : key.ValueNames()) {
    // The unnamed default value would become a line without a name, which
    // ends the name list when the file is read back: it is not a setting.
    if (name.empty())
      continue;
    const std::optional<DWORD> type = key.ValueType(name);
    // A name the ANSI code page cannot spell no longer finds its value, and a
    // text it cannot spell would reach the file changed: either way the
    // setting would be lost with the key, so the export does not succeed.
    if (!type)
      return false;
    ExportedValue value;
    if (type == REG_SZ) {
      if (!key.StringFitsAnsi(name))
        return false;
      value = {kStringSection, name, key.ReadString(name)};
    } else if (type == REG_DWORD)
      value = {kDwordSection, name, FormatIniDword(key.ReadDword(name))};
    else
      continue;
    if (!WriteIniValue(iniPath, value.section, value.name, value.text))
      return false;
    written.push_back(std::move(value));
  }
  // The caller deletes the registry data when this says true, so a write the
  // system reported as done but did not keep (a full disk) must show here.
  return std::all_of(written.begin(), written.end(),
                     [&](const ExportedValue &value) { return ReadsBack(iniPath, value); });
}

bool ExportSettingsToIni(const std::string &productName, const std::wstring &iniPath) {
  return ExportSettingsToIniInView(productName, iniPath, IsWindows64() ? KEY_WOW64_64KEY : 0);
}

bool DeleteFolderTree(const std::wstring &folder, const std::wstring &mask) {
  // An empty folder would make the pattern name the root of the current drive.
  if (folder.empty() || mask.empty())
    return true;
  const std::wstring base = WithTrailingBackslashUnlessEmpty(folder);
  bool allRemoved = true;
  WIN32_FIND_DATAW record;
  {
    FindHandle search(::FindFirstFileW(FileCallPath(base + L"*." + mask).c_str(), &record));
    if (search) {
      do {
        const std::wstring name = record.cFileName;
        if (name == L"." || name == L"..")
          continue;
        // The system's pattern also matches longer extensions ("a.SPKX" for
        // "*.SPK") through short names: only the exact extension is ours.
        if (!NameMatchesExtensionMask(name, mask))
          continue;
        const std::wstring full = base + name;
        if (record.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          // A link to a folder elsewhere: remove the link, never what it shows.
          if (record.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
            allRemoved = ::RemoveDirectoryW(FileCallPath(full).c_str()) && allRemoved;
          else
            allRemoved = DeleteFolderTree(full, mask) && allRemoved;
        } else {
          allRemoved = DeleteOneFile(full) && allRemoved;
        }
      } while (::FindNextFileW(search.get(), &record));
    }
  }
  const std::wstring self = FileCallPath(WithoutTrailingBackslash(base));
  if (::RemoveDirectoryW(self.c_str()))
    return allRemoved;
  // Files outside the mask keep the folder, as they should; with every file
  // in the mask, a folder left is something that could not be removed.
  const DWORD error = ::GetLastError();
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
    return allRemoved;
  return allRemoved && error == ERROR_DIR_NOT_EMPTY && mask != L"*";
}

VirtualStoreCleanup CleanVirtualStore(const std::wstring &programFolder) {
  const std::wstring localAppData = KnownFolderPath(FOLDERID_LocalAppData);
  if (localAppData.empty())
    return {};
  const std::wstring mirror = VirtualStoreMirrorPath(localAppData, programFolder);
  if (!WideDirectoryExists(WithoutTrailingBackslash(mirror)))
    return {};
  return {mirror, DeleteFolderTree(mirror, L"SPK")};
}

void RemoveDataFolder(const std::wstring &executablePath, const std::string &title) {
  RemoveDataFolderAt(GetDataFolder(executablePath, title), executablePath, title);
}

void RemoveDataFolderAt(const std::wstring &dataFolder, const std::wstring &executablePath,
                        const std::string &title) {
  const std::wstring folder = WithTrailingBackslashUnlessEmpty(dataFolder);
  // The log is the only file this program writes there; whatever else the
  // folder holds belongs to the user, even when the folder is a link to one
  // of theirs.
  DeleteOneFile(LogFileIn(folder, title));
  const std::wstring executableFolder = WideFolderOf(executablePath);
  if (executableFolder.empty() || FolderIsWithin(executableFolder, folder))
    return;
  RemoveFolderIfEmpty(folder);
}

void RemoveMakerDataFolderIfEmpty() {
  const std::wstring appData = KnownFolderPath(FOLDERID_RoamingAppData);
  if (appData.empty())
    return;
  const std::wstring maker = appData + L"Trelvik\\";
  std::vector<std::wstring> subfolders;
  ListSubfolders(maker, subfolders);
  if (subfolders.empty())
    RemoveFolderIfEmpty(maker);
}

bool FinishPortableClose(const std::wstring &executablePath, const std::string &title) {
  RemoveDataFolder(executablePath, title);
  RemoveMakerDataFolderIfEmpty();
  bool exported = false;
  try {
    exported = ExportSettingsToIni(title, WideFolderOf(executablePath) + kSettingsFileName);
  } catch (const std::exception &) {
    exported = false; // the probe failed: keep the registry data
  }
  if (!exported)
    return false;
  DeleteProductKey(title);
  DeleteProgramLocation(title);
  DeleteMakerKeyIfEmpty();
  return true;
}

} // namespace vanix
