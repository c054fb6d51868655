#pragma once

// The cleaners of the identification: what turns a field of a version
// resource into a product, company or version text. Windows-free.
#include <string>
#include <string_view>

namespace vanix {

// Both cleaners repeat their round until it changes nothing.
std::string CleanUpProductText(const std::string &input);
std::string CleanUpCopyrightText(const std::string &input);

// Digits and dots from the start of a text, commas read as dots, spaces skipped.
std::string LeadingVersionDigits(std::string_view text);
bool IsDigitsAndDots(std::string_view text);
bool IsUsableVersionText(const std::string &text);
// A dotted version of fewer than four numbers padded with ".0".
std::string PadToFourNumbers(std::string text);

// The last word of a name counts as a version word ("2.5", "V2", "v1.0", not "2010").
bool IsVersionWord(std::string_view word);

} // namespace vanix
