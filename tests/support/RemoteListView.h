#pragma once

// Reading a list view that belongs to another process: its messages carry
// pointers, so the item buffer lives in that process's memory.
#include <windows.h>

#include <string>
#include <vector>

namespace vanix::test {

// The texts of one column, top row first; empty when the list cannot be read.
std::vector<std::wstring> RemoteListColumn(HWND list, int column);

} // namespace vanix::test
