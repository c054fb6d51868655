#pragma once

// Tests against a local TLS server: skipped without the OpenSSL DLLs beside
// the test, and with the test CA trusted by the current user meanwhile.
#include "net/U_HTTP_Custo.h"

#include "CheckServer.h"
#include "RootStoreGuard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vanix::test {

class HttpsFixture : public ::testing::Test {
protected:
  void SetUp() override {
    if (!IsSslAvailable())
      GTEST_SKIP() << "openssl: no OpenSSL DLLs beside the test (scripts/build-openssl-windows makes them)";
    ASSERT_TRUE(trust_.Added());
  }

  // The server's arguments: TLS with the named certificate of the test
  // folder, answering a newer version.
  static std::vector<std::string> TlsServer(const char *certificate) {
    const std::string folder = TestCertificateFolder();
    return {"--tls", folder + "/" + certificate, folder + "/server.key", "--body", "4.0.2.0"};
  }

  RootStoreGuard trust_{TestCaCertificate()};
};

} // namespace vanix::test
