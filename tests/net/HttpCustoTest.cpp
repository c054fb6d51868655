// The TLS fallback on a machine without OpenSSL, then with it: the library is
// looked for in a folder of the test's own only, which starts empty.
#include "net/OpenSslApi.h"
#include "net/U_HTTP_Custo.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <windows.h>

namespace vanix {
namespace {

std::string ExecutableFolder() {
  char path[MAX_PATH] = {};
  ::GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string text = path;
  return text.substr(0, text.find_last_of('\\') + 1);
}

TEST(HttpCustoTest, WithoutTheLibraryHttpsFallsBackAndALaterLoadIsTried) {
  test::TempFolder folder;
  OpenSslLibrary &library = OpenSslLibrary::Instance();
  library.RestrictToFolderForTesting(folder.Path());

  // A URL that is not https neither changes nor tries a load.
  EXPECT_EQ(SelectHttpScheme("http://server/x"), "http://server/x");
  EXPECT_EQ(SelectHttpScheme("ftp://server/x"), "ftp://server/x");
  EXPECT_EQ(library.VersionNumber(), 0u);

  EXPECT_FALSE(IsSslAvailable());
  EXPECT_EQ(library.VersionNumber(), OpenSslLibrary::kLoadFailed);
  EXPECT_EQ(GetOpenSslVersionText(), "Not Available");
  const std::pair<const char *, const char *> downgrades[] = {
      {"https://server/path", "http://server/path"},
      {"HTTPS://server/x", "http://server/x"},
      {"Https://127.0.0.1:8443/tallix/check.php?uid=0", "http://127.0.0.1:8443/tallix/check.php?uid=0"},
  };
  for (const auto &[url, expected] : downgrades)
    EXPECT_EQ(SelectHttpScheme(url), expected);

  // The DLLs arrive: the next test loads them.
  for (const char *name : {"libcrypto-3-x64.dll", "libssl-3-x64.dll"}) {
    if (!::CopyFileA((ExecutableFolder() + name).c_str(), (folder / name).c_str(), FALSE))
      GTEST_SKIP() << "openssl: no OpenSSL DLLs beside the test (scripts/build-openssl-windows makes them)";
  }
  EXPECT_TRUE(IsSslAvailable());
  EXPECT_EQ(GetOpenSslVersionText().rfind("OpenSSL 3.", 0), 0u) << GetOpenSslVersionText();
  EXPECT_EQ(SelectHttpScheme("https://server/path"), "https://server/path");
}

} // namespace
} // namespace vanix
