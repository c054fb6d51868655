// The write path's candidates for one large file, each measured against the
// engine's choice (buffered writes, FlushFileBuffers after each pass) in the
// same run on the same file: opened with FILE_FLAG_WRITE_THROUGH, unbuffered
// (FILE_FLAG_NO_BUFFERING with sector-aligned blocks, the last partial sector
// written through a second, buffered handle), both, and the block size.
//   erase_write_modes <file> <MiB>
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include "BenchClock.h"

namespace {

struct Candidate {
  const char *name;
  DWORD flags;
  DWORD blockMiB;
  bool flushEachPass;
};

// Three passes over `length` bytes; false when a call failed.
bool Passes(const wchar_t *path, std::uint64_t length, const Candidate &c, std::uint8_t *buffer) {
  const HANDLE file =
      ::CreateFileW(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, c.flags, nullptr);
  if (file == INVALID_HANDLE_VALUE)
    return false;
  const bool unbuffered = c.flags & FILE_FLAG_NO_BUFFERING;
  const std::uint64_t block = std::uint64_t(c.blockMiB) << 20;
  const std::uint64_t whole = unbuffered ? length / 4096 * 4096 : length; // 4 KiB covers any sector size
  bool ok = true;
  for (int pass = 0; pass < 3 && ok; ++pass) {
    std::memset(buffer, 0xA0 + pass, block);
    for (std::uint64_t at = 0; at < whole && ok;) {
      const DWORD size = DWORD(std::min(block, whole - at));
      OVERLAPPED where{};
      where.Offset = DWORD(at);
      where.OffsetHigh = DWORD(at >> 32);
      DWORD written = 0;
      ok = ::WriteFile(file, buffer, size, &written, &where) && written == size;
      at += size;
    }
    if (ok && whole < length) { // the tail that is not a whole sector
      const HANDLE tail = ::CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, 0, nullptr);
      OVERLAPPED where{};
      where.Offset = DWORD(whole);
      where.OffsetHigh = DWORD(whole >> 32);
      DWORD written = 0;
      ok = tail != INVALID_HANDLE_VALUE &&
           ::WriteFile(tail, buffer, DWORD(length - whole), &written, &where) && ::FlushFileBuffers(tail);
      if (tail != INVALID_HANDLE_VALUE)
        ::CloseHandle(tail);
    }
    if (ok && c.flushEachPass)
      ok = ::FlushFileBuffers(file) != FALSE;
  }
  ::CloseHandle(file);
  return ok;
}

} // namespace

int wmain(int argc, wchar_t **argv) {
  if (argc < 3)
    return 2;
  const wchar_t *path = argv[1];
  const std::uint64_t length = std::uint64_t(std::wcstoul(argv[2], nullptr, 10)) << 20;
  const Candidate candidates[] = {
      {"buffered, 1 MiB blocks, flush each pass (the engine)", 0, 1, true},
      {"buffered, 4 MiB blocks, flush each pass", 0, 4, true},
      {"buffered, 8 MiB blocks, flush each pass", 0, 8, true},
      {"write-through, 1 MiB blocks, flush each pass", FILE_FLAG_WRITE_THROUGH, 1, true},
      {"write-through, 8 MiB blocks, no flush", FILE_FLAG_WRITE_THROUGH, 8, false},
      {"unbuffered, 1 MiB blocks, flush each pass", FILE_FLAG_NO_BUFFERING, 1, true},
      {"unbuffered, 8 MiB blocks, flush each pass", FILE_FLAG_NO_BUFFERING, 8, true},
      {"unbuffered + write-through, 8 MiB, no flush", FILE_FLAG_NO_BUFFERING | FILE_FLAG_WRITE_THROUGH, 8,
       false},
  };
  auto *buffer = static_cast<std::uint8_t *>(
      ::VirtualAlloc(nullptr, 8u << 20, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE)); // page-aligned
  double baseline = 0;
  for (const Candidate &c : candidates) {
    const double start = Now();
    const bool ok = Passes(path, length, c, buffer);
    const double spent = Now() - start;
    if (baseline == 0)
      baseline = spent;
    std::printf("  %-52s %7.3f s  x%.2f%s\n", c.name, spent, spent / baseline, ok ? "" : "  (a call failed)");
  }
  return 0;
}
