#include "erase/run/SignInList.h"

#include "erase/run/EraseRecord.h"
#include "erase/engine/FileHolders.h"
#include "erase/run/RunProgress.h"
#include "shell/WidePath.h"

namespace vanix {
namespace {

constexpr std::string_view kListHeader = "Vanix sign-in list 1\n";
constexpr std::string_view kResultHeader = "Vanix sign-in results 1\n";

// The lines after the header, each ended by "\n"; nothing when the text is not
// so made or has more than `most` lines.
std::optional<std::vector<std::string_view>> LinesAfter(std::string_view text, std::string_view header,
                                                        std::size_t most) {
  if (text.substr(0, header.size()) != header)
    return std::nullopt;
  text.remove_prefix(header.size());
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (end == std::string_view::npos || lines.size() == most)
      return std::nullopt;
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  return lines;
}

// A path of a line, or nothing when it may not stand in a list. UTF-8 that
// does not decode back to the same bytes is refused: no U+FFFD guesses.
std::optional<std::wstring> PathOfLine(std::string_view line) {
  std::wstring path = Utf8ToWide(line);
  if (WideToUtf8(path) != line || !IsPlainFilePath(path))
    return std::nullopt;
  return path;
}

std::string_view OutcomeWord(SignInOutcome outcome) {
  switch (outcome) {
  case SignInOutcome::Erased:
    return "erased";
  case SignInOutcome::StillInUse:
    return "in-use";
  case SignInOutcome::Failed:
    break;
  }
  return "failed";
}

std::optional<SignInOutcome> OutcomeOfWord(std::string_view word) {
  for (SignInOutcome outcome : {SignInOutcome::Erased, SignInOutcome::StillInUse, SignInOutcome::Failed})
    if (OutcomeWord(outcome) == word)
      return outcome;
  return std::nullopt;
}

bool HasControl(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
      return true;
  return false;
}

} // namespace

std::string FormatSignInList(const std::vector<std::wstring> &paths) {
  std::string text(kListHeader);
  for (const std::wstring &path : paths)
    text += WideToUtf8(path) + "\n";
  return text;
}

std::optional<std::vector<std::wstring>> ParseSignInList(std::string_view text) {
  const auto lines = LinesAfter(text, kListHeader, kMostSignInFiles);
  if (!lines)
    return std::nullopt;
  std::vector<std::wstring> paths;
  for (std::string_view line : *lines) {
    std::optional<std::wstring> path = PathOfLine(line);
    if (!path)
      return std::nullopt;
    paths.push_back(std::move(*path));
  }
  return paths;
}

SignInResult SignInResultOf(const std::wstring &path, bool erased, const std::string &reason) {
  SignInResult result{path, SignInOutcome::Erased, {}};
  if (erased)
    return result;
  result.reason = reason.empty() ? "still exists" : reason;
  result.outcome =
      result.reason.rfind("in use by ", 0) == 0 ? SignInOutcome::StillInUse : SignInOutcome::Failed;
  return result;
}

std::string FormatSignInResults(const std::vector<SignInResult> &results) {
  std::string text(kResultHeader);
  for (const SignInResult &result : results) {
    std::string reason = result.reason;
    for (char &c : reason)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
        c = '?';
    text += std::string(OutcomeWord(result.outcome)) + "\t" + WideToUtf8(result.path) + "\t" + reason + "\n";
  }
  return text;
}

std::optional<std::vector<SignInResult>> ParseSignInResults(std::string_view text) {
  const auto lines = LinesAfter(text, kResultHeader, kMostSignInFiles);
  if (!lines)
    return std::nullopt;
  std::vector<SignInResult> results;
  for (std::string_view line : *lines) {
    const std::size_t first = line.find('\t');
    const std::size_t second = first == std::string_view::npos ? first : line.find('\t', first + 1);
    if (second == std::string_view::npos)
      return std::nullopt;
    const std::optional<SignInOutcome> outcome = OutcomeOfWord(line.substr(0, first));
    std::optional<std::wstring> path = PathOfLine(line.substr(first + 1, second - first - 1));
    const std::string_view reason = line.substr(second + 1);
    if (!outcome || !path || HasControl(reason) || WideToUtf8(Utf8ToWide(reason)) != reason ||
        (*outcome == SignInOutcome::Erased) != reason.empty())
      return std::nullopt;
    results.push_back(SignInResult{std::move(*path), *outcome, std::string(reason)});
  }
  return results;
}

std::string SignInRowMessage(const SignInResult &result) {
  switch (result.outcome) {
  case SignInOutcome::Erased:
    return "Erased at sign-in";
  case SignInOutcome::StillInUse:
    return "Still " + result.reason; // "Still in use by Notepad (1234)"
  case SignInOutcome::Failed:
    break;
  }
  return "Not erased at sign-in: " + result.reason;
}

std::string SignInStatusText(const std::vector<SignInResult> &results) {
  long long erased = 0, inUse = 0, failed = 0;
  for (const SignInResult &result : results)
    (result.outcome == SignInOutcome::Erased       ? erased
     : result.outcome == SignInOutcome::StillInUse ? inUse
                                                   : failed) += 1;
  std::string text = "At sign-in: " + CountedText(erased, "file", "files") + " erased";
  if (inUse > 0)
    text += ", " + std::to_string(inUse) + " still in use";
  if (failed > 0)
    text += ", " + std::to_string(failed) + " not erased";
  return text;
}

std::wstring SignInCommandLine(const std::wstring &vanixcPath, const std::string &listSha256) {
  // The program always in quotes, as a Run key wants it: a path with a blank
  // would otherwise name another program in a folder above it.
  return L"\"" + vanixcPath + L"\" --sign-in-run " + Utf8ToWide(listSha256);
}

bool IsSha256Hex(std::string_view text) {
  if (text.size() != 64)
    return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
      return false;
  return true;
}

} // namespace vanix
