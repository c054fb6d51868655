#pragma once

// File names a crafted disk can hold, each next to the name it imitates or
// would turn into: converted to the ANSI code page (best fit) or trimmed by
// the system's path rules, the first would name the second.
#include <string>
#include <vector>

namespace vanix::test {

struct HostileName {
  std::wstring name;      // the file the user means
  std::wstring lookAlike; // the file a lossy road would reach instead ("" if none)
};

inline std::vector<HostileName> HostileNames() {
  return {
      {L"decoy\uFF3C\uFF0E\uFF0E\uFF3Cimportant.docx", L"important.docx"}, // full-width \ and .
      {L"\uFF41.txt", L"a.txt"},                                           // full-width a
      {L"c\uFF1Ad.txt", L"c"}, // full-width colon; "c:d.txt" is a stream of "c"
      {L"notes.txt ", L"notes.txt"},
      {L"notes.txt.", L""}, // trimmed to the same "notes.txt" as the one above
      {L"\u041E\u0442\u0447\u0451\u0442-\u65E5\u672C.txt", L""}, // Cyrillic and Japanese
      {L"\U0001F600 \u4E2D\u6587.txt", L""},                     // emoji (a surrogate pair) and Chinese
  };
}

// A relative path of nested folders and a file that, below `folder`, makes a
// path longer than 300 characters.
inline std::wstring LongRelativePath(const std::wstring &folder) {
  std::wstring relative;
  while (folder.size() + relative.size() < 320)
    relative += std::wstring(40, L'\u0434') + L"\\"; // Cyrillic "d", 40 to a folder
  return relative + L"long \u00E9t\u00E9.txt";
}

} // namespace vanix::test
