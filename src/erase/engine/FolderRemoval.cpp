#include "erase/engine/FolderRemoval.h"

#include <cstdint>
#include <string_view>

#include "erase/engine/ByHandle.h"
#include "erase/engine/NamedStreams.h"
#include "erase/engine/U_Amnesia.h"
#include "shell/Handles.h"
#include "shell/WidePath.h"

namespace vanix {
namespace {

// True when the folder holds nothing but "." and "..", read through its own
// handle. Checked before the move, so that a folder that is not empty never
// leaves its name even where the system would accept the delete first and
// fail it only at the close.
bool HoldsNothing(HANDLE folder, DWORD &error) {
  alignas(8) std::uint8_t buffer[4096];
  bool first = true;
  for (;;) {
    const FILE_INFO_BY_HANDLE_CLASS kind = first ? FileIdBothDirectoryRestartInfo : FileIdBothDirectoryInfo;
    first = false;
    if (!::GetFileInformationByHandleEx(folder, kind, buffer, sizeof buffer)) {
      error = ::GetLastError();
      return error == ERROR_NO_MORE_FILES;
    }
    for (std::size_t offset = 0;;) {
      const auto *entry = reinterpret_cast<const FILE_ID_BOTH_DIR_INFO *>(buffer + offset);
      const std::wstring_view name(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
      if (name != L"." && name != L"..") {
        error = ERROR_DIR_NOT_EMPTY;
        return false;
      }
      if (entry->NextEntryOffset == 0)
        break;
      offset += entry->NextEntryOffset;
    }
  }
}

std::string DeleteFailureReason(DWORD error) {
  return error == ERROR_DIR_NOT_EMPTY ? "is not empty" : WithCode("could not be deleted", error);
}

// The folder opened for its removal and checked: not a link in any part of
// its path, a folder, empty. Empty with the reason otherwise.
FileHandle OpenCheckedFolder(const std::wstring &longPath, std::string &reason) {
  // Others may look into the folder meanwhile (an explorer window): their
  // handles share deletion, so sharing everything lets the move and the delete
  // go ahead, and the delete itself fails while the folder holds anything.
  FileHandle folder(
      ::CreateFileW(longPath.c_str(), DELETE | FILE_READ_ATTRIBUTES | FILE_LIST_DIRECTORY | SYNCHRONIZE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  if (!folder) {
    reason = OpenFailureReason(::GetLastError());
    return folder;
  }
  HandleFacts facts;
  DWORD error = ERROR_SUCCESS;
  if (!ReadHandleFacts(folder.get(), facts))
    reason = WithCode("cannot be examined", ::GetLastError());
  else if ((facts.Attributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
           ReachedAnotherPath(folder.get(), longPath, facts))
    reason = "is a link";
  else if (!(facts.Attributes & FILE_ATTRIBUTE_DIRECTORY))
    reason = "is not a folder";
  else if (!HoldsNothing(folder.get(), error))
    reason = DeleteFailureReason(error);
  else
    return folder;
  folder.reset();
  return folder;
}

} // namespace

FolderRemovalResult RemoveEmptiedFolder(const std::wstring &path, const EraseFileCalls &calls,
                                        const StreamLister &lister, std::size_t streamPasses) {
  FolderRemovalResult result;
  result.RemainingPath = path;
  std::wstring listed = path;
  while (listed.size() > 3 && listed.back() == L'\\')
    listed.pop_back();
  if (!IsAbsoluteWidePath(listed) || WideNameOf(listed).empty()) {
    result.Reason = "not an absolute path";
    return result;
  }
  const std::wstring longPath = ExtendedLengthPath(listed);
  FileHandle folder = OpenCheckedFolder(longPath, result.Reason);
  if (!folder)
    return result;
  if (lister) {
    // The folder's own named streams, erased as a file's are, before it goes.
    auto reopen = [&longPath](std::string &reason) { return OpenCheckedFolder(longPath, reason); };
    const StreamEraseResult streams = EraseStreamsOfHeldFile(
        longPath, folder, lister, nullptr,
        {streamPasses, [streamPasses](std::size_t pass) { return PassValue(pass, streamPasses); }, nullptr},
        calls, reopen);
    result.StreamsErased = static_cast<std::uint32_t>(streams.Erased);
    result.StreamBytes = streams.Bytes;
    if (!streams.Failure.empty()) {
      result.Reason = streams.Failure;
      return result;
    }
  }

  std::wstring current = listed;
  const std::wstring candidate = WideFolderOf(listed) + WidenAscii(TAmnesia::MakeRandomName());
  if (RenameByHandle(calls, folder.get(), ExtendedLengthPath(candidate)))
    current = candidate;
  else
    result.Note = WithCode("could not be moved to a random name", ::GetLastError());

  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = TRUE;
  if (!calls.SetInfo(folder.get(), FileDispositionInfo, &disposition, sizeof disposition)) {
    result.Reason = DeleteFailureReason(::GetLastError());
    if (current != listed && RenameByHandle(calls, folder.get(), longPath))
      current = listed;
    result.RemainingPath = current;
    return result;
  }
  folder.reset(); // the delete happens as our handle closes
  if (!NameGone(ExtendedLengthPath(current))) {
    result.Reason = "still exists after the delete";
    result.RemainingPath = current;
    return result;
  }
  result.Removed = true;
  result.RemainingPath.clear();
  return result;
}

} // namespace vanix
