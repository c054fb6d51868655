/*
 * Runs a Python check server as a separate process for network tests, and holds a port on which
 * connections are refused. The server and the test talk through a temporary folder: the
 * constructor passes file names in it on the command line and waits for the port number to appear
 * there, and LastRequest reads the request file back. Destruction stops the server before removing
 * the folder. The Windows build runs under Wine, so paths stay in Unix form for the script and
 * HostPath converts them for local file calls.
 */
#include "CheckServer.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#if defined(_WIN32)
#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
extern char **environ;
#endif

namespace vanix::test {

namespace {

#if defined(_WIN32)
using Socket = SOCKET;
constexpr Socket kNoSocket = INVALID_SOCKET;
void CloseSocket(Socket s) { ::closesocket(s); }

struct WinsockUser {
  WinsockUser() {
    WSADATA data;
    ::WSAStartup(MAKEWORD(2, 2), &data);
  }
  ~WinsockUser() { ::WSACleanup(); }
};
// The static starts Winsock once, at the first call, and cleans up at program exit, so each
// constructor that needs sockets can simply call this.
WinsockUser &Winsock() {
  static WinsockUser user;
  return user;
}

// Wine maps the Unix root to drive Z:.
std::string HostPath(const std::string &unixPath) {
  std::string path = "Z:" + unixPath;
  for (char &c : path) {
    if (c == '/')
      c = '\\';
  }
  return path;
}
#else
using Socket = int;
constexpr Socket kNoSocket = -1;
void CloseSocket(Socket s) { ::close(s); }
std::string HostPath(const std::string &unixPath) { return unixPath; }
#endif

// A file that cannot be opened reads as an empty string; the wait for the port file relies on
// that.
std::string ReadWholeFile(const std::string &unixPath) {
  std::ifstream in(HostPath(unixPath), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string MakeFolder() {
  static int counter = 0;
  // Creating a folder fails if the name exists, for example left by an earlier process with the
  // same id; the next counter value is then tried. An empty result means that all 100 attempts
  // failed.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string folder = "/tmp/vanix-check-" +
                         std::to_string(
#if defined(_WIN32)
                             ::GetCurrentProcessId()
#else
                             ::getpid()
#endif
                                 ) +
                         "-" + std::to_string(++counter);
#if defined(_WIN32)
    if (::CreateDirectoryA(HostPath(folder).c_str(), nullptr))
      return folder;
#else
    if (::mkdir(folder.c_str(), 0700) == 0)
      return folder;
#endif
  }
  return {};
}

void RemoveFolder(const std::string &folder) {
  // Only an empty folder can be removed, so any further file kept there must be added to this
  // list. Names that do not exist are passed over.
  for (const char *name : {"/port", "/request", "/port.tmp", "/request.tmp"})
    std::remove(HostPath(folder + name).c_str());
#if defined(_WIN32)
  ::RemoveDirectoryA(HostPath(folder).c_str());
#else
  ::rmdir(folder.c_str());
#endif
}

} // namespace

std::string TestCertificateFolder() { return VANIX_TEST_CERTS; }

std::vector<unsigned char> TestCaCertificate() {
  std::string bytes = ReadWholeFile(TestCertificateFolder() + "/ca.der");
  return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

CheckServer::CheckServer(std::vector<std::string> arguments) {
#if defined(_WIN32)
  Winsock();
#endif
  unixFolder_ = MakeFolder();
  if (unixFolder_.empty())
    return;
  std::vector<std::string> argv = {"/usr/bin/python3",
                                   VANIX_CHECK_SERVER_SCRIPT,
                                   "--port-file",
                                   unixFolder_ + "/port",
                                   "--log",
                                   unixFolder_ + "/request",
                                   "--lifetime",
                                   "240"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
#if defined(_WIN32)
  std::string commandLine;
  for (const std::string &argument : argv) {
    if (!commandLine.empty())
      commandLine += ' ';
    // The quotes keep an argument with spaces in one piece; the argument itself is expected to
    // contain none.
    commandLine += '"' + argument + '"';
  }
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  std::string program = HostPath(argv.front());
  if (!::CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
    return;
  // Wine gives no handle for a Unix process; close whatever came back.
  if (process.hProcess)
    ::CloseHandle(process.hProcess);
  if (process.hThread)
    ::CloseHandle(process.hThread);
#else
  // These pointers lead into the strings of argv, which must stay unchanged until the spawn. The
  // closing null marks the end of the list.
  std::vector<char *> raw;
  for (std::string &argument : argv)
    raw.push_back(argument.data());
  raw.push_back(nullptr);
  pid_t pid = 0;
  if (::posix_spawn(&pid, raw.front(), nullptr, nullptr, raw.data(), environ) != 0)
    return;
  pid_ = pid;
#endif
  // Waits at most 300 * 50 ms, about 15 seconds; if no port appears, port_ stays 0.
  for (int i = 0; i < 300 && port_ == 0; ++i) {
    std::string text = ReadWholeFile(unixFolder_ + "/port");
    if (!text.empty())
      port_ = static_cast<std::uint16_t>(std::stoi(text));
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

CheckServer::~CheckServer() {
  // Stop deletes the port file inside the folder, so it has to come before the folder's removal.
  Stop();
  if (!unixFolder_.empty())
    RemoveFolder(unixFolder_);
}

void CheckServer::Stop() {
  if (port_ != 0)
    std::remove(HostPath(unixFolder_ + "/port").c_str());
  port_ = 0;
#if !defined(_WIN32)
  // No signal is sent at first: with the port file gone, the child has 100 * 20 ms, about 2
  // seconds, to exit by itself.
  if (pid_ != 0) {
    int status = 0;
    for (int i = 0; i < 100 && ::waitpid(static_cast<pid_t>(pid_), &status, WNOHANG) == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // If the loop has already reaped the child, this call returns -1 rather than 0, so a process
    // id that is no longer ours is not killed.
    if (::waitpid(static_cast<pid_t>(pid_), &status, WNOHANG) == 0) {
      ::kill(static_cast<pid_t>(pid_), SIGKILL);
      ::waitpid(static_cast<pid_t>(pid_), &status, 0);
    }
    // Makes a second Stop, such as the destructor's after an explicit one, skip the wait.
    pid_ = 0;
  }
#endif
}

std::string CheckServer::LastRequest() const { return ReadWholeFile(unixFolder_ + "/request"); }

RefusingPort::RefusingPort() {
#if defined(_WIN32)
  Winsock();
#endif
  const Socket s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  socket_ = static_cast<std::uintptr_t>(s);
  if (s == kNoSocket)
    return;
  // The zeroed port lets the system choose a free one, which getsockname then reports. The socket
  // is bound but never listens, so connections are refused while the port stays reserved.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(s, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0 &&
      ::getsockname(s, reinterpret_cast<sockaddr *>(&address), &length) == 0)
    port_ = ntohs(address.sin_port);
}

RefusingPort::~RefusingPort() {
  // The invalid value survives the round trip through uintptr_t: -1 becomes all ones and converts
  // back to -1.
  if (static_cast<Socket>(socket_) != kNoSocket)
    CloseSocket(static_cast<Socket>(socket_));
}

} // namespace vanix::test
