#include "cli/CliArguments.h"

#include "erase/run/SignInList.h"
#include "shell/WidePath.h"

namespace vanix {
namespace {

bool IsAsciiLetter(wchar_t c) { return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z'); }

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

class Parser {
public:
  explicit Parser(const std::vector<std::wstring> &arguments) : arguments_(arguments) {}

  // Meant for one call per object: the cursor starts again at 0, but the result keeps its paths,
  // so a second call would list them twice.
  CliParse Run() {
    bool optionsEnded = false;
    for (next_ = 0; next_ < arguments_.size() && result_.ok();) {
      const std::wstring &argument = arguments_[next_++];
      // An empty argument or a lone "-" is too short to be an option and is kept as a path.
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
    // Only the first error is kept, so callers may carry on after a failure without hiding its
    // cause.
    if (result_.ok())
      result_.error = std::move(text);
  }

  // The value of an option: the rest of its argument, else the next argument.
  std::optional<std::wstring> Value(const std::string &name, std::optional<std::wstring> attached) {
    // An attached value wins even when it is empty: "--log=" yields an empty text and does not
    // take the next argument.
    if (attached)
      return attached;
    if (next_ >= arguments_.size()) {
      Fail(name + " needs a value");
      return std::nullopt;
    }
    // The next argument is taken whatever it looks like, so "--log -q" names a file "-q" and does
    // not set quiet.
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
    else if (name == L"recycle-bin")
      options.recycleBin = true;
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
      // The value takes the rest of the bundle, so "p" must come last: "-rp3" sets recursive and 3
      // passes, while "-pr" fails on the value "r".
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
                           options.logFile || options.atNextSignIn || options.recycleBin;
    if (options.quiet && options.verbose)
      Fail("-q and -v cannot be used together");
    else if (options.signInRun && (otherWork || !options.paths.empty()))
      Fail("--sign-in-run takes no path and no other option");
    else if (options.atNextSignIn &&
             (options.recursive || options.dryRun || options.passes || options.freeSpaceDrive))
      Fail("--at-next-sign-in takes files only, erased as Vanix always erases them (no -r, -n, -p or "
           "--free-space)");
    else if (options.atNextSignIn && options.recycleBin)
      Fail("--at-next-sign-in takes files only, not the Recycle Bin");
    else if (options.paths.empty() && !options.freeSpaceDrive && !options.signInRun && !options.recycleBin)
      Fail("no path given");
  }

  // A reference, not a copy: the caller's list must outlive the parser.
  const std::vector<std::wstring> &arguments_;
  std::size_t next_ = 0;
  CliParse result_;
};

} // namespace

CliParse ParseCliArguments(const std::vector<std::wstring> &arguments) { return Parser(arguments).Run(); }

std::optional<std::wstring> DriveOfFreeSpaceArgument(std::wstring_view argument) {
  // The size is tested first because indexing past the end of a view is undefined.
  if ((argument.size() == 2 || (argument.size() == 3 && IsSeparator(argument[2]))) &&
      IsAsciiLetter(argument[0]) && argument[1] == L':') {
    wchar_t letter = argument[0];
    if (letter >= L'a' && letter <= L'z')
      letter = static_cast<wchar_t>(letter - L'a' + L'A');
    // Braces build the two-character text, so "d:/" gives "D:"; parentheses would read the letter
    // as a count and give 68 colons.
    return std::wstring{letter, L':'};
  }
  return std::nullopt;
}

} // namespace vanix
