#pragma once

// Small text helpers of the identification on top of the shared text
// functions. ASCII case only, as everywhere in the identification.
#include <initializer_list>
#include <string>
#include <string_view>

#include "util/TextAndPath.h"

namespace vanix {

// Every occurrence of from replaced, case-sensitive.
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);
// Every occurrence of from replaced, ignoring ASCII case.
std::string ReplaceAllText(std::string_view text, std::string_view from, std::string_view to);
// The first occurrence of from replaced, ignoring ASCII case.
std::string ReplaceFirstText(std::string_view text, std::string_view from, std::string_view to);
// 1-based position of the needle (case-sensitive), 0 when absent or empty.
std::size_t Position(std::string_view needle, std::string_view text);
// The last token of a text at the delimiters (empty for an empty text).
std::string LastToken(std::string_view text, std::string_view delimiters);
// Each suffix (prefix) in turn removed where the text ends (starts) with it, ignoring ASCII case.
std::string RemoveSuffixes(std::string text, std::initializer_list<std::string_view> suffixes);
std::string RemovePrefixes(std::string text, std::initializer_list<std::string_view> prefixes);
// The text equals one of the candidates, ignoring ASCII case.
bool EqualsAnyText(const std::string &text, std::initializer_list<std::string_view> candidates);

} // namespace vanix
