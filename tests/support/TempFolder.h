#pragma once

// A folder of its own under %TEMP% for one test, removed with everything in it
// at the end, plus small helpers for real files.
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vanix::test {

class TempFolder {
public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder &) = delete;
  TempFolder &operator=(const TempFolder &) = delete;

  // The folder, ANSI, with a trailing backslash.
  const std::string &Path() const { return path_; }
  std::wstring WidePath() const;
  std::string operator/(const std::string &name) const { return path_ + name; }
  // File names in the folder, "." and ".." left out, sorted.
  std::vector<std::string> Names() const;

private:
  std::string path_;
};

void WriteFileBytes(const std::string &path, const std::vector<std::uint8_t> &bytes);
void WriteFileText(const std::string &path, const std::string &text);
std::vector<std::uint8_t> ReadFileBytes(const std::string &path);
bool FileExistsA(const std::string &path);
// Removes a folder and everything below it (attributes cleared first).
void RemoveTree(const std::wstring &folder);

} // namespace vanix::test
