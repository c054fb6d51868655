#pragma once

// The console program's command line, read without any system call:
//   vanixc [options] [--] PATH...
// A usage error names what is wrong; nothing is touched after one.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/CliPaths.h"

namespace vanix {

struct CliOptions {
  bool recursive = false;    // -r: folders are taken, their files and then the emptied folders
  std::optional<int> passes; // -p 1|3; empty: the setting
  bool dryRun = false;       // -n, --dry-run
  bool quiet = false;        // -q: no progress (errors are always shown)
  bool verbose = false;      // -v: one line per file
  std::optional<std::wstring> freeSpaceDrive; // --free-space D: as "D:"
  std::optional<std::wstring> logFile;        // --log FILE: JSON lines
  bool atNextSignIn = false;                  // --at-next-sign-in: the files are erased at the next sign-in
  bool recycleBin = false;                    // --recycle-bin: the current user's Recycle Bin items as well
  std::optional<std::string> signInRun;       // --sign-in-run SHA256: the run Vanix registers for the sign-in
  bool help = false;
  bool version = false;
  std::vector<std::wstring> paths;
};

struct CliParse {
  CliOptions options;
  std::string error; // empty when the command line is good (UTF-8)
  bool ok() const { return error.empty(); }
};

// The arguments after the program's name. Short options may be bundled
// ("-rq"); an option's value follows it ("-p 3", "-p3", "--passes=3",
// "--log FILE", "--log=FILE"). "--" ends the options: every later argument is
// a path, also one that starts with "-". "/?" is asked for help.
CliParse ParseCliArguments(const std::vector<std::wstring> &arguments);

// "D:", "d:\" or "D:/" as "D:"; empty for anything else.
std::optional<std::wstring> DriveOfFreeSpaceArgument(std::wstring_view argument);

} // namespace vanix
