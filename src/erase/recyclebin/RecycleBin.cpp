#include "erase/recyclebin/RecycleBin.h"

#include <windows.h>

#include <sddl.h>
#include <shlobj.h>

#include "erase/engine/LocalDrives.h"
#include "erase/recyclebin/RecycleBinInfo.h"
#include "shell/Handles.h"
#include "shell/WidePath.h"

namespace vanix {

namespace {

// Version 2 names are at most 32768 units: header, count and name.
constexpr DWORD kMaxInfoFileSize = 24 + 4 + 2 * 32768;

bool IsRealFolder(const std::wstring &path) {
  const DWORD attributes = ::GetFileAttributesW(ExtendedLengthPath(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
         (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

std::vector<RecycleBinEntry> ReadBinFolder(const std::wstring &folder) {
  std::vector<RecycleBinEntry> entries;
  WIN32_FIND_DATAW record;
  const std::wstring pattern = ExtendedLengthPath(WideChildPath(folder, L"*"));
  const FindHandle search(
      ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &record, FindExSearchNameMatch, nullptr, 0));
  if (!search)
    return entries;
  do {
    const bool link = (record.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    // A link is an entry of its own, like a file: the erase refuses it ("is a link").
    const bool isFolder = (record.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 && !link;
    entries.push_back({record.cFileName, isFolder});
  } while (::FindNextFileW(search.get(), &record));
  return entries;
}

std::optional<RecycleBinInfo> ReadInfoFile(const std::wstring &path) {
  const FileHandle file(::CreateFileW(ExtendedLengthPath(path).c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file)
    return std::nullopt;
  std::vector<std::uint8_t> bytes(kMaxInfoFileSize);
  DWORD total = 0;
  DWORD read = 0;
  while (total < kMaxInfoFileSize &&
         ::ReadFile(file.get(), bytes.data() + total, kMaxInfoFileSize - total, &read, nullptr) && read > 0)
    total += read;
  return ParseRecycleBinInfo(bytes.data(), total);
}

RecycleBinItem MakeItem(const std::wstring &folder, const RecycleBinPair &pair) {
  RecycleBinItem item;
  if (!pair.contentName.empty())
    item.contentPath = WideChildPath(folder, pair.contentName);
  item.contentIsFolder = pair.contentIsFolder;
  if (!pair.infoName.empty())
    item.infoPath = WideChildPath(folder, pair.infoName);
  std::optional<RecycleBinInfo> info;
  if (!item.infoPath.empty())
    info = ReadInfoFile(item.infoPath);
  if (info) {
    item.displayName =
        RecycleBinDisplayName(std::wstring(info->originalPath.begin(), info->originalPath.end()));
    item.originalSize = info->size;
  } else {
    item.displayName = RecycleBinDisplayName(item.contentPath.empty() ? item.infoPath : item.contentPath);
  }
  return item;
}

} // namespace

std::wstring CurrentUserSid() {
  HANDLE rawToken = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &rawToken))
    return L"";
  const KernelHandle token(rawToken);
  DWORD needed = 0;
  ::GetTokenInformation(token.get(), TokenUser, nullptr, 0, &needed);
  if (needed == 0)
    return L"";
  std::vector<std::uint8_t> buffer(needed);
  if (!::GetTokenInformation(token.get(), TokenUser, buffer.data(), needed, &needed))
    return L"";
  const auto *user = reinterpret_cast<const TOKEN_USER *>(buffer.data());
  wchar_t *text = nullptr;
  if (!::ConvertSidToStringSidW(user->User.Sid, &text))
    return L"";
  const LocalMemory textOwner(text);
  return text;
}

std::vector<std::wstring> LocalDriveRoots() {
  std::vector<std::wstring> roots;
  for (const DriveOfKind &drive : DrivesFor(DriveUse::RecycleBin))
    roots.push_back(drive.Root);
  return roots;
}

namespace {

// An empty card reader or floppy drive answers with an error instead of a
// "Insert a disk" box while this is alive.
class NoDiskBoxes {
public:
  NoDiskBoxes() { ::SetThreadErrorMode(SEM_FAILCRITICALERRORS, &previous_); }
  ~NoDiskBoxes() { ::SetThreadErrorMode(previous_, nullptr); }
  NoDiskBoxes(const NoDiskBoxes &) = delete;
  NoDiskBoxes &operator=(const NoDiskBoxes &) = delete;

private:
  DWORD previous_ = 0;
};

} // namespace

std::vector<std::wstring> RecycleBinFolders(const std::vector<std::wstring> &roots, const std::wstring &sid) {
  const NoDiskBoxes quiet;
  std::vector<std::wstring> folders;
  // A SID is letters, digits and dashes: anything else could step out of the bin.
  if (sid.empty() || sid.find_first_of(L"\\/:.*?") != std::wstring::npos)
    return folders;
  for (const std::wstring &root : roots) {
    const std::wstring bin = WideChildPath(root, L"$Recycle.Bin");
    const std::wstring folder = WideChildPath(bin, sid);
    if (IsRealFolder(bin) && IsRealFolder(folder))
      folders.push_back(folder);
  }
  return folders;
}

std::vector<RecycleBinItem> ListRecycleBin(const std::vector<std::wstring> &roots, const std::wstring &sid) {
  std::vector<RecycleBinItem> items;
  for (const std::wstring &folder : RecycleBinFolders(roots, sid))
    for (const RecycleBinPair &pair : PairRecycleBinEntries(ReadBinFolder(folder)))
      items.push_back(MakeItem(folder, pair));
  return items;
}

std::vector<RecycleBinItem> ListCurrentUserRecycleBin() {
  return ListRecycleBin(LocalDriveRoots(), CurrentUserSid());
}

void NotifyRecycleBinChanged() {
  for (const std::wstring &folder : RecycleBinFolders(LocalDriveRoots(), CurrentUserSid()))
    ::SHChangeNotify(SHCNE_UPDATEDIR, SHCNF_PATHW | SHCNF_FLUSHNOWAIT, folder.c_str(), nullptr);
  PIDLIST_ABSOLUTE bin = nullptr;
  if (SUCCEEDED(::SHGetSpecialFolderLocation(nullptr, CSIDL_BITBUCKET, &bin))) {
    const CoTaskMemory binOwner(bin);
    ::SHChangeNotify(SHCNE_UPDATEDIR, SHCNF_IDLIST | SHCNF_FLUSHNOWAIT, bin, nullptr);
  }
  // The desktop icon's full or empty picture. Not declared by every SDK's
  // headers, so it is looked up in the shell's module, which is loaded.
  using UpdateIcon = HRESULT(WINAPI *)();
  if (const HMODULE shell = ::GetModuleHandleW(L"shell32.dll"))
    if (const auto update = reinterpret_cast<UpdateIcon>(
            reinterpret_cast<void *>(::GetProcAddress(shell, "SHUpdateRecycleBinIcon"))))
      update();
}

} // namespace vanix
