// The update check on a machine without OpenSSL: the https base URL becomes
// http, with one Error line per check saying so.
#include "net/OpenSslApi.h"
#include "update/U_Tallix_Lite.h"

#include "net/CheckServer.h"
#include "TallixLiteSupport.h"

#include <gtest/gtest.h>

namespace vanix {
namespace {

// An empty folder as the only place to look for OpenSSL brings about the fallback. The base URL is
// set once, as https, so the second round shows that the fallback is decided and logged anew for
// each check.
TEST(TallixLiteNoSslTest, HttpsFallsBackToHttpOncePerCheck) {
  test::TempFolder empty;
  OpenSslLibrary::Instance().RestrictToFolderForTesting(empty.Path());
  test::CheckServer server({"--body", "4.0.2.0"});
  ASSERT_TRUE(server.Started());
  test::CheckRun run(server.Port());
  run.updater.SetBaseUrl("https://127.0.0.1:" + std::to_string(server.Port()));
  for (int check = 1; check <= 2; ++check) {
    SCOPED_TRACE(check);
    run.Check();
    // Searching backwards from position 0 can match only at the start, so this tests a prefix.
    EXPECT_EQ(run.updater.Client()->URL.rfind("http://127.0.0.1:", 0), 0u);
    EXPECT_TRUE(run.updater.NewVersionAvailable());
    EXPECT_EQ(server.LastRequest().rfind("GET /tallix/check.php?uid=0&", 0), 0u);
  }
  std::vector<test::LogLine> lines = run.Lines();
  // The log spans both checks with three lines each, so the second check's lines start at index 3.
  ASSERT_EQ(lines.size(), 6u);
  for (int check = 0; check < 2; ++check) {
    EXPECT_EQ(lines[3 * check], (test::LogLine{1, "Vanix Update self check : Initialization"}));
    EXPECT_EQ(lines[3 * check + 1], (test::LogLine{2, "TallixLite : No SSL / Back to HTTP"}));
    EXPECT_EQ(lines[3 * check + 2].message.rfind("Vanix Update self check : Server replied 4.0.2.0", 0), 0u);
  }
}

} // namespace
} // namespace vanix
