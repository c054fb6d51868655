#pragma once

// Real-world file situations for the erase tests: wide names of any kind, a
// second Win32 process that holds a file open, and Unix symbolic links (made
// by a Unix program: Wine cannot make them itself).
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "shell/Handles.h"

namespace vanix::test {

// Files by wide path; absolute paths go through their "\\?\" form, so names
// with trailing dots or spaces and long paths work.
void WriteWideFile(const std::wstring &path, const std::vector<std::uint8_t> &bytes);
void WriteWideFileText(const std::wstring &path, const std::string &text);
void CreateWideFolder(const std::wstring &path); // an existing one is fine
std::vector<std::uint8_t> ReadWideFile(const std::wstring &path);
bool WideExists(const std::wstring &path);
// The names in a folder (wide, "." and ".." left out), sorted.
std::vector<std::wstring> WideNames(const std::wstring &folder);

// Makes `link` a Unix symbolic link to `target` (both Windows paths of one
// Unix file system); false when this is not Wine or the link did not appear.
bool MakeUnixSymlink(const std::wstring &target, const std::wstring &link);
// Removes such a link itself (what it points to stays); false when it stays.
bool RemoveUnixSymlink(const std::wstring &link);

// Another program that holds a file open with the given access and sharing
// until it is destroyed.
class FileHolder {
public:
  FileHolder(const std::wstring &path, DWORD access, DWORD share);
  ~FileHolder();
  FileHolder(const FileHolder &) = delete;
  FileHolder &operator=(const FileHolder &) = delete;
  // True once the other process has the file open.
  bool Holding() const { return holding_; }

private:
  KernelHandle process_;
  KernelHandle release_;
  bool holding_ = false;
};

} // namespace vanix::test
