#pragma once

// The whole console program behind its entry point: vanixc.exe calls it with
// its arguments, and so does a test program that first puts a stream lister
// of its own in place (the platform here lists no named streams).
#include <string>
#include <vector>

namespace vanix {

int RunVanixc(const std::vector<std::wstring> &arguments, const char *versionText);

} // namespace vanix
