// The update check when the workstation query fails (the Workstation service
// stopped): the system is not taken for one older than Vista, so the check
// still goes over https. A program of its own, so that nothing has loaded
// OpenSSL before the query fails.
#include "probes/OrmandProbes.h"
#include "net/U_HTTP_Custo.h"
#include "update/U_Tallix_Lite.h"
#include "shell/U_UnicodeUtils.h"

#include "net/CheckServer.h"
#include "net/RootStoreGuard.h"
#include "TallixLiteSupport.h"

#include <gtest/gtest.h>

namespace vanix {
namespace {

TEST(TallixLiteWorkstationTest, AFailingWorkstationQueryKeepsHttps) {
  SetWorkstationQueryForTesting([]() -> std::optional<WorkstationVersion> { return std::nullopt; });
  const std::wstring self = WideModuleFileName(nullptr);
  const std::wstring folder = self.substr(0, self.find_last_of(L'\\') + 1);
  if (::GetFileAttributesW((folder + L"libssl-3-x64.dll").c_str()) == INVALID_FILE_ATTRIBUTES)
    GTEST_SKIP() << "openssl: no OpenSSL DLLs beside the test (scripts/build-openssl-windows makes them)";
  EXPECT_FALSE(IsWindowsBeforeVista());
  ASSERT_TRUE(IsSslAvailable()) << "the library beside the test is loaded";
  test::RootStoreGuard trust(test::TestCaCertificate());
  ASSERT_TRUE(trust.Added());
  const std::string certificates = test::TestCertificateFolder();
  test::CheckServer server(
      {"--tls", certificates + "/localhost.pem", certificates + "/server.key", "--body", "4.0.2.0"});
  ASSERT_TRUE(server.Started());
  test::CheckRun run(server.Port());
  run.updater.SetBaseUrl("https://localhost:" + std::to_string(server.Port()));
  run.Check();
  SetWorkstationQueryForTesting(nullptr);

  EXPECT_EQ(run.updater.Client()->URL.rfind("https://localhost:", 0), 0u);
  EXPECT_TRUE(run.updater.ReplyValid());
  EXPECT_TRUE(run.updater.NewVersionAvailable());
  std::vector<test::LogLine> lines = run.Lines();
  ASSERT_EQ(lines.size(), 2u); // no downgrade line
  EXPECT_EQ(lines[1].message.rfind("Vanix Update self check : Server replied 4.0.2.0 in ", 0), 0u);
}

} // namespace
} // namespace vanix
