#pragma once

// Small stateless text functions on ANSI strings (bytes in the system code
// page). Lengths and positions count bytes. The "Text" comparisons ignore
// case for the ASCII letters only: every other byte must match exactly, so the
// result never depends on the user's locale.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vanix {

// True when the needle occurs in the text, ignoring ASCII case. An empty
// needle gives false.
bool ContainsText(std::string_view needle, std::string_view text);
// True when the text begins with the prefix, ignoring ASCII case. An empty
// prefix gives true.
bool StartsText(std::string_view text, std::string_view prefix);
// True when the text ends with the suffix, ignoring ASCII case. An empty
// suffix gives true.
bool EndsText(std::string_view text, std::string_view suffix);
// As StartsText, but case-sensitive.
bool StartsString(std::string_view text, std::string_view prefix);
// Equal texts, ignoring ASCII case.
bool SameText(std::string_view a, std::string_view b);

// The text without the prefix when it starts with it (ignoring ASCII case);
// otherwise the text unchanged.
std::string RemovePrefixText(std::string_view text, std::string_view prefix);
// The text without the suffix when it ends with it (ignoring ASCII case);
// otherwise the text unchanged.
std::string RemoveSuffixText(std::string_view text, std::string_view suffix);

// The text without spaces and control characters (bytes up to 0x20) at either end.
std::string TrimText(std::string_view text);

// The text without the trailing space-separated words that start with
// http:// or https:// (any letter case), and without the blanks before them.
std::string StripTrailingUrls(std::string_view text);

// The first / last n bytes; n below 0 counts as 0, n above the length as the length.
std::string LeftChars(std::string_view text, int n);
std::string RightChars(std::string_view text, int n);

std::int32_t MaxOfTwo(std::int32_t a, std::int32_t b);

// 0 for an empty text; otherwise 1 plus the number of bytes of the text that
// occur in the delimiter set (consecutive delimiters count as empty tokens).
int CountTokens(std::string_view text, std::string_view delimiters);
// The token with the 0-based index; the empty string past the last token.
std::string GetToken(std::string_view text, int index, std::string_view delimiters);

// The part after / before the first occurrence of the separator (case-sensitive);
// the text unchanged when the separator is empty or does not occur.
std::string TextAfter(std::string_view text, std::string_view separator);
std::string TextBefore(std::string_view text, std::string_view separator);

// The text encoded for a query string: letters, digits, "-", "." and "_" stay,
// a space becomes %20, every other byte %XX with upper-case hexadecimal digits.
std::string UrlEncode(std::string_view text);

// The file name part of a path (after the last backslash or colon) up to, not
// including, its last dot; the whole name when it has no dot.
std::string FileNameWithoutExtension(std::string_view path);

// The one integer grammar of the program: an optional sign, then decimal
// digits, or hexadecimal ones after "$", "0x" or "0X", up to the end of the
// text. Nothing (no value) for an empty number, a stray character anywhere or
// a magnitude above 32 bits; each caller applies its own range on top.
struct IntegerText {
  bool negative = false;
  bool hexadecimal = false;
  std::uint64_t magnitude = 0; // at most 0xFFFFFFFF
};
std::optional<IntegerText> ScanIntegerText(std::string_view text);

// The usual text-to-integer conversion: leading spaces skipped, an optional
// sign, decimal digits or hexadecimal ones after "$" or "0x". An empty text, a
// stray character anywhere (trailing ones included) or a value outside the
// 32-bit range gives the fallback. A hexadecimal value up to 0xFFFFFFFF is taken
// as the 32-bit pattern it spells (so $FFFFFFFF is -1).
std::int32_t TextToIntDef(std::string_view text, std::int32_t fallback);

} // namespace vanix
