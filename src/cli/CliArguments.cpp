#include "cli/CliArguments.h"

#include "erase/SignInList.h"
#include "shell/WidePath.h"

namespace vanix {
namespace {

bool IsAsciiLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }

bool StartsWithNoCase(std::wstring_view text, std::wstring_view prefix) {
  if (text.size() < prefix.size())
    return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    wchar_t a = text[i], b = prefix[i];
    if (a >= L'a' && a <= L'z')
      a = static_cast<wchar_t>(a - L'a' + L'A');
    if (b >= L'a' && b <= L'z')
      b = static_cast<wchar_t>(b - L'a' + L'A');
    if (a != b)
      return false;
  }
  return true;
}

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

// "\\server\share" or "\\server\share\" (no further part).
bool IsShareRoot(std::wstring_view path) {
  if (path.size() < 5 || !IsSeparator(path[0]) || !IsSeparator(path[1]))
    return false;
  std::size_t parts = 0;
  std::size_t i = 2;
  while (i < path.size()) {
    const std::size_t start = i;
    while (i < path.size() && !IsSeparator(path[i]))
      ++i;
    if (i > start)
      ++parts;
    else if (i < path.size() - 1)
      return false; // "\\server\\share": an empty part
    ++i;
  }
  return parts <= 2;
}

class Parser {
public:
  explicit Parser(const std::vector<std::wstring> &arguments) : arguments_(arguments) {}

  CliParse Run() {
    bool optionsEnded = false;
    for (next_ = 0; next_ < arguments_.size() && result_.ok();) {
      const std::wstring &argument = arguments_[next_++];
      if (optionsEnded || argument.size() < 2 || argument[0] != L'-') {
        if (argument == L"/?")
          result_.options.help = true;
        else
          result_.options.paths.push_back(argument);
      } else if (argument == L"--") {
        optionsEnded = true;
      } else if (argument.starts_with(L"--")) {
        LongOption(argument.substr(2));
      } else {
        ShortOptions(argument.substr(1));
      }
    }
    if (result_.ok())
      CheckTogether();
    return result_;
  }

private:
  void Fail(std::string text) {
    if (result_.ok())
      result_.error = std::move(text);
  }

  // The value of an option: the rest of its argument, else the next argument.
  std::optional<std::wstring> Value(const std::string &name, std::optional<std::wstring> attached) {
    if (attached)
      return attached;
    if (next_ >= arguments_.size()) {
      Fail(name + " needs a value");
      return std::nullopt;
    }
    return arguments_[next_++];
  }

  void Passes(const std::wstring &value) {
    if (value == L"1" || value == L"3")
      result_.options.passes = value == L"1" ? 1 : 3;
    else
      Fail("-p takes 1 or 3 passes, not '" + WideToUtf8(value) + "'");
  }

  void LongOption(const std::wstring &text) {
    const std::size_t equals = text.find(L'=');
    const std::wstring name = text.substr(0, equals);
    std::optional<std::wstring> attached;
    if (equals != std::wstring::npos)
      attached = text.substr(equals + 1);
    CliOptions &options = result_.options;
    const bool takesValue =
        name == L"passes" || name == L"log" || name == L"free-space" || name == L"sign-in-run";
    if (attached && !takesValue) {
      Fail("--" + WideToUtf8(name) + " takes no value");
      return;
    }
    if (name == L"recursive")
      options.recursive = true;
    else if (name == L"dry-run")
      options.dryRun = true;
    else if (name == L"quiet")
      options.quiet = true;
    else if (name == L"verbose")
      options.verbose = true;
    else if (name == L"help")
      options.help = true;
    else if (name == L"version")
      options.version = true;
    else if (name == L"at-next-sign-in")
      options.atNextSignIn = true;
    else if (name == L"sign-in-run") {
      if (auto value = Value("--sign-in-run", attached)) {
        options.signInRun = WideToUtf8(*value);
        if (!IsSha256Hex(*options.signInRun))
          Fail("--sign-in-run takes the SHA-256 of the list that Vanix wrote");
      }
    } else if (name == L"passes") {
      if (auto value = Value("--passes", attached))
        Passes(*value);
    } else if (name == L"log") {
      if (auto value = Value("--log", attached)) {
        if (value->empty())
          Fail("--log needs a file name");
        options.logFile = *value;
      }
    } else if (name == L"free-space") {
      if (auto value = Value("--free-space", attached)) {
        options.freeSpaceDrive = DriveOfFreeSpaceArgument(*value);
        if (!options.freeSpaceDrive)
          Fail("--free-space takes a drive letter such as D:, not '" + WideToUtf8(*value) + "'");
      }
    } else {
      Fail("unknown option --" + WideToUtf8(name));
    }
  }

  void ShortOptions(const std::wstring &letters) {
    CliOptions &options = result_.options;
    for (std::size_t i = 0; i < letters.size() && result_.ok(); ++i) {
      switch (letters[i]) {
      case L'r':
        options.recursive = true;
        break;
      case L'n':
        options.dryRun = true;
        break;
      case L'q':
        options.quiet = true;
        break;
      case L'v':
        options.verbose = true;
        break;
      case L'h':
      case L'?':
        options.help = true;
        break;
      case L'p': {
        std::optional<std::wstring> attached;
        if (i + 1 < letters.size())
          attached = letters.substr(i + 1);
        if (auto value = Value("-p", attached))
          Passes(*value);
        return;
      }
      default:
        Fail("unknown option -" + WideToUtf8(std::wstring(1, letters[i])));
      }
    }
  }

  void CheckTogether() {
    const CliOptions &options = result_.options;
    if (options.help || options.version)
      return;
    const bool otherWork = options.recursive || options.dryRun || options.passes || options.freeSpaceDrive ||
                           options.logFile || options.atNextSignIn;
    if (options.quiet && options.verbose)
      Fail("-q and -v cannot be used together");
    else if (options.signInRun && (otherWork || !options.paths.empty()))
      Fail("--sign-in-run takes no path and no other option");
    else if (options.atNextSignIn &&
             (options.recursive || options.dryRun || options.passes || options.freeSpaceDrive))
      Fail("--at-next-sign-in takes files only, erased as Vanix always erases them (no -r, -n, -p or "
           "--free-space)");
    else if (options.paths.empty() && !options.freeSpaceDrive && !options.signInRun)
      Fail("no path given");
  }

  const std::vector<std::wstring> &arguments_;
  std::size_t next_ = 0;
  CliParse result_;
};

} // namespace

CliParse ParseCliArguments(const std::vector<std::wstring> &arguments) { return Parser(arguments).Run(); }

std::string RefusedPathReason(std::wstring_view given) {
  if (given.empty())
    return "an empty path";
  // The system reads a slash as a backslash in these prefixes too.
  std::wstring normal(given);
  for (wchar_t &c : normal)
    if (c == L'/')
      c = L'\\';
  const std::wstring_view path = normal;
  if (StartsWithNoCase(path, L"\\\\.\\") || StartsWithNoCase(path, L"\\??\\") ||
      StartsWithNoCase(path, L"\\\\?\\GLOBALROOT") || StartsWithNoCase(path, L"\\\\?\\Volume{"))
    return "is a device or volume path, not a file";
  // The path without its "\\?\" prefix, and as a share path when it names one.
  std::wstring_view plain = path;
  std::wstring share(path);
  if (StartsWithNoCase(path, L"\\\\?\\UNC\\")) {
    plain = {};
    share = L"\\\\" + std::wstring(path.substr(8));
  } else if (StartsWithNoCase(path, L"\\\\?\\")) {
    plain = path.substr(4);
    share.clear();
  }
  if (plain.size() == 2 && IsAsciiLetter(plain[0]) && plain[1] == L':')
    return "is a drive, not a file (a bare drive letter is never taken)";
  if (plain.size() == 3 && IsAsciiLetter(plain[0]) && plain[1] == L':' && IsSeparator(plain[2]))
    return "is the root folder of a drive, which is never taken";
  if (IsShareRoot(share))
    return "is the root folder of a share, which is never taken";
  return {};
}

std::optional<std::wstring> DriveOfFreeSpaceArgument(std::wstring_view argument) {
  if ((argument.size() == 2 || (argument.size() == 3 && IsSeparator(argument[2]))) &&
      IsAsciiLetter(argument[0]) && argument[1] == L':') {
    wchar_t letter = argument[0];
    if (letter >= L'a' && letter <= L'z')
      letter = static_cast<wchar_t>(letter - L'a' + L'A');
    return std::wstring{letter, L':'};
  }
  return std::nullopt;
}

} // namespace vanix
