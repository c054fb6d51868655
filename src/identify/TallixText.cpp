/*
 * Implements the replace, token and affix helpers. The public replace functions share one loop and
 * differ in how it treats case and in whether it stops after the first hit. The affix removers
 * walk a list and hand each entry to a helper that removes a single affix.
 */
#include "identify/TallixText.h"

#include "util/OrmandText.h"
#include "util/TextAndPath.h"

#include <algorithm>

namespace vanix {

namespace {

std::size_t FindText(std::string_view text, std::string_view needle, std::size_t from) {
  if (needle.empty() || text.size() < needle.size())
    return std::string_view::npos;
  for (std::size_t i = from; i + needle.size() <= text.size(); ++i) {
    std::size_t j = 0;
    while (j < needle.size() && LowerAsciiChar(text[i + j]) == LowerAsciiChar(needle[j]))
      ++j;
    if (j == needle.size())
      return i;
  }
  return std::string_view::npos;
}

std::string Replace(std::string_view text, std::string_view from, std::string_view to, bool ignoreCase,
                    bool all) {
  // An empty search text would be found at the same position for ever, so the text is returned
  // unchanged.
  if (from.empty())
    return std::string(text);
  std::string result;
  std::size_t at = 0;
  for (;;) {
    const std::size_t hit = ignoreCase ? FindText(text, from, at) : text.find(from, at);
    if (hit == std::string_view::npos)
      break;
    result.append(text.substr(at, hit - at)).append(to);
    // The search goes on behind the hit in the source text, so inserted text is not searched
    // again: "a" to "aa" turns "aba" into "aabaa".
    at = hit + from.size();
    if (!all)
      break;
  }
  result.append(text.substr(at));
  return result;
}

} // namespace

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to) {
  return Replace(text, from, to, false, true);
}

std::string ReplaceAllText(std::string_view text, std::string_view from, std::string_view to) {
  return Replace(text, from, to, true, true);
}

std::string ReplaceFirstText(std::string_view text, std::string_view from, std::string_view to) {
  return Replace(text, from, to, true, false);
}

std::size_t Position(std::string_view needle, std::string_view text) {
  if (needle.empty())
    return 0;
  const std::size_t at = text.find(needle);
  return at == std::string_view::npos ? 0 : at + 1;
}

std::string LastToken(std::string_view text, std::string_view delimiters) {
  return GetToken(text, CountTokens(text, delimiters) - 1, delimiters);
}

std::string RemoveSuffixes(std::string text, std::initializer_list<std::string_view> suffixes) {
  // The order of the list matters, because each suffix is tested once against what the earlier
  // removals left: "App Pro x64" loses both words when " x64" is listed before " Pro", but just "
  // x64" the other way round.
  for (std::string_view suffix : suffixes)
    text = RemoveSuffixText(text, suffix);
  return text;
}

std::string RemovePrefixes(std::string text, std::initializer_list<std::string_view> prefixes) {
  for (std::string_view prefix : prefixes)
    text = RemovePrefixText(text, prefix);
  return text;
}

bool EqualsAnyText(const std::string &text, std::initializer_list<std::string_view> candidates) {
  return std::any_of(candidates.begin(), candidates.end(),
                     [&](std::string_view candidate) { return SameText(text, candidate); });
}

} // namespace vanix
