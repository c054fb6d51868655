/*
 * Runs small path and case helpers through one table, which works because they share a signature:
 * a string view in, a new string out. Each row carries the function to call, so a new case needs
 * only a new row. Repeating the same input for several helpers shows where they differ:
 * "C:\Apps/vanix.exe" gives "C:\" when the slash is no separator and "C:\Apps/" when it is.
 */
#include "util/TextAndPath.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace vanix {
namespace {

using Helper = std::string (*)(std::string_view);

// The views point at string literals, which live as long as the program, so the table can be
// constexpr and own nothing.
struct HelperCase {
  // The helper's name as text, needed for the failure message because a function pointer prints no
  // name.
  const char *helper;
  Helper function;
  std::string_view input;
  std::string_view expected;
};

// Each helper at its edges: which separators a folder part stops at, what an
// empty path becomes, which bytes change case.
constexpr HelperCase kCases[] = {
    {"FolderUpToBackslash", FolderUpToBackslash, "C:\\Apps\\Vanix\\vanix.exe", "C:\\Apps\\Vanix\\"},
    {"FolderUpToBackslash", FolderUpToBackslash, "\\\\server\\share\\", "\\\\server\\share\\"},
    {"FolderUpToBackslash", FolderUpToBackslash, "C:vanix.exe", ""},
    {"FolderUpToBackslash", FolderUpToBackslash, "C:\\Apps/vanix.exe", "C:\\"},
    {"FolderUpToBackslash", FolderUpToBackslash, "vanix.exe", ""},
    {"FolderUpToBackslash", FolderUpToBackslash, "", ""},
    {"FolderUpToBackslashOrColon", FolderUpToBackslashOrColon, "C:\\Apps\\Vanix\\vanix.exe",
     "C:\\Apps\\Vanix\\"},
    {"FolderUpToBackslashOrColon", FolderUpToBackslashOrColon, "C:vanix.exe", "C:"},
    {"FolderUpToBackslashOrColon", FolderUpToBackslashOrColon, "C:\\Apps/vanix.exe", "C:\\"},
    {"FolderUpToBackslashOrColon", FolderUpToBackslashOrColon, "vanix.exe", ""},
    {"FolderUpToBackslashOrColon", FolderUpToBackslashOrColon, "", ""},
    {"FolderUpToAnySeparator", FolderUpToAnySeparator, "C:\\Apps/vanix.exe", "C:\\Apps/"},
    {"FolderUpToAnySeparator", FolderUpToAnySeparator, "C:/Apps\\Logs\\Vanix.log", "C:/Apps\\Logs\\"},
    {"FolderUpToAnySeparator", FolderUpToAnySeparator, "C:Vanix.log", "C:"},
    {"FolderUpToAnySeparator", FolderUpToAnySeparator, "Vanix.log", ""},
    {"WithTrailingBackslash", WithTrailingBackslash, "C:\\x", "C:\\x\\"},
    {"WithTrailingBackslash", WithTrailingBackslash, "C:\\x\\", "C:\\x\\"},
    {"WithTrailingBackslash", WithTrailingBackslash, "C:\\x/", "C:\\x/\\"},
    {"WithTrailingBackslash", WithTrailingBackslash, "", "\\"},
    {"WithTrailingBackslashUnlessEmpty", WithTrailingBackslashUnlessEmpty, "C:\\x", "C:\\x\\"},
    {"WithTrailingBackslashUnlessEmpty", WithTrailingBackslashUnlessEmpty, "C:\\x\\", "C:\\x\\"},
    {"WithTrailingBackslashUnlessEmpty", WithTrailingBackslashUnlessEmpty, "", ""},
    {"LowerAscii", LowerAscii, "Trelvik VANIX 4.1", "trelvik vanix 4.1"},
    {"LowerAscii", LowerAscii, "@AZ[`az{", "@az[`az{"},   // neighbours of the letters stay
    {"LowerAscii", LowerAscii, "\xC9T\xC9", "\xC9t\xC9"}, // accented letters stay
    {"LowerAscii", LowerAscii, "", ""},
};

// The folder helpers keep the separator they stop at and return an empty string when there is
// none. WithTrailingBackslash looks for a backslash only, so "C:\x/" still gains one, and it turns
// an empty path into "\", the case its UnlessEmpty variant leaves empty.
TEST(TextAndPath, EachHelperAtItsEdges) {
  for (const HelperCase &c : kCases)
    EXPECT_EQ(c.function(c.input), c.expected) << c.helper << "(\"" << c.input << "\")";
}

} // namespace
} // namespace vanix
