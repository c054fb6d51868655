#include "util/OrmandText.h"

#include "util/TextAndPath.h"

#include <algorithm>

namespace vanix {
namespace {

bool SameAscii(char a, char b) { return LowerAsciiChar(a) == LowerAsciiChar(b); }

bool IsDelimiter(char c, std::string_view delimiters) { return delimiters.find(c) != std::string_view::npos; }

// Where char is signed, bytes from 0x80 up are negative and would count as blanks without the
// cast.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= 0x20; }

bool IsUrlWord(std::string_view word) { return StartsText(word, "http://") || StartsText(word, "https://"); }

} // namespace

bool ContainsText(std::string_view needle, std::string_view text) {
  // std::search finds an empty needle at the start, which would give true for a non-empty text.
  if (needle.empty())
    return false;
  return std::search(text.begin(), text.end(), needle.begin(), needle.end(), SameAscii) != text.end();
}

bool SameText(std::string_view a, std::string_view b) {
  // The sizes must be compared first, because std::equal reads as many bytes from b as a has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), SameAscii);
}

bool StartsText(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && SameText(text.substr(0, prefix.size()), prefix);
}

bool EndsText(std::string_view text, std::string_view suffix) {
  // The length test keeps the subtraction from wrapping below zero.
  return text.size() >= suffix.size() && SameText(text.substr(text.size() - suffix.size()), suffix);
}

bool StartsString(std::string_view text, std::string_view prefix) { return text.starts_with(prefix); }

// Removes one occurrence at most: "aab" without "a" is "ab".
std::string RemovePrefixText(std::string_view text, std::string_view prefix) {
  if (StartsText(text, prefix))
    text.remove_prefix(prefix.size());
  return std::string(text);
}

std::string RemoveSuffixText(std::string_view text, std::string_view suffix) {
  if (EndsText(text, suffix))
    text.remove_suffix(suffix.size());
  return std::string(text);
}

std::string TrimText(std::string_view text) {
  while (!text.empty() && IsBlank(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back()))
    text.remove_suffix(1);
  return std::string(text);
}

std::string StripTrailingUrls(std::string_view text) {
  // While a space is left and the word after the last one is an address:
  // that word goes, and the blanks around what is left. A loop over one view,
  // so a name of many addresses costs one pass, not a call (and a copy) each.
  for (;;) {
    const auto space = text.rfind(' ');
    if (space == std::string_view::npos || !IsUrlWord(text.substr(space + 1)))
      return std::string(text);
    text = text.substr(0, space);
    while (!text.empty() && IsBlank(text.front()))
      text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
      text.remove_suffix(1);
  }
}

std::string LeftChars(std::string_view text, int n) {
  // Clamped as a signed number first, since a negative n converted directly to size_t would become
  // a huge count.
  const auto count =
      static_cast<std::size_t>(std::clamp<long long>(n, 0, static_cast<long long>(text.size())));
  return std::string(text.substr(0, count));
}

std::string RightChars(std::string_view text, int n) {
  const auto count =
      static_cast<std::size_t>(std::clamp<long long>(n, 0, static_cast<long long>(text.size())));
  return std::string(text.substr(text.size() - count));
}

std::int32_t MaxOfTwo(std::int32_t a, std::int32_t b) { return a > b ? a : b; }

// "a,,b" with "," counts 3 and "a," counts 2.
int CountTokens(std::string_view text, std::string_view delimiters) {
  if (text.empty())
    return 0;
  return 1 + static_cast<int>(std::count_if(text.begin(), text.end(),
                                            [delimiters](char c) { return IsDelimiter(c, delimiters); }));
}

// The counter holds the delimiters passed so far, which is the index of the current token. In
// "a,,b" index 2 gives "b" and index 1 an empty string; CountTokens tells an empty token from an
// index past the end.
std::string GetToken(std::string_view text, int index, std::string_view delimiters) {
  std::string result;
  int counter = 0;
  for (char c : text) {
    if (IsDelimiter(c, delimiters))
      ++counter;
    else if (counter == index)
      result += c;
  }
  return result;
}

std::string TextAfter(std::string_view text, std::string_view separator) {
  const auto at = separator.empty() ? std::string_view::npos : text.find(separator);
  return std::string(at == std::string_view::npos ? text : text.substr(at + separator.size()));
}

std::string TextBefore(std::string_view text, std::string_view separator) {
  // An empty separator would be found at position 0 and cut the result down to nothing.
  const auto at = separator.empty() ? std::string_view::npos : text.find(separator);
  return std::string(at == std::string_view::npos ? text : text.substr(0, at));
}

std::string UrlEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string result;
  result.reserve(text.size() * 3);
  for (char c : text) {
    // Unsigned, so that the shift below gives an index from 0 to 15. Byte 0xE9 becomes "%E9".
    const auto byte = static_cast<unsigned char>(c);
    if ((byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
        byte == '-' || byte == '.' || byte == '_') {
      result += c;
    } else {
      result += '%';
      result += kHex[byte >> 4];
      result += kHex[byte & 0x0F];
    }
  }
  return result;
}

std::string FileNameWithoutExtension(std::string_view path) {
  // The folder is cut off before the dot is looked for, so "C:\a.b\file" gives "file". A slash is
  // not a separator here.
  const auto separator = path.find_last_of("\\:");
  const std::string_view name = separator == std::string_view::npos ? path : path.substr(separator + 1);
  return std::string(name.substr(0, name.rfind('.')));
}

std::optional<IntegerText> ScanIntegerText(std::string_view text) {
  IntegerText number;
  std::size_t at = 0;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
    number.negative = text[at] == '-';
    ++at;
  }
  if (at < text.size() && text[at] == '$') {
    number.hexadecimal = true;
    ++at;
  } else if (at + 1 < text.size() && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X')) {
    number.hexadecimal = true;
    at += 2;
  }
  // Catches an empty text as well as a sign or prefix with no digits after it, such as "-" or
  // "0x".
  if (at == text.size())
    return std::nullopt;
  const unsigned base = number.hexadecimal ? 16 : 10;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    unsigned digit;
    if (c >= '0' && c <= '9')
      digit = static_cast<unsigned>(c - '0');
    else if (number.hexadecimal && c >= 'a' && c <= 'f')
      digit = static_cast<unsigned>(c - 'a' + 10);
    else if (number.hexadecimal && c >= 'A' && c <= 'F')
      digit = static_cast<unsigned>(c - 'A' + 10);
    else
      return std::nullopt;
    number.magnitude = number.magnitude * base + digit;
    // Tested after each digit, so the next multiplication starts from at most 32 bits and cannot
    // overflow 64, however long the text is.
    if (number.magnitude > 0xFFFFFFFFull)
      return std::nullopt;
  }
  return number;
}

std::int32_t TextToIntDef(std::string_view text, std::int32_t fallback) {
  std::size_t at = 0;
  while (at < text.size() && text[at] == ' ')
    ++at;
  const std::optional<IntegerText> number = ScanIntegerText(text.substr(at));
  if (!number)
    return fallback;
  // Decimal: the magnitude may reach 2^31 only for a negative number.
  // Hexadecimal: any 32-bit pattern.
  const std::uint64_t limit =
      number->hexadecimal ? 0xFFFFFFFFull : (number->negative ? 0x80000000ull : 0x7FFFFFFFull);
  if (number->magnitude > limit)
    return fallback;
  const auto pattern = static_cast<std::uint32_t>(number->magnitude);
  // Negated as unsigned, because the magnitude 2147483648 has no positive int32 form.
  // "-2147483648" gives the lowest value, and "-$FFFFFFFF" gives 1.
  return static_cast<std::int32_t>(number->negative ? 0u - pattern : pattern);
}

} // namespace vanix
