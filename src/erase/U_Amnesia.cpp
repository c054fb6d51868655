#include "erase/U_Amnesia.h"

#include <windows.h>

#include <vector>

#include "erase/EraseNames.h"
#include "shell/Handles.h"

namespace vanix {
namespace {

void ReseedFromClock(PseudoRandom &random) {
  LARGE_INTEGER counter;
  if (::QueryPerformanceCounter(&counter))
    random.Seed(static_cast<std::uint32_t>(counter.QuadPart));
  else
    random.Seed(::GetTickCount());
}

std::uint8_t ReseedAndDrawPatternByte() {
  return WithProcessRandom([](PseudoRandom &random) {
    ReseedFromClock(random);
    return DrawPatternByteWith(random);
  });
}

bool IsExistingFile(const std::string &path) {
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Write access only, and no other opener while we hold it.
FileHandle OpenExclusiveForWriting(const std::string &path) {
  return FileHandle(
      ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

void ClearReadOnly(const std::string &path) {
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
    ::SetFileAttributesA(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
}

} // namespace

std::string TAmnesia::MakeRandomName() {
  return WithProcessRandom([](PseudoRandom &random) {
    ReseedFromClock(random);
    return MakeRandomNameWith(random);
  });
}

std::string TAmnesia::RenameToRandomName(const std::string &path) {
  const std::string candidate = RandomNameFolder(path) + MakeRandomName();
  // MoveFileA never replaces an existing file of that name.
  if (::MoveFileA(path.c_str(), candidate.c_str()) && IsExistingFile(candidate))
    return candidate;
  return path;
}

void TAmnesia::OverwritePass(const std::string &path, std::uint8_t value) {
  FileHandle file = OpenExclusiveForWriting(path);
  if (!file)
    return;
  LARGE_INTEGER size;
  if (!::GetFileSizeEx(file.get(), &size))
    return;
  const std::vector<std::uint8_t> pattern(kPatternBufferSize, value);
  const auto length = static_cast<std::uint64_t>(size.QuadPart);
  std::uint64_t position = 0;
  while (const std::size_t chunk = NextChunkSize(position, length)) {
    DWORD written = 0;
    if (!::WriteFile(file.get(), pattern.data(), static_cast<DWORD>(chunk), &written, nullptr) ||
        written != chunk)
      throw EEraseWriteError("Overwrite pass could not write " + path);
    position += written;
  }
  // Without this the passes may sit in the cache and be dropped by the
  // truncation, leaving the old contents on the device.
  if (!::FlushFileBuffers(file.get()))
    throw EEraseWriteError("Overwrite pass could not be flushed to the device: " + path);
}

void TAmnesia::OverwriteOnce(const std::string &path) { OverwritePass(path, ReseedAndDrawPatternByte()); }

void TAmnesia::OverwriteThreeTimes(const std::string &path) {
  WithProcessRandom([](PseudoRandom &random) { ReseedFromClock(random); });
  OverwritePass(path, kFirstPatternByte);
  OverwritePass(path, kSecondPatternByte);
  const std::uint8_t value =
      WithProcessRandom([](PseudoRandom &random) { return DrawPatternByteWith(random); });
  OverwritePass(path, value);
}

void TAmnesia::TruncateFile(const std::string &path) {
  FileHandle file = OpenExclusiveForWriting(path);
  if (file)
    ::SetEndOfFile(file.get()); // positioned at 0 after the open
}

bool TAmnesia::EraseFile(const std::string &path, std::uint8_t method, bool truncate) {
  ClearReadOnly(path);
  const std::string current = RenameFirst ? RenameToRandomName(path) : path;
  if (method == kEraseOnce)
    OverwriteOnce(current);
  else if (method == kEraseThreeTimes)
    OverwriteThreeTimes(current);
  if (truncate)
    TruncateFile(current);
  return ::DeleteFileA(current.c_str()) != FALSE;
}

} // namespace vanix
