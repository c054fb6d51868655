/*
 * Gives a test a directory of its own and writes, reads, lists and deletes real files. The
 * constructor clears and creates the directory, and the destructor removes it with its contents.
 * The path is kept in ANSI but converted for RemoveTree, which works on wide names so that files
 * whose names the ANSI code page cannot express are deleted too.
 */
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>

#include "shell/Handles.h"
#include "shell/U_UnicodeUtils.h"
#include "shell/WidePath.h"

namespace vanix::test {

TempFolder::TempFolder() {
  // Shared by all instances, so two folders in process 1234 end in "1234-0\" and "1234-1\".
  static std::atomic<unsigned> counter{0};
  char temp[MAX_PATH];
  ::GetTempPathA(MAX_PATH, temp);
  path_ = std::string(temp) + "vanix-test-" + std::to_string(::GetCurrentProcessId()) + "-" +
          std::to_string(counter++) + "\\";
  // Process ids are reused, and a folder left by an earlier run would make the creation below
  // fail.
  RemoveTree(AnsiToWide(path_));
  if (!::CreateDirectoryA(path_.c_str(), nullptr))
    throw std::runtime_error("cannot create " + path_);
}

TempFolder::~TempFolder() { RemoveTree(AnsiToWide(path_)); }

std::wstring TempFolder::WidePath() const { return AnsiToWide(path_); }

std::vector<std::string> TempFolder::Names() const {
  std::vector<std::string> names;
  WIN32_FIND_DATAA record;
  FindHandle search(::FindFirstFileA((path_ + "*").c_str(), &record));
  if (!search)
    return names;
  do {
    const std::string name = record.cFileName;
    if (name != "." && name != "..")
      names.push_back(name);
  } while (::FindNextFileA(search.get(), &record));
  std::sort(names.begin(), names.end());
  return names;
}

void WriteFileBytes(const std::string &path, const std::vector<std::uint8_t> &bytes) {
  FileHandle file(
      ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file)
    throw std::runtime_error("cannot create " + path);
  DWORD written = 0;
  // With no bytes there is nothing to write: CREATE_ALWAYS has already made the file, or emptied
  // an existing one.
  if (!bytes.empty() &&
      !::WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr))
    throw std::runtime_error("cannot write " + path);
}

void WriteFileText(const std::string &path, const std::string &text) {
  WriteFileBytes(path, std::vector<std::uint8_t>(text.begin(), text.end()));
}

std::vector<std::uint8_t> ReadFileBytes(const std::string &path) {
  // Shares reading, writing and deleting, so that a file which another handle still holds open for
  // writing can be read.
  FileHandle file(::CreateFileA(path.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file)
    throw std::runtime_error("cannot open " + path);
  LARGE_INTEGER size;
  ::GetFileSizeEx(file.get(), &size);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size.QuadPart));
  DWORD read = 0;
  if (!bytes.empty())
    ::ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
  // Keeps the bytes really read; when the read fails the count is 0 and the result empty.
  bytes.resize(read);
  return bytes;
}

bool FileExistsA(const std::string &path) {
  const DWORD attributes = ::GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

namespace {

// The "\\?\" form of an absolute path: a name ending in a dot or a space is
// then used as it is, and any length goes.
std::wstring Exact(const std::wstring &path) {
  // The prefix works only with absolute paths, so a relative one is passed through unchanged.
  return IsAbsoluteWidePath(path) ? ExtendedLengthPath(path) : path;
}

} // namespace

void RemoveTree(const std::wstring &folder) {
  std::wstring base = folder;
  if (!base.empty() && base.back() != L'\\')
    base += L'\\';
  WIN32_FIND_DATAW record;
  {
    // The search lives in a scope of its own: its open handle would keep the folder from being
    // removed at the end.
    FindHandle search(::FindFirstFileW(Exact(base + L"*").c_str(), &record));
    if (search) {
      do {
        const std::wstring name = record.cFileName;
        if (name == L"." || name == L"..")
          continue;
        const std::wstring full = base + name;
        const std::wstring exact = Exact(full);
        // A link goes itself; what it points to is never entered.
        if (record.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
          // A link to a folder goes with the first call; for a link to a file that call fails and
          // the second one deletes it.
          if (!::RemoveDirectoryW(exact.c_str()))
            ::DeleteFileW(exact.c_str());
          continue;
        }
        ::SetFileAttributesW(exact.c_str(), FILE_ATTRIBUTE_NORMAL);
        // The record still holds the attributes from the listing, so clearing them on disk, which
        // a read-only entry needs before it can be deleted, does not hide the directory bit.
        if (record.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
          RemoveTree(full);
        else
          ::DeleteFileW(exact.c_str());
      } while (::FindNextFileW(search.get(), &record));
    }
  }
  ::RemoveDirectoryW(Exact(base).c_str());
}

} // namespace vanix::test
