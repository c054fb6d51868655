#include "erase/engine/U_Amnesia.h"

#include <windows.h>

#include <vector>

#include "erase/engine/EraseNames.h"
#include "erase/engine/OverwritePasses.h"
#include "erase/engine/ByHandle.h"
#include "erase/engine/NamedStreams.h"
#include "erase/engine/StreamNames.h"
#include "shell/Handles.h"
#include "shell/WidePath.h"

namespace vanix {
namespace {

void ReseedFromClock(PseudoRandom &random) {
  LARGE_INTEGER counter;
  if (::QueryPerformanceCounter(&counter))
    random.Seed(static_cast<std::uint32_t>(counter.QuadPart));
  else
    random.Seed(::GetTickCount());
}

constexpr DWORD kEraseAccess = GENERIC_READ | GENERIC_WRITE | DELETE;

FileHandle OpenExclusively(const std::wstring &longPath) {
  // No sharing: while we hold it, nobody else can open, map or delete it.
  return FileHandle(::CreateFileW(longPath.c_str(), kEraseAccess, 0, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

// Opens the file for the erase. A read-only file refuses write access: its
// read-only bit is cleared first, and put back when the open still fails.
FileHandle OpenForErase(const std::wstring &longPath, DWORD &error) {
  FileHandle file = OpenExclusively(longPath);
  error = file ? ERROR_SUCCESS : ::GetLastError();
  if (file || error != ERROR_ACCESS_DENIED)
    return file;
  const DWORD attributes = ::GetFileAttributesW(longPath.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_READONLY) ||
      (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
    return file;
  if (!::SetFileAttributesW(longPath.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY))
    return file;
  file = OpenExclusively(longPath);
  if (!file) {
    error = ::GetLastError();
    ::SetFileAttributesW(longPath.c_str(), attributes);
  }
  return file;
}

bool ClearReadOnly(HANDLE file, DWORD attributes) {
  if (!(attributes & FILE_ATTRIBUTE_READONLY))
    return true;
  FILE_BASIC_INFO basic{};
  if (!::GetFileInformationByHandleEx(file, FileBasicInfo, &basic, sizeof basic))
    return false;
  basic.FileAttributes &= ~FILE_ATTRIBUTE_READONLY;
  if (basic.FileAttributes == 0)
    basic.FileAttributes = FILE_ATTRIBUTE_NORMAL;
  return ::SetFileInformationByHandle(file, FileBasicInfo, &basic, sizeof basic) != FALSE;
}

} // namespace

std::string TAmnesia::MakeRandomName() {
  return WithProcessRandom([](PseudoRandom &random) {
    ReseedFromClock(random);
    return MakeRandomNameWith(random);
  });
}

bool TAmnesia::EraseFile(const std::wstring &path, std::uint8_t method, bool truncate) {
  return Erase(path, method, truncate).erased;
}

namespace {

// The file opened for the erase and checked: exclusively, not through a link
// in any part of its path, not a folder. Empty with the reason otherwise.
FileHandle OpenChecked(const std::wstring &longPath, HandleFacts &facts, DWORD &openError,
                       std::string &reason) {
  FileHandle file = OpenForErase(longPath, openError);
  if (!file) {
    const DWORD attributes = ::GetFileAttributesW(longPath.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
      reason = "is a link";
    else if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
      reason = "is a folder";
    else
      reason = OpenFailureReason(openError);
    return file;
  }
  if (!ReadHandleFacts(file.get(), facts)) {
    reason = WithCode("cannot be examined", ::GetLastError());
    file.reset();
  } else if ((facts.Attributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
             ReachedAnotherPath(file.get(), longPath, facts)) {
    reason = "is a link";
    file.reset();
  } else if (facts.Attributes & FILE_ATTRIBUTE_DIRECTORY) {
    reason = "is a folder";
    file.reset();
  }
  return file;
}

} // namespace

EraseReport TAmnesia::Erase(const std::wstring &path, std::uint8_t method, bool truncate) {
  EraseReport report;
  // Every block the passes write, the streams' too, is counted in the report
  // and told to the caller's progress.
  const std::function<void(std::uint64_t)> written = [this, &report](std::uint64_t bytes) {
    report.bytesWritten += bytes;
    if (OnWritten)
      OnWritten(bytes);
  };
  report.remainingPath = path;
  if (!IsAbsoluteWidePath(path)) {
    report.reason = "not an absolute path";
    return report;
  }
  const std::wstring longPath = ExtendedLengthPath(path);
  // Read before the open: opening a cloud placeholder fetches it.
  const PathFacts entry = Reach.ReadPath ? Reach.ReadPath(longPath) : PathFacts{};
  if (std::string refusal = NotOpenedReason(entry); !refusal.empty()) {
    report.reason = std::move(refusal);
    return report;
  }
  HandleFacts facts;
  DWORD openError = ERROR_SUCCESS;
  FileHandle file = OpenChecked(longPath, facts, openError, report.reason);
  if (!file) {
    // Who holds it, where the system can tell.
    if ((openError == ERROR_SHARING_VIOLATION || openError == ERROR_LOCK_VIOLATION) && Holders)
      if (const auto holders = Holders(path); holders && !holders->empty())
        report.reason = InUseReason(*holders);
    // Where a stream of the file is what another program holds, the row says
    // which (under Wine a held stream holds the whole file).
    if (openError == ERROR_SHARING_VIOLATION && ListStreams) {
      const std::wstring held = HeldStreamName(longPath, ListStreams);
      if (!held.empty())
        report.reason += " (" + StreamReasonPrefix(held) + " too)";
    }
    return report;
  }
  report.otherNames = facts.Links > 1 ? facts.Links - 1 : 0;
  if (!ClearReadOnly(file.get(), facts.Attributes)) {
    report.reason = WithCode("its read-only attribute cannot be cleared", ::GetLastError());
    return report;
  }

  // From here on the file changes: the witness knows it until the outcome.
  struct Witnessed {
    EraseWitness *witness;
    ~Witnessed() {
      if (witness)
        witness->Released();
    }
  } witnessed{Witness};
  if (Witness)
    Witness->InHand(path);

  auto step = [this](EraseStep done, const std::wstring &where) {
    if (OnStep)
      OnStep(done, where);
  };
  const auto passes = static_cast<std::size_t>(PassesOf(method));
  const bool overwrite = passes > 0;
  if (overwrite)
    WithProcessRandom([](PseudoRandom &random) { ReseedFromClock(random); });
  auto valueOf = [passes](std::size_t pass) { return PassValue(pass, passes); };

  // The named streams first, by the same rules, while the file is held; the
  // file's own data, its move and its delete come after them.
  if (ListStreams) {
    const StreamOverwrite streamPasses{passes, valueOf, written};
    auto reopen = [&](std::string &reason) {
      DWORD error = ERROR_SUCCESS;
      HandleFacts again;
      FileHandle reopened = OpenChecked(longPath, again, error, reason);
      if (reopened)
        facts = again;
      return reopened;
    };
    const StreamEraseResult streams =
        EraseStreamsOfHeldFile(longPath, file, ListStreams, OnStreamsListed, streamPasses, Calls, reopen);
    report.streamsErased = static_cast<std::uint32_t>(streams.Erased);
    report.streamBytes = streams.Bytes;
    if (!streams.Failure.empty()) {
      report.reason = streams.Failure; // the file keeps its own name and data
      return report;
    }
  }
  const std::uint64_t length = facts.Size;
  const VolumeFacts volume = Reach.ReadVolume ? Reach.ReadVolume(file.get(), path) : VolumeFacts{};

  if (overwrite) {
    OverwritePlan plan;
    plan.Length = length;
    plan.Passes = passes;
    plan.ValueOf = valueOf;
    plan.OnWritten = written;
    plan.OnPassDone = [&](std::size_t) { step(EraseStep::Pass, path); };
    const std::string failure = WriteOverwritePasses(file.get(), plan, Calls);
    if (!failure.empty()) {
      report.reason = failure; // the file keeps its own name, partly overwritten
      return report;
    }
  }

  std::wstring currentLong = longPath;
  std::wstring current = path;
  if (MoveToRandomName) {
    const std::wstring candidate = WideFolderOf(path) + WidenAscii(MakeRandomName());
    if (RenameByHandle(Calls, file.get(), ExtendedLengthPath(candidate))) {
      current = candidate;
      currentLong = ExtendedLengthPath(candidate);
      if (Witness)
        Witness->MovedTo(current);
      step(EraseStep::Renamed, current);
    } else {
      report.note = WithCode("could not be moved to a random name", ::GetLastError());
    }
  }

  // A step after the move failed: the file goes back to its own name when it
  // can, so that the user finds it where it was listed.
  auto failAfterRename = [&](std::string reason) {
    report.reason = std::move(reason);
    if (current != path && RenameByHandle(Calls, file.get(), longPath)) {
      current = path;
      if (Witness)
        Witness->InHand(path);
    }
    report.remainingPath = current;
    return report;
  };
  if (truncate) {
    FILE_END_OF_FILE_INFO end{};
    if (!Calls.SetInfo(file.get(), FileEndOfFileInfo, &end, sizeof end) || !Calls.Flush(file.get()))
      return failAfterRename(WithCode("could not be cut to length 0", ::GetLastError()));
    step(EraseStep::Truncated, current);
  }
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = TRUE;
  if (!Calls.SetInfo(file.get(), FileDispositionInfo, &disposition, sizeof disposition))
    return failAfterRename(WithCode("could not be deleted", ::GetLastError()));
  file.reset(); // the delete happens as our only handle closes
  step(EraseStep::Deleted, current);

  // The handle was the file's only one (no sharing), so its close deletes the
  // file; the name it had last is looked up once to be sure. Its listed name
  // is not looked up again after a move: the move took the file away from it,
  // and a file made there since is somebody else's.
  if (!NameGone(currentLong)) {
    report.reason = "still exists after the delete";
    report.remainingPath = current;
    return report;
  }
  report.erased = true;
  report.remainingPath.clear();
  // The entry's attributes are the file's own as well (the handle's may miss
  // some where a system reports them only in the directory).
  report.caveats = FileCaveats(facts.Attributes | entry.Attributes, volume);
  return report;
}

} // namespace vanix
