#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vanix {

// The names an Explorer-style multi-select file dialog returns in its buffer:
// either one full path, or the folder followed by the bare names, each ended
// by a NUL and the whole ended by a second NUL. Answers full paths, in order.
std::vector<std::wstring> SplitOpenFileNames(std::wstring_view buffer);

} // namespace vanix
