#pragma once

// Wildcards in the last part of a path ("*.tmp", "report?.docx"), matched by
// the program itself: the system's own search also matches short 8.3 names
// and reads "*.htm" as matching "a.htmlx", which a user never means.
#include <string>
#include <string_view>

namespace vanix {

// True when the text holds "*" or "?".
bool HasWildcard(std::wstring_view text);

// "*" matches any run of characters (none too), "?" exactly one. Letters are
// compared with `fold` applied to both sides (the file system ignores case);
// the default folds ASCII letters only.
using CharFold = wchar_t (*)(wchar_t);
wchar_t FoldAscii(wchar_t c);
bool WildcardMatch(std::wstring_view pattern, std::wstring_view name, CharFold fold = FoldAscii);

} // namespace vanix
