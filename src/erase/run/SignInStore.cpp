#include "erase/run/SignInStore.h"

#include "erase/run/EngineSetUp.h"

#include <windows.h>

#include <aclapi.h>

#include "erase/engine/EraseMethod.h"
#include "erase/run/EraseRecord.h"
#include "erase/engine/U_Amnesia.h"
#include "shell/Handles.h"
#include "shell/RegistryKey.h"
#include "shell/Sha256.h"
#include "shell/WidePath.h"

namespace vanix {
namespace {

constexpr wchar_t kRunOnceKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
// A list of kMostSignInFiles long paths stays well below this.
constexpr DWORD kLargestFile = 64u << 20;

// The user this process runs as.
std::vector<std::uint8_t> ThisUserSid() {
  HANDLE raw = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &raw))
    return {};
  const KernelHandle token(raw);
  DWORD size = 0;
  ::GetTokenInformation(token.get(), TokenUser, nullptr, 0, &size);
  std::vector<std::uint8_t> buffer(size);
  if (size == 0 || !::GetTokenInformation(token.get(), TokenUser, buffer.data(), size, &size))
    return {};
  const PSID sid = reinterpret_cast<TOKEN_USER *>(buffer.data())->User.Sid;
  std::vector<std::uint8_t> copy(::GetLengthSid(sid));
  ::CopySid(static_cast<DWORD>(copy.size()), copy.data(), sid);
  return copy;
}

bool OwnedByThisUser(HANDLE file) {
  PSID owner = nullptr;
  PSECURITY_DESCRIPTOR raw = nullptr;
  if (::GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                        &raw) != ERROR_SUCCESS)
    return false;
  const LocalMemory descriptor(raw);
  std::vector<std::uint8_t> user = ThisUserSid();
  return owner && !user.empty() && ::EqualSid(owner, user.data());
}

RegistryKey RunOnceKey(REGSAM access) {
  return RegistryKey::OpenOrCreate(HKEY_CURRENT_USER, kRunOnceKey, access | KEY_WOW64_64KEY);
}

void Unregister() {
  const RegistryKey key = RegistryKey::Open(HKEY_CURRENT_USER, kRunOnceKey, KEY_SET_VALUE | KEY_WOW64_64KEY);
  if (key.valid())
    key.DeleteValue(kSignInRunValue);
}

// The hash that the registered command names, if it is one of ours.
std::string RegisteredHash() {
  const std::wstring command = SignInStore::RegisteredCommand();
  const std::wstring marker = L" --sign-in-run ";
  const std::size_t at = command.rfind(marker);
  if (at == std::wstring::npos)
    return {};
  const std::string hash = WideToUtf8(command.substr(at + marker.size()));
  return IsSha256Hex(hash) ? hash : std::string();
}

} // namespace

bool EraseOwnFile(const std::wstring &path) {
  if (::GetFileAttributesW(ExtendedLengthPath(path).c_str()) == INVALID_FILE_ATTRIBUTES)
    return true;
  return EraseWithProgramEngine(path).erased;
}

SignInStore::SignInStore(std::wstring dataFolder) : dataFolder_(std::move(dataFolder)) {}

std::wstring SignInStore::RegisteredCommand() {
  const RegistryKey key =
      RegistryKey::Open(HKEY_CURRENT_USER, kRunOnceKey, KEY_QUERY_VALUE | KEY_WOW64_64KEY);
  if (!key.valid())
    return {};
  const std::optional<RegistryValue> value = key.ReadValue(kSignInRunValue);
  return value && value->IsText() ? value->TextWithoutTrailingNuls() : std::wstring();
}

std::optional<std::string> SignInStore::ReadOwnFile(const std::wstring &path, std::string &why) const {
  // Never through a link, and only a file this user owns: a list another
  // account could have put there is not ours.
  const FileHandle file(::CreateFileW(ExtendedLengthPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!file) {
    why = ::GetLastError() == ERROR_FILE_NOT_FOUND ? "the list is gone" : "the list cannot be read";
    return std::nullopt;
  }
  BY_HANDLE_FILE_INFORMATION info{};
  if (!::GetFileInformationByHandle(file.get(), &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) ||
      info.nFileSizeHigh != 0 || info.nFileSizeLow > kLargestFile) {
    why = "the list is not a file of Vanix's";
    return std::nullopt;
  }
  if (!OwnedByThisUser(file.get())) {
    why = "the list belongs to another user";
    return std::nullopt;
  }
  std::string bytes(info.nFileSizeLow, '\0');
  DWORD read = 0;
  if (!bytes.empty() && (!::ReadFile(file.get(), bytes.data(), info.nFileSizeLow, &read, nullptr) ||
                         read != info.nFileSizeLow)) {
    why = "the list cannot be read";
    return std::nullopt;
  }
  return bytes;
}

bool SignInStore::WriteFileReplacing(const std::wstring &path, const std::string &bytes) const {
  ::CreateDirectoryW(ExtendedLengthPath(dataFolder_).c_str(), nullptr);
  const std::wstring fresh = path + L".new";
  EraseOwnFile(fresh); // a half-written one of an earlier try
  {
    const FileHandle file(::CreateFileW(ExtendedLengthPath(fresh).c_str(), GENERIC_WRITE, 0, nullptr,
                                        CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    if (!file ||
        !::WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written != bytes.size() || !::FlushFileBuffers(file.get())) {
      EraseOwnFile(fresh);
      return false;
    }
  }
  // The old file names files too: it is erased, not left to the free space.
  if (!EraseOwnFile(path) || !::MoveFileExW(ExtendedLengthPath(fresh).c_str(),
                                            ExtendedLengthPath(path).c_str(), MOVEFILE_WRITE_THROUGH)) {
    EraseOwnFile(fresh);
    return false;
  }
  return true;
}

std::optional<std::size_t> SignInStore::Schedule(const std::vector<std::wstring> &paths,
                                                 const std::wstring &vanixcPath, std::string &why) const {
  for (const std::wstring &path : paths)
    if (!IsPlainFilePath(path)) {
      why = WideToUtf8(path) + ": not a file that can be erased at sign-in";
      return std::nullopt;
    }
  // A list registered before stays, if it is still as Vanix wrote it.
  std::vector<std::wstring> listed;
  const std::string registered = RegisteredHash();
  std::string ignored;
  if (!registered.empty())
    if (const std::optional<std::string> bytes = ReadOwnFile(ListPath(), ignored))
      if (Sha256Hex(*bytes) == registered)
        if (auto earlier = ParseSignInList(*bytes))
          listed = std::move(*earlier);
  for (const std::wstring &path : paths) {
    bool known = false;
    for (const std::wstring &other : listed)
      known = known || ::CompareStringOrdinal(other.c_str(), -1, path.c_str(), -1, TRUE) == CSTR_EQUAL;
    if (!known)
      listed.push_back(path);
  }
  if (listed.size() > kMostSignInFiles) {
    why = "more files than one sign-in takes (" + std::to_string(kMostSignInFiles) + ")";
    return std::nullopt;
  }
  const std::string text = FormatSignInList(listed);
  const std::optional<std::string> hash = Sha256Hex(text);
  if (!hash) {
    why = "the list cannot be sealed (no SHA-256 on this system)";
    return std::nullopt;
  }
  if (!WriteFileReplacing(ListPath(), text)) {
    why = "the list cannot be written in " + WideToUtf8(dataFolder_);
    return std::nullopt;
  }
  const RegistryKey key = RunOnceKey(KEY_SET_VALUE);
  if (!key.valid() || !key.WriteString(kSignInRunValue, SignInCommandLine(vanixcPath, *hash))) {
    EraseOwnFile(ListPath());
    why = "the run at sign-in cannot be registered";
    return std::nullopt;
  }
  return listed.size();
}

std::optional<std::vector<std::wstring>> SignInStore::TakeList(const std::string &sha256,
                                                               std::string &why) const {
  std::optional<std::vector<std::wstring>> paths;
  if (!IsSha256Hex(sha256)) {
    why = "the list's seal is not a SHA-256";
  } else if (const std::optional<std::string> bytes = ReadOwnFile(ListPath(), why)) {
    if (Sha256Hex(*bytes) != sha256)
      why = "the list was changed since Vanix wrote it";
    else if (!(paths = ParseSignInList(*bytes)))
      why = "the list is not a list of Vanix's";
  }
  // Once: the registration goes (Windows removes a RunOnce value before it
  // runs it; a command run by hand removes it too) and so does the list.
  Unregister();
  EraseOwnFile(ListPath());
  return paths;
}

bool SignInStore::WriteResults(const std::vector<SignInResult> &results) const {
  return WriteFileReplacing(ResultsPath(), FormatSignInResults(results));
}

std::optional<std::vector<SignInResult>> SignInStore::TakeResults() const {
  std::string why;
  const std::optional<std::string> bytes = ReadOwnFile(ResultsPath(), why);
  if (!bytes)
    return std::nullopt;
  EraseOwnFile(ResultsPath());
  return ParseSignInResults(*bytes);
}

} // namespace vanix
