#pragma once

// The files to erase at the user's next sign-in, and what became of them:
// two small UTF-8 files in the data folder, written by Vanix and read back
// by it only. Both are outside input when read (another program could have
// written them), so their parsers take nothing but the exact form written
// here, and a list names files only, plainly (IsPlainFilePath).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vanix {

// At most this many files in one list; a longer one is refused whole.
inline constexpr std::size_t kMostSignInFiles = 10000;

std::string FormatSignInList(const std::vector<std::wstring> &paths);
// Nothing when the text is not exactly such a list.
std::optional<std::vector<std::wstring>> ParseSignInList(std::string_view text);

enum class SignInOutcome : std::uint8_t { Erased, StillInUse, Failed };

struct SignInResult {
  std::wstring path;
  SignInOutcome outcome = SignInOutcome::Failed;
  std::string reason; // UTF-8, empty for an erased file
};

// The outcome of one file of the sign-in run from its report.
SignInResult SignInResultOf(const std::wstring &path, bool erased, const std::string &reason);

std::string FormatSignInResults(const std::vector<SignInResult> &results);
std::optional<std::vector<SignInResult>> ParseSignInResults(std::string_view text);

// What the window's row says of it: "Erased at sign-in", "Still in use by
// Notepad (1234)", "Not erased at sign-in: access denied".
std::string SignInRowMessage(const SignInResult &result);
// The status line at the next start: "At sign-in: 2 files erased, 1 still in
// use".
std::string SignInStatusText(const std::vector<SignInResult> &results);

// The command the sign-in runs: vanixc with the list's SHA-256, so that a
// list changed since Vanix wrote it is refused.
std::wstring SignInCommandLine(const std::wstring &vanixcPath, const std::string &listSha256);
// A SHA-256 as the command line carries it: 64 lower-case hex digits.
bool IsSha256Hex(std::string_view text);

} // namespace vanix
