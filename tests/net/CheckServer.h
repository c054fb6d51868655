#pragma once

// The update-check tests' server: check_server.py run by the system's python3
// on 127.0.0.1, one process per test, with the reply chosen by its arguments.
// Under Wine the Windows test starts the Linux process directly (Wine runs
// Unix programs) but gets no handle to it, so the server ends when its port
// file is removed, or by itself after a few minutes should a test die.
#include <cstdint>
#include <string>
#include <vector>

namespace vanix::test {

// The folder of the generated test certificates, as a Unix path.
std::string TestCertificateFolder();
// The DER bytes of the test CA.
std::vector<unsigned char> TestCaCertificate();

class CheckServer {
public:
  explicit CheckServer(std::vector<std::string> arguments);
  ~CheckServer();
  CheckServer(const CheckServer &) = delete;
  CheckServer &operator=(const CheckServer &) = delete;

  bool Started() const { return port_ != 0; }
  std::uint16_t Port() const { return port_; }
  // The head (request line and headers) of the last request received.
  std::string LastRequest() const;
  // Ends the server now (the destructor does it otherwise).
  void Stop();

private:
  std::string unixFolder_; // the server's files, as a Unix path
  std::uint16_t port_ = 0;
  long pid_ = 0; // native only
};

// A port on 127.0.0.1 that refuses connections for as long as this lives: a
// socket is bound to it and never listens, so that no other test (nor
// anything else on the machine) can take the port meanwhile.
class RefusingPort {
public:
  RefusingPort();
  ~RefusingPort();
  RefusingPort(const RefusingPort &) = delete;
  RefusingPort &operator=(const RefusingPort &) = delete;

  // 0 when no socket could be bound.
  std::uint16_t Port() const { return port_; }

private:
  std::uintptr_t socket_;
  std::uint16_t port_ = 0;
};

} // namespace vanix::test
