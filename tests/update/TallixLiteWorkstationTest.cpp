// The update check when the workstation query fails (the Workstation service
// stopped): the system is not taken for one older than Vista, so the check
// still goes over https. A program of its own, so that nothing has loaded
// OpenSSL before the query fails.
#include "settings/OrmandProbes.h"
#include "update/U_HTTP_Custo.h"
#include "update/U_Tallix_Lite.h"

#include "CheckServer.h"
#include "RootStoreGuard.h"
#include "TallixLiteSupport.h"

#include <gtest/gtest.h>

namespace vanix {
namespace {

TEST(TallixLiteWorkstationTest, AFailingWorkstationQueryKeepsHttps) {
  SetWorkstationQueryForTesting([]() -> std::optional<WorkstationVersion> { return std::nullopt; });
  EXPECT_FALSE(IsWindowsBeforeVista());
  if (!IsSslAvailable())
    GTEST_SKIP() << "no OpenSSL DLLs beside the test (scripts/build-openssl-windows makes them)";
  test::RootStoreGuard trust(test::TestCaCertificate());
  ASSERT_TRUE(trust.Added());
  const std::string certificates = test::TestCertificateFolder();
  test::CheckServer server(
      {"--tls", certificates + "/localhost.pem", certificates + "/server.key", "--body", "4.0.2.0"});
  ASSERT_TRUE(server.Started());
  test::CheckRun run(server.Port());
  run.updater.BaseUrl = "https://localhost:" + std::to_string(server.Port());
  run.Check();
  SetWorkstationQueryForTesting(nullptr);

  EXPECT_EQ(run.updater.HttpClient->URL.rfind("https://localhost:", 0), 0u);
  EXPECT_TRUE(run.updater.ReplyValid);
  EXPECT_TRUE(run.updater.NewVersionAvailable);
  std::vector<test::LogLine> lines = run.Lines();
  ASSERT_EQ(lines.size(), 2u); // no downgrade line
  EXPECT_EQ(lines[1].message.rfind("Vanix Update self check : Server replied 4.0.2.0 in ", 0), 0u);
}

} // namespace
} // namespace vanix
