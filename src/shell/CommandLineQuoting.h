#pragma once

// Building a command line from arguments, the inverse of how the C runtime
// and CommandLineToArgvW split one.
#include <string>

namespace vanix {

// The argument as it must stand in a command line to be read back unchanged:
// as it is when it has no blank, tab or double quote (and is not empty),
// otherwise in double quotes, with the backslashes before a quote (the
// closing one too) doubled and the inner quotes escaped.
std::wstring QuoteCommandLineArgument(const std::wstring &argument);

} // namespace vanix
