#include "shell/WidePath.h"

#include <algorithm>

#include <cstdint>
#include <vector>

namespace vanix {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Expects a valid code point; the callers replace surrogates and values above 0x10FFFF first. Each
// following byte carries six bits: U+20AC becomes E2 82 AC.
void AppendUtf8(std::string &out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

void AppendWide(std::wstring &out, char32_t code) {
  if constexpr (sizeof(wchar_t) == 2) {
    if (code >= 0x10000) {
      // Splits the code into two 10-bit halves: U+1F600 leaves 0xF600, whose upper bits 0x3D give
      // D83D and lower bits 0x200 give DE00. Where wchar_t is wider, the code goes out as one
      // unit.
      code -= 0x10000;
      out += static_cast<wchar_t>(0xD800 + (code >> 10));
      out += static_cast<wchar_t>(0xDC00 + (code & 0x3FF));
      return;
    }
  }
  out += static_cast<wchar_t>(code);
}

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }
bool IsDriveLetter(wchar_t c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }
bool HasDrivePrefix(std::wstring_view path) {
  return path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == L':';
}
bool IsExtendedForm(std::wstring_view path) { return path.substr(0, 4) == L"\\\\?\\"; }

// The root of an absolute path ("C:\" or "\\server\share\") and the rest.
// Empty root when the path is not absolute or the UNC share is missing.
std::wstring_view RootOf(std::wstring_view path) {
  // The separator is required: "C:" and "C:name" depend on the drive's current folder and so have
  // no root here.
  if (HasDrivePrefix(path) && path.size() >= 3 && IsSeparator(path[2]))
    return path.substr(0, 3);
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    std::size_t at = 2;
    // Takes the server, then the share, each with the separator after it if there is one.
    // "\\srv\data\x" gives "\\srv\data\"; "\\srv" stops at the empty share and gives no root.
    for (int part = 0; part < 2; ++part) {
      const std::size_t begin = at;
      while (at < path.size() && !IsSeparator(path[at]))
        ++at;
      if (at == begin)
        return {};
      if (at < path.size())
        ++at;
    }
    return path.substr(0, at);
  }
  return {};
}

// Root with backslashes only and a separator at its end.
std::wstring NormalisedRoot(std::wstring_view root) {
  std::wstring out(root);
  for (wchar_t &c : out)
    if (c == L'/')
      c = L'\\';
  // The root must not be empty, or back() would be undefined; the caller passes only roots that
  // RootOf has found. "\\srv\data" gets its final backslash here.
  if (out.back() != L'\\')
    out += L'\\';
  return out;
}

// Appends the components of `relative` to `parts`, resolving "." and "..";
// false when ".." would climb above the root.
bool PushComponents(std::vector<std::wstring> &parts, std::wstring_view relative) {
  std::size_t at = 0;
  // The end position is included, so a path that ends in a separator yields one last empty part.
  // Empty parts are skipped, which folds repeated separators and drops a trailing one: "a\\b\"
  // gives "a" and "b".
  while (at <= relative.size()) {
    std::size_t end = at;
    while (end < relative.size() && !IsSeparator(relative[end]))
      ++end;
    const std::wstring_view part = relative.substr(at, end - at);
    if (part == L"..") {
      // The parts may already hold the current folder's components, so ".." can climb out of that
      // folder but not past the root.
      if (parts.empty())
        return false;
      parts.pop_back();
    } else if (!part.empty() && part != L".") {
      parts.emplace_back(part);
    }
    at = end + 1;
  }
  return true;
}

} // namespace

std::string WideToUtf8(std::wstring_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t unit = static_cast<char32_t>(text[i]);
    if (sizeof(wchar_t) == 2)
      unit &= 0xFFFF;
    // A pair is consumed as a whole, hence the extra step of i: D83D DE00 gives 0x10000 + 0xF400 +
    // 0x200 = 0x1F600. A high surrogate at the very end of the text counts as a lone one.
    if (IsHighSurrogate(unit) && i + 1 < text.size() && IsLowSurrogate(static_cast<char32_t>(text[i + 1]))) {
      const char32_t low = static_cast<char32_t>(text[++i]);
      AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
    } else if (IsHighSurrogate(unit) || IsLowSurrogate(unit) || unit > 0x10FFFF) {
      AppendUtf8(out, kReplacement);
    } else {
      AppendUtf8(out, unit);
    }
  }
  return out;
}

namespace {

// Decodes UTF-8; counts the malformed sequences (each became U+FFFD).
std::wstring DecodeUtf8(std::string_view text, std::size_t &malformed) {
  std::wstring out;
  out.reserve(text.size());
  malformed = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<std::uint8_t>(text[i]);
    std::size_t extra = 0;
    char32_t code = 0;
    // The smallest code that needs this many bytes. It rejects overlong forms: C0 AF decodes to
    // 0x2F, which is below 0x80.
    char32_t minimum = 0;
    if (lead < 0x80) {
      code = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      extra = 1, code = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2, code = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3, code = lead & 0x07, minimum = 0x10000;
    } else {
      extra = 0, minimum = 1, code = 0; // a byte that starts nothing
    }
    // The length test keeps the loop below from reading past the end when a sequence is cut short.
    bool valid = minimum != 1 && i + extra < text.size();
    for (std::size_t k = 1; valid && k <= extra; ++k) {
      const auto next = static_cast<std::uint8_t>(text[i + k]);
      if ((next & 0xC0) != 0x80)
        valid = false;
      else
        code = (code << 6) | (next & 0x3F);
    }
    if (!valid || code < minimum || code > 0x10FFFF || IsHighSurrogate(code) || IsLowSurrogate(code)) {
      AppendWide(out, kReplacement);
      ++malformed;
      // Skipping a single byte saves whatever follows a broken sequence: E2 41 42 gives U+FFFD,
      // "A", "B". A cut-off E2 82 therefore counts as two malformed bytes.
      ++i; // resynchronise on the next byte
      continue;
    }
    AppendWide(out, code);
    i += extra + 1;
  }
  return out;
}

} // namespace

std::wstring Utf8ToWide(std::string_view text) {
  std::size_t malformed = 0;
  return DecodeUtf8(text, malformed);
}

bool IsAbsoluteWidePath(std::wstring_view path) { return IsExtendedForm(path) || !RootOf(path).empty(); }

std::wstring_view WideRootOf(std::wstring_view path) { return RootOf(path); }

std::optional<std::wstring> MakeAbsoluteWidePath(std::wstring_view path, std::wstring_view currentFolder) {
  if (path.empty())
    return std::nullopt;
  if (IsExtendedForm(path))
    return std::wstring(path);
  std::wstring_view root = RootOf(path);
  std::wstring_view rest;
  std::vector<std::wstring> parts;
  if (!root.empty()) {
    rest = path.substr(root.size());
  } else {
    const std::wstring_view currentRoot = RootOf(currentFolder);
    if (currentRoot.empty())
      return std::nullopt;
    if (HasDrivePrefix(path)) {
      // "C:name" is relative to that drive's own current folder: known only
      // when it is the drive of the given folder.
      if (!HasDrivePrefix(currentFolder) || (path[0] | 0x20) != (currentFolder[0] | 0x20))
        return std::nullopt;
      path.remove_prefix(2);
    }
    root = currentRoot;
    if (!path.empty() && IsSeparator(path[0])) {
      rest = path; // rooted on the current drive or share
    } else {
      // The folder's components go in first so that ".." in the path can remove them: "..\c.txt"
      // in "C:\a\b" gives "C:\a\c.txt".
      if (!PushComponents(parts, currentFolder.substr(currentRoot.size())))
        return std::nullopt;
      rest = path;
    }
  }
  if (!PushComponents(parts, rest))
    return std::nullopt;
  std::wstring out = NormalisedRoot(root);
  for (std::size_t k = 0; k < parts.size(); ++k) {
    // The root already ends in a backslash, so separators go only between components. With no
    // components the result is the bare root, such as "C:\".
    if (k)
      out += L'\\';
    out += parts[k];
  }
  return out;
}

std::wstring ExtendedLengthPath(std::wstring_view absolutePath) {
  if (IsExtendedForm(absolutePath))
    return std::wstring(absolutePath);
  // The two leading separators give way to the UNC prefix: "\\srv\data\f" becomes
  // "\\?\UNC\srv\data\f". Other slashes and ".." are left alone, and the system does not resolve
  // them in this form, so they must be gone before.
  if (absolutePath.size() >= 2 && IsSeparator(absolutePath[0]) && IsSeparator(absolutePath[1]))
    return L"\\\\?\\UNC\\" + std::wstring(absolutePath.substr(2));
  return L"\\\\?\\" + std::wstring(absolutePath);
}

std::wstring FileCallPath(std::wstring_view path) {
  return IsAbsoluteWidePath(path) ? ExtendedLengthPath(path) : std::wstring(path);
}

// Cuts at the same separator as WideNameOf, so folder plus name gives the path again: "C:\a\b.txt"
// splits into "C:\a\" and "b.txt".
std::wstring WideFolderOf(std::wstring_view path) {
  const std::size_t slash = path.find_last_of(L"\\/");
  return slash == std::wstring_view::npos ? std::wstring() : std::wstring(path.substr(0, slash + 1));
}

std::wstring WideNameOf(std::wstring_view path) {
  const std::size_t slash = path.find_last_of(L"\\/");
  return std::wstring(slash == std::wstring_view::npos ? path : path.substr(slash + 1));
}

bool SameAsciiTextWide(std::wstring_view a, std::wstring_view b) {
  const auto lower = [](wchar_t c) {
    return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c;
  };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](wchar_t x, wchar_t y) { return lower(x) == lower(y); });
}

std::wstring WithTrailingBackslashUnlessEmpty(std::wstring_view path) {
  std::wstring result(path);
  if (!result.empty() && result.back() != L'\\')
    result += L'\\';
  return result;
}

std::wstring WideChildPath(const std::wstring &folder, const std::wstring &name) {
  // An empty folder gives the bare name; a backslash in front would turn it into a path from the
  // drive's root.
  return folder.empty() || folder.back() == L'\\' ? folder + name : folder + L'\\' + name;
}

} // namespace vanix
