#pragma once

// Runs another product's executable to read what it prints: the path is
// quoted and given as the program to start (no search path), no window is
// shown, the run is ended after a time limit and the output is capped.
#include <cstddef>
#include <string>
#include <vector>

namespace vanix {

struct ProgramOutputLimits {
  unsigned long timeoutMs = 5000;
  std::size_t maxBytes = 64 * 1024;
};

// Standard output and standard error together, as the program wrote them;
// empty when it could not be started. A program still running at the time
// limit is ended, and what it wrote until then is returned.
std::string RunProgramForOutput(const std::string &exe, const std::vector<std::string> &args,
                                const ProgramOutputLimits &limits = {});

} // namespace vanix
