#pragma once

#include <cstdint>
#include <string>

namespace vanix {

// Size units of the file list's Size column, smallest first.
extern const char *const kSizeUnits[5];

// The short size text of the file list: "1023 b.", "1.5 Kb.", "1E003 Kb.",
// "1000 Kb.". The decimal separator is the user's, passed in by the caller.
std::string FormatFileSize(std::int64_t size, char decimalSeparator = '.');

} // namespace vanix
