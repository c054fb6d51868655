// Where the TLS library comes from: a copy planted in the current folder must
// never be loaded, whether the real one lies beside the program or not.
#include "shell/CommandLineQuoting.h"
#include "shell/Handles.h"
#include "shell/U_UnicodeUtils.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

namespace vanix {
namespace {

constexpr const char *kLibraries[] = {"libcrypto-3-x64.dll", "libssl-3-x64.dll"};

// A Unix path of the build tree as Wine sees it.
std::string FromBuildTree(std::string path) {
  std::replace(path.begin(), path.end(), '/', '\\');
  return "Z:" + path;
}

std::string OwnFolder() {
  const std::wstring path = WideModuleFileName(nullptr);
  return WideToAnsi(path.substr(0, path.find_last_of(L'\\') + 1));
}

// Runs the probe to its end in the given current folder; its exit code.
std::optional<DWORD> RunProbe(const std::string &probe, const std::string &mode, const std::string &current) {
  std::wstring commandLine = QuoteCommandLineArgument(AnsiToWide(probe)) + L" " + AnsiToWide(mode);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!::CreateProcessW(AnsiToWide(probe).c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        AnsiToWide(current).c_str(), &startup, &info))
    return std::nullopt;
  const KernelHandle process(info.hProcess);
  ::CloseHandle(info.hThread);
  if (::WaitForSingleObject(process.get(), 60000) != WAIT_OBJECT_0)
    return std::nullopt;
  DWORD code = 0;
  ::GetExitCodeProcess(process.get(), &code);
  return code;
}

struct LoadCase {
  const char *name;
  bool realBeside; // the real libraries lie beside the program
  const char *mode;
  bool loaded;
  bool plantRan;
};

TEST(OpenSslLoadTest, APlantInTheCurrentFolderIsNeverLoaded) {
  const bool haveReal =
      test::FileExistsA(OwnFolder() + kLibraries[0]) && test::FileExistsA(OwnFolder() + kLibraries[1]);
  const LoadCase cases[] = {
      // The control: the plant does run when the system's search reaches it.
      {"a load by name without the start-up call reaches the plant", false, "plain", true, true},
      {"a load by name after the start-up call does not", false, "harden-plain", false, false},
      {"the loader, real libraries missing", false, "load", false, false},
      {"the loader after the start-up call, real libraries missing", false, "harden-load", false, false},
      {"the loader, real libraries beside the program", true, "load", true, false},
      {"the loader after the start-up call, real libraries beside", true, "harden-load", true, false},
  };
  for (const LoadCase &c : cases) {
    SCOPED_TRACE(c.name);
    if (c.realBeside && !haveReal)
      continue; // reported below
    test::TempFolder program;
    test::TempFolder current;
    const std::string probe = program / "openssl_load_probe.exe";
    ASSERT_TRUE(::CopyFileA(FromBuildTree(VANIX_LOAD_PROBE).c_str(), probe.c_str(), FALSE));
    if (c.realBeside) {
      for (const char *name : kLibraries)
        ASSERT_TRUE(::CopyFileA((OwnFolder() + name).c_str(), (program / name).c_str(), FALSE));
    }
    ASSERT_TRUE(
        ::CopyFileA(FromBuildTree(VANIX_PLANTED_LIBRARY).c_str(), (current / kLibraries[0]).c_str(), FALSE));

    EXPECT_EQ(RunProbe(probe, c.mode, current.Path()), c.loaded ? 10u : 11u);
    EXPECT_EQ(test::FileExistsA(current / "planted-ran.txt"), c.plantRan);
  }
  if (!haveReal)
    GTEST_SKIP() << "openssl: no OpenSSL DLLs beside the test for the cases that need them "
                    "(scripts/build-openssl-windows makes them)";
}

} // namespace
} // namespace vanix
