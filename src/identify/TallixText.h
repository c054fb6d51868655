#pragma once

// Small text helpers of the identification on top of the shared text
// functions. ASCII case only, as everywhere in the identification.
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

} // namespace vanix
