// Which paths the console program takes: every spelling of a root, with or
// without a wildcard, refused; the long-path forms taken like any path.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "cli/CliPaths.h"
#include "cli/CliTexts.h"
#include "shell/WidePath.h"

namespace vanix {
namespace {

// The program's view: its current folder, and the current folders the system
// keeps for the other drives (for a drive-relative "D:x").
AbsoluteMaker MakerIn(std::wstring current) {
  // The folder is captured by value, because the returned function is called after this one has
  // ended and its parameter is gone.
  return [current](const std::wstring &path) -> std::optional<std::wstring> {
    // D: has a folder of its own and E: stands at its root, so "D:x" becomes "D:\work\x" while
    // "E:*" becomes a wildcard in a root. The map is built once and only read.
    static const std::map<wchar_t, std::wstring> otherDrives = {{L'D', L"D:\\work"}, {L'E', L"E:\\"}};
    // True for a drive-relative path on another drive than the current one: a colon second, then
    // no separator. The length is tested before path[2] is read. Clearing bit 0x20 turns a small
    // ASCII letter into its capital (0x64 "d" becomes 0x44 "D"), so "c:x" in "C:\" counts as the
    // same drive.
    if (path.size() >= 2 && path[1] == L':' && (path.size() == 2 || (path[2] != L'\\' && path[2] != L'/')) &&
        (path[0] & ~0x20) != (current[0] & ~0x20)) {
      // The keys are capitals, so the letter is folded in the same way before the lookup.
      const auto drive = otherDrives.find(static_cast<wchar_t>(path[0] & ~0x20));
      // A drive without a known folder gives no path at all: "Q:x" must then be refused as one
      // that cannot be made absolute, rather than be resolved against the current folder.
      if (drive == otherDrives.end())
        return std::nullopt;
      return MakeAbsoluteWidePath(path, drive->second);
    }
    // Takes the rest: full paths, plain relative ones and "C:x" while the current folder is on C:.
    return MakeAbsoluteWidePath(path, current);
  };
}

// Stops at "a" so that one fragment serves both the drive rows and the share rows.
constexpr char kRoot[] = "root folder of a";
// Kept apart from the text for the root itself, so a row shows which rule refused it: "C:\*" must
// fail as a wildcard, "C:\" as a root.
constexpr char kWildRoot[] = "through a wildcard, which is never done";
constexpr char kDevice[] = "is a device or volume path";
// For a last or middle part made only of dots and spaces, such as "..." or ". ", and for a stream
// with no file name before it, as in "C:\:x".
constexpr char kNothing[] = "names no file or folder of its own";

// A row sets exactly one of taken and refused and leaves the other null. The loop branches on
// taken alone and then searches for refused, so a row with neither would hand a null pointer to
// find.
struct PathCase {
  const wchar_t *given;
  const wchar_t *current; // the current folder
  const wchar_t *taken;   // the absolute path taken, or nullptr when refused
  const char *refused;    // a part of the reason when refused
};

// What counts is where a path ends up, not how it is written: from "C:\Users\me", "..\..\*" climbs
// two folders and becomes "C:\*", which is refused. The current folder decides too, since "*" is
// refused in "C:\" and taken in "C:\Users".
TEST(CliPaths, EverySpellingOfARootIsRefused) {
  // Climbing above the root is refused, not stopped at the root: "C:\.." and, from "C:\Users\me",
  // "..\..\.." have no absolute form here. In the taken rows the "\\?\" prefix goes, "\\?\UNC\"
  // becomes "\\", and a closing backslash is dropped, but the case of the drive letter and the dot
  // and space that end "C:\a. " are kept.
  const PathCase cases[] = {
      // A wildcard in the root of a drive or share, however it is spelt.
      {L"C:\\*", L"C:\\Users\\me", nullptr, kWildRoot},
      {L"E:\\*.*", L"C:\\Users\\me", nullptr, kWildRoot},
      {L"c:\\?", L"C:\\Users\\me", nullptr, kWildRoot},
      {L"\\*", L"C:\\Users\\me", nullptr, kWildRoot},
      {L"/*", L"C:\\Users\\me", nullptr, kWildRoot},
      {L"*", L"C:\\", nullptr, kWildRoot},
      {L"*.*", L"E:\\", nullptr, kWildRoot},
      {L".\\*", L"C:\\", nullptr, kWildRoot},
      {L"..\\..\\*", L"C:\\Users\\me", nullptr, kWildRoot},
      {L"C:*", L"C:\\", nullptr, kWildRoot},
      {L"E:*", L"C:\\Users\\me", nullptr, kWildRoot},
      {L"C:/*", L"C:\\Users\\me", nullptr, kWildRoot},
      {L"C:\\\\*", L"C:\\Users\\me", nullptr, kWildRoot},
      {L"C:\\.\\*", L"C:\\Users\\me", nullptr, kWildRoot},
      {L"C:\\foo\\..\\*", L"C:\\Users\\me", nullptr, kWildRoot},
      {L"C:\\Users\\..\\Windows\\..\\*", L"C:\\Users\\me", nullptr, kWildRoot},
      {L"C:\\*.", L"C:\\Users\\me", nullptr, kWildRoot},
      {L"C:\\* ", L"C:\\Users\\me", nullptr, kWildRoot},
      {L"\\\\?\\C:\\*", L"C:\\Users\\me", nullptr, kWildRoot},
      {L"\\\\?\\c:\\foo\\..\\*", L"C:\\Users\\me", nullptr, kWildRoot},
      {L"//?/C:/*", L"C:\\Users\\me", nullptr, kWildRoot},
      {L"\\\\server\\share\\*", L"C:\\Users\\me", nullptr, kWildRoot},
      {L"//server/share/*.*", L"C:\\Users\\me", nullptr, kWildRoot},
      {L"\\\\?\\UNC\\server\\share\\*", L"C:\\Users\\me", nullptr, kWildRoot},
      {L"\\\\?\\unc\\server\\share\\x\\..\\*", L"C:\\Users\\me", nullptr, kWildRoot},
      {L"*", L"\\\\server\\share", nullptr, kWildRoot},
      // The root itself.
      {L"C:\\", L"C:\\Users\\me", nullptr, kRoot},
      {L"C:/", L"C:\\Users\\me", nullptr, kRoot},
      {L"C:\\.", L"C:\\Users\\me", nullptr, kRoot},
      {L"C:.", L"C:\\", nullptr, kRoot},
      {L"E:.", L"C:\\Users\\me", nullptr, kRoot},
      {L".", L"C:\\", nullptr, kRoot},
      {L"..", L"C:\\Users", nullptr, kRoot},
      {L"\\", L"C:\\Users\\me", nullptr, kRoot},
      {L"C:\\foo\\..", L"C:\\Users\\me", nullptr, kRoot},
      {L"\\\\?\\C:\\", L"C:\\Users\\me", nullptr, kRoot},
      {L"\\\\?\\C:\\.", L"C:\\Users\\me", nullptr, kRoot},
      {L"\\\\server\\share", L"C:\\Users\\me", nullptr, kRoot},
      {L"\\\\server\\share\\dir\\..", L"C:\\Users\\me", nullptr, kRoot},
      {L"\\\\?\\UNC\\server\\share", L"C:\\Users\\me", nullptr, kRoot},
      {L"C:", L"C:\\", nullptr, "a bare drive letter is never taken"},
      {L"\\\\?\\C:", L"C:\\", nullptr, "a bare drive letter is never taken"},
      {L"C:\\..", L"C:\\Users\\me", nullptr, "cannot be made an absolute path"},
      {L"..\\..\\..", L"C:\\Users\\me", nullptr, "cannot be made an absolute path"},
      {L"Q:x", L"C:\\Users\\me", nullptr, "cannot be made an absolute path"},
      // Parts the system strips to nothing, or a folder's own stream.
      {L"C:\\. ", L"C:\\Users\\me", nullptr, kNothing},
      {L"C:\\ ", L"C:\\Users\\me", nullptr, kNothing},
      {L"C:\\...", L"C:\\Users\\me", nullptr, kNothing},
      {L"C:\\.. \\*", L"C:\\Users\\me", nullptr, kNothing},
      {L"C:\\:x", L"C:\\Users\\me", nullptr, kNothing},
      {L"C:\\dir\\.::$INDEX_ALLOCATION", L"C:\\Users\\me", nullptr, kNothing},
      {L"\\\\?\\C:\\ ", L"C:\\Users\\me", nullptr, kNothing},
      // Share paths without their share.
      {L"\\\\server", L"C:\\Users\\me", nullptr, "not a complete share path"},
      {L"\\\\ab", L"C:\\Users\\me", nullptr, "not a complete share path"},
      {L"\\\\server\\\\share\\x", L"C:\\Users\\me", nullptr, "not a complete share path"},
      {L"\\\\?\\UNC\\server", L"C:\\Users\\me", nullptr, "not a complete share path"},
      // Devices and volumes, in every prefix.
      {L"\\\\?\\PhysicalDrive0", L"C:\\", nullptr, kDevice},
      {L"\\\\?\\physicaldrive1", L"C:\\", nullptr, kDevice},
      {L"\\\\?\\HarddiskVolume1\\x.txt", L"C:\\", nullptr, kDevice},
      {L"\\\\?\\CdRom0", L"C:\\", nullptr, kDevice},
      {L"\\\\?\\GLOBALROOT\\Device\\Harddisk0\\Partition1", L"C:\\", nullptr, kDevice},
      {L"\\\\?\\Volume{12345678-1234-1234-1234-123456789abc}\\", L"C:\\", nullptr, kDevice},
      {L"\\\\?\\pipe\\x", L"C:\\", nullptr, kDevice},
      {L"\\\\?\\UNC", L"C:\\", nullptr, kDevice},
      {L"\\\\?\\C:x", L"C:\\", nullptr, kDevice},
      {L"//?/PhysicalDrive0", L"C:\\", nullptr, kDevice},
      {L"\\\\.\\PhysicalDrive0", L"C:\\", nullptr, kDevice},
      {L"\\\\.\\C:", L"C:\\", nullptr, kDevice},
      {L"\\\\.\\C:\\a.txt", L"C:\\", nullptr, kDevice},
      {L"\\\\.\\pipe\\x", L"C:\\", nullptr, kDevice},
      {L"//./HarddiskVolume1", L"C:\\", nullptr, kDevice},
      {L"\\??\\C:\\a.txt", L"C:\\", nullptr, kDevice},
      {L"/?"
       L"?/C:/a.txt",
       L"C:\\", nullptr, kDevice}, // (split: no trigraph)
      // Wildcards elsewhere than the last part.
      {L"C:\\d*\\x.txt", L"C:\\Users\\me", nullptr, "wildcards are taken in the last part"},
      {L"*\\x.txt", L"C:\\", nullptr, "wildcards are taken in the last part"},
      // Taken: the long-path forms are paths like any other.
      {L"\\\\?\\D:\\m\\b.txt", L"C:\\Users\\me", L"D:\\m\\b.txt", nullptr},
      {L"\\\\?\\d:\\m\\*.txt", L"C:\\Users\\me", L"d:\\m\\*.txt", nullptr},
      {L"\\\\?\\C:\\foo\\..\\bar\\x", L"C:\\Users\\me", L"C:\\bar\\x", nullptr},
      {L"\\\\?\\UNC\\server\\share\\dir\\f.txt", L"C:\\", L"\\\\server\\share\\dir\\f.txt", nullptr},
      {L"\\\\server\\share\\dir\\*", L"C:\\", L"\\\\server\\share\\dir\\*", nullptr},
      {L"a.txt", L"C:\\Users\\me", L"C:\\Users\\me\\a.txt", nullptr},
      {L"*.tmp", L"C:\\Users\\me", L"C:\\Users\\me\\*.tmp", nullptr},
      {L"*", L"C:\\Users", L"C:\\Users\\*", nullptr},
      {L"C:\\foo\\*", L"C:\\Users\\me", L"C:\\foo\\*", nullptr},
      {L"C:/Users/me/a.txt", L"C:\\", L"C:\\Users\\me\\a.txt", nullptr},
      {L"dir\\", L"C:\\Users\\me", L"C:\\Users\\me\\dir", nullptr},
      {L"D:x", L"C:\\Users\\me", L"D:\\work\\x", nullptr},
      {L"C:\\a. ", L"C:\\Users\\me", L"C:\\a. ", nullptr},
      {L"C:\\dir\\file.txt:zone", L"C:\\Users\\me", L"C:\\dir\\file.txt:zone", nullptr},
      {L".\\D:", L"C:\\Users\\me", L"C:\\Users\\me\\D:", nullptr},
      {L"-", L"C:\\Users\\me", L"C:\\Users\\me\\-", nullptr},
  };
  for (const PathCase &c : cases) {
    SCOPED_TRACE(WideToUtf8(c.given) + " in " + WideToUtf8(c.current));
    // The current folder reaches the resolver only through the maker, so no row depends on where
    // the test itself is run.
    const CliPath resolved = ResolveCliPath(c.given, MakerIn(c.current));
    if (c.taken) {
      EXPECT_EQ(resolved.refused, "");
      // Both sides go to UTF-8 so that a failure prints readable paths.
      EXPECT_EQ(WideToUtf8(resolved.absolute), WideToUtf8(c.taken));
    } else {
      // Also fails when the path was wrongly taken: the reason is then empty and holds no
      // fragment.
      EXPECT_NE(resolved.refused.find(c.refused), std::string::npos) << resolved.refused;
      // A refused path comes back with no absolute form, so there is none that could be used by
      // mistake.
      EXPECT_EQ(resolved.absolute, L"");
    }
  }
}

// Tells whether the log is the item itself or lies below it, which would make an erase of the item
// reach the log.
TEST(CliPaths, TheLogInsideAnItem) {
  struct Case {
    const wchar_t *log, *item;
    // folder says what the item is. Only a folder can hold the log, so "C:\d" contains
    // "C:\d\lg.jsonl" when it is a folder and not when it is a file.
    bool folder, inside;
  };
  // A shared beginning is not enough; the match has to end at a separator. "C:\dd\lg.jsonl" starts
  // with "C:\d", but a "d" follows where a backslash is needed, so it is outside. An item written
  // "C:\D\", with its own closing backslash, still holds the log.
  const Case cases[] = {
      {L"C:\\d\\lg.jsonl", L"C:\\d\\lg.jsonl", false, true},
      {L"C:\\d\\lg.jsonl", L"c:\\D\\LG.JSONL", false, true},
      {L"C:\\d\\lg.jsonl", L"C:\\d", true, true},
      {L"C:\\d\\sub\\lg.jsonl", L"C:\\D\\", true, true},
      {L"C:\\d\\lg.jsonl", L"C:\\d", false, false}, // a file "d" holds nothing
      {L"C:\\d\\lg.jsonl", L"C:\\dd", true, false},
      {L"C:\\dd\\lg.jsonl", L"C:\\d", true, false},
      {L"C:\\d\\lg.jsonl", L"C:\\d\\lg.jsonl.bak", false, false},
      {L"C:\\d\\lg.jsonl", L"C:\\d\\lg.json", false, false},
      {L"\\\\s\\share\\lg", L"\\\\S\\SHARE\\LG", false, true},
  };
  // The case folding is handed in by the caller. With FoldAscii, "c:\D\LG.JSONL" and
  // "C:\d\lg.jsonl" are one path.
  for (const Case &c : cases)
    EXPECT_EQ(PathIsOrIsInside(c.log, c.item, c.folder, FoldAscii), c.inside)
        << WideToUtf8(c.log) << " in " << WideToUtf8(c.item);
}

TEST(CliPaths, EveryLogLineNamesItsRun) {
  // The fields run from year down to millisecond, and a last number is written in hex. Parts are
  // padded with zeros to a fixed width: month 1 becomes "01" and 15 milliseconds "015".
  const std::string id = RunIdText(RunStart{2027, 1, 3, 2, 0, 5, 15, 0x1a2c});
  EXPECT_EQ(id, "2027-01-03T02:00:05.015Z-1a2c");
  // Filled by position: 15 is the bytes and 0 the other names. The closing braces leave later
  // fields empty, and the line expected below has no keys for them.
  JsonRecord record{L"C:\\d\\a.txt", "file", "erased", "", 15, 0, {}, {}};
  // The run goes in front of the keys that a line without a run has, so lines of several runs in
  // one log can be told apart. Each backslash of the path is doubled, as JSON requires.
  EXPECT_EQ(JsonLineOfRun(id, record),
            "{\"run\":\"2027-01-03T02:00:05.015Z-1a2c\",\"path\":\"C:\\\\d\\\\a.txt\","
            "\"kind\":\"file\",\"result\":\"erased\",\"reason\":\"\",\"bytes\":15,"
            "\"other_names\":0}\n");
}

} // namespace
} // namespace vanix
