#pragma once

// Files to erase at the user's next sign-in: their list in the data folder,
// one run of vanixc registered under the user's RunOnce key, and what that
// run did, left for the window's next start. Windows' own delete at restart
// is never used: a file is erased with the engine's passes at the sign-in, or
// it stays as it is and is reported.
#include <optional>
#include <string>
#include <vector>

#include "erase/run/SignInList.h"

namespace vanix {

// The name of the RunOnce value (HKCU\...\CurrentVersion\RunOnce).
inline constexpr wchar_t kSignInRunValue[] = L"Vanix erase at sign-in";

class SignInStore {
public:
  // `dataFolder` ends with a backslash.
  explicit SignInStore(std::wstring dataFolder);

  // Adds the files to the list (a list registered before and unchanged since
  // keeps its files), writes it and registers the run of `vanixcPath` for the
  // next sign-in. Answers the number of files listed then, or nothing with
  // `why` (UTF-8) said.
  std::optional<std::size_t> Schedule(const std::vector<std::wstring> &paths, const std::wstring &vanixcPath,
                                      std::string &why) const;

  // At the sign-in: the list, when it is this user's own file and its SHA-256
  // is `sha256`; nothing with `why` said otherwise. Either way the list and
  // the registration are gone afterwards: a refused list is not tried again.
  std::optional<std::vector<std::wstring>> TakeList(const std::string &sha256, std::string &why) const;
  bool WriteResults(const std::vector<SignInResult> &results) const;
  // At the window's start: what the last sign-in run did, once (the file is
  // erased after it was read).
  std::optional<std::vector<SignInResult>> TakeResults() const;

  // The registered command, as it stands in the registry (empty when none).
  static std::wstring RegisteredCommand();
  std::wstring ListPath() const { return dataFolder_ + L"SignIn.list"; }
  std::wstring ResultsPath() const { return dataFolder_ + L"SignIn.results"; }

private:
  std::optional<std::string> ReadOwnFile(const std::wstring &path, std::string &why) const;
  bool WriteFileReplacing(const std::wstring &path, const std::string &bytes) const;

  std::wstring dataFolder_;
};

// Erases a file of the program's own (a list that names files is itself
// worth erasing): the engine's passes, rename, cut and delete.
bool EraseOwnFile(const std::wstring &path);

} // namespace vanix
