/*
 * Cuts the folder part from a path and adds trailing backslashes, working on the text alone
 * without asking the file system. The three folder functions differ only in the separators they
 * hand to UpToLast.
 */
#include "util/TextAndPath.h"

namespace vanix {
namespace {

std::string UpToLast(std::string_view path, std::string_view separators) {
  const std::size_t at = path.find_last_of(separators);
  return at == std::string_view::npos ? std::string() : std::string(path.substr(0, at + 1));
}

} // namespace

std::string LowerAscii(std::string_view text) {
  std::string result(text);
  for (char &c : result)
    c = LowerAsciiChar(c);
  return result;
}

std::string FolderUpToBackslash(std::string_view path) { return UpToLast(path, "\\"); }

std::string FolderUpToBackslashOrColon(std::string_view path) { return UpToLast(path, "\\:"); }

std::string FolderUpToAnySeparator(std::string_view path) { return UpToLast(path, "\\/:"); }

// Only a backslash counts as an ending, so "a/" becomes "a/\" and "C:" becomes "C:\".
std::string WithTrailingBackslash(std::string_view path) {
  std::string result(path);
  if (result.empty() || result.back() != '\\')
    result += '\\';
  return result;
}

std::string WithTrailingBackslashUnlessEmpty(std::string_view path) {
  return path.empty() ? std::string() : WithTrailingBackslash(path);
}

} // namespace vanix
