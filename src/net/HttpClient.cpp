// Winsock 2 comes before <windows.h>; it stays in this file.
#include <winsock2.h>
#include <ws2tcpip.h>

#include "net/HttpClient.h"

#include "net/OpenSslApi.h"
#include "net/WindowsChainCheck.h"

#include <atomic>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace vanix {

namespace {

// Private messages of the client's window.
enum ClientMessage : UINT {
  kSocketMessage = WM_APP + 1, // WSAAsyncSelect: wParam the socket, lParam event and error
  kLookupMessage,              // the helper thread's name lookup ended: wParam its serial
  kCompleteMessage,            // a request that failed before touching the network
};

constexpr UINT_PTR kTimeoutTimer = 1;
constexpr wchar_t kWindowClass[] = L"VanixHttpClient";

// Shared by the clients of the process, so that a late post from one lookup is not taken for the
// answer to another.
std::atomic<std::uintptr_t> nextLookupSerial{1};

// The class is registered on the first call only; later calls return the same atom, or the same 0
// if that registration failed.
ATOM RegisterClientClass(WNDPROC procedure) {
  static ATOM atom = [&] {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kWindowClass;
    return ::RegisterClassExW(&windowClass);
  }();
  return atom;
}

std::string SocketErrorText(int error) {
  switch (error) {
  case WSAECONNREFUSED:
    return "Connection refused";
  case WSAETIMEDOUT:
    return "Connection timed out";
  case WSAENETUNREACH:
  case WSAEHOSTUNREACH:
    return "Host unreachable";
  case WSAECONNRESET:
    return "Connection reset";
  case WSAECONNABORTED:
    return "Connection aborted";
  default:
    return "Socket error " + std::to_string(error);
  }
}

} // namespace

// One name lookup, shared by the client and its helper thread. The thread
// fills it and posts its serial; a client that moved on ignores the post.
struct TSslHttpCli::Lookup {
  std::uintptr_t serial = 0;
  HWND window = nullptr;
  std::string host;
  std::string port;
  // Each entry is the raw bytes of one socket address, port included, ready to be handed to
  // connect.
  std::vector<std::vector<unsigned char>> addresses;
  int error = 0;
};

const TlsContext *LazyTlsContext::Context() {
  if (!context_ && OpenSslLibrary::Instance().Load())
    context_ = TlsContext::Create(OpenSslLibrary::Instance().Api(), ChainVerifier(&CheckServerChain));
  return context_.get();
}

TSslHttpCli::TSslHttpCli() {
  WSADATA data;
  if (::WSAStartup(MAKEWORD(2, 2), &data) != 0)
    throw std::runtime_error("Winsock not available");
  // The class must exist before its window. The destructor does not run when a constructor throws,
  // so the failure path gives Winsock back itself.
  if (!RegisterClientClass(&TSslHttpCli::WindowProc) ||
      !CreateFor(0, kWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, ::GetModuleHandleW(nullptr))) {
    ::WSACleanup();
    throw std::runtime_error("HTTP client window not created");
  }
}

TSslHttpCli::~TSslHttpCli() {
  CloseSocket();
  // Drops only the client's share: a helper thread still at work holds its own until it ends.
  lookup_.reset();
  ::DestroyWindow(handle_);
  ::WSACleanup();
}

// Socket events, lookup results and the timeout all arrive here as messages, so the request
// advances only while the thread that created the client pumps messages.
LRESULT TSslHttpCli::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
  case kSocketMessage:
    SocketEvent(static_cast<SOCKET>(wParam), WSAGETSELECTEVENT(lParam), WSAGETSELECTERROR(lParam));
    return 0;
  case kLookupMessage:
    LookupDone(static_cast<std::uintptr_t>(wParam));
    return 0;
  case kCompleteMessage:
    if (busy_ && exchange_ && exchange_->Finished())
      Complete();
    return 0;
  case WM_TIMER:
    if (wParam == kTimeoutTimer && busy_) {
      FailNow(HttpError::kTimeout, "");
      return 0;
    }
    break;
  default:
    break;
  }
  return DefaultAnswer(message, wParam, lParam);
}

// Starts a request and returns before its outcome is known, which OnRequestDone reports later. The
// client stays busy until Complete, and a second call in that time throws.
void TSslHttpCli::GetASync() {
  if (busy_)
    throw std::logic_error("HTTP client busy");
  busy_ = true;
  statusCode_ = 0;
  reasonPhrase_.clear();
  pending_.clear();
  connected_ = false;
  addresses_.clear();
  nextAddress_ = 0;
  lastConnectError_ = 0;

  std::optional<HttpUrl> url = ParseHttpUrl(URL);
  std::optional<HttpProxy> proxy;
  bool proxyValid = true;
  if (!Proxy.empty()) {
    proxy = HttpProxy{Proxy, 80, ProxyUsername, ProxyPassword, ProxyAuth == httpAuthBasic};
    proxyValid = IsValidHostName(Proxy);
    if (!ProxyPort.empty()) {
      // The port text is checked by parsing a made-up URL with host h, so that it follows the same
      // rules as a port in a request URL.
      std::optional<HttpUrl> portProbe = ParseHttpUrl("http://h:" + ProxyPort + "/");
      proxyValid = proxyValid && portProbe;
      if (portProbe)
        proxy->port = portProbe->port;
    }
  }
  const TlsContext *tls = nullptr;
  // Only a secure URL asks for the context, so a plain request does not load OpenSSL here.
  if (url && url->secure && SslContext)
    tls = SslContext->Context();
  HttpRequestHeaders headers{Agent, RequestVer, Accept, AcceptLanguage};
  // Made even for a URL that did not parse, from an empty one, so that such a failure is held and
  // reported like the others.
  exchange_ = std::make_unique<HttpExchange>(url.value_or(HttpUrl{}), headers, proxy, tls);

  if (!url)
    exchange_->Fail(HttpError::kInvalidUrl, "Invalid URL");
  else if (!proxyValid)
    exchange_->Fail(HttpError::kInvalidUrl, "Invalid proxy");
  else if (url->secure && !tls)
    exchange_->Fail(HttpError::kNoTls, "");
  // Posted instead of completed here, so that the handler does not run before GetASync has
  // returned to its caller.
  if (exchange_->Finished()) {
    ::PostMessageW(handle_, kCompleteMessage, 0, 0);
    return;
  }
  // One timer, in milliseconds (30 becomes 30000), spans lookup, connection attempts and transfer;
  // it is not restarted between them. Zero or less sets no limit.
  if (Timeout > 0)
    ::SetTimer(handle_, kTimeoutTimer, static_cast<UINT>(Timeout) * 1000u, nullptr);
  StartLookup();
}

// getaddrinfo blocks, so it runs on a detached thread. That thread fills the shared Lookup first
// and posts last; the client reads the results only once the message has come.
void TSslHttpCli::StartLookup() {
  auto lookup = std::make_shared<Lookup>();
  lookup->serial = nextLookupSerial++;
  lookup->window = handle_;
  lookup->host = exchange_->ConnectHost();
  lookup->port = std::to_string(exchange_->ConnectPort());
  lookup_ = lookup;
  std::thread([lookup] {
    try {
      // The thread holds Winsock for itself: the client may be gone before
      // the lookup ends.
      WSADATA data;
      if (::WSAStartup(MAKEWORD(2, 2), &data) == 0) {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        hints.ai_protocol = IPPROTO_TCP;
        addrinfo *found = nullptr;
        lookup->error = ::getaddrinfo(lookup->host.c_str(), lookup->port.c_str(), &hints, &found);
        for (addrinfo *entry = found; entry; entry = entry->ai_next) {
          const auto *bytes = reinterpret_cast<const unsigned char *>(entry->ai_addr);
          // Copied because freeaddrinfo releases the list before the client sees the result.
          lookup->addresses.emplace_back(bytes, bytes + entry->ai_addrlen);
        }
        if (found)
          ::freeaddrinfo(found);
        ::WSACleanup();
      } else {
        lookup->error = WSASYSNOTREADY;
      }
      ::PostMessageW(lookup->window, kLookupMessage, lookup->serial, 0);
    } catch (...) {
      // Only allocation can throw here; the request then ends by its timeout.
    }
  }).detach();
}

// A request that has ended has dropped its lookup_, and a newer one carries another serial, so an
// outdated answer stops at this test.
void TSslHttpCli::LookupDone(std::uintptr_t serial) {
  if (!busy_ || !lookup_ || lookup_->serial != serial)
    return;
  std::shared_ptr<Lookup> lookup = std::move(lookup_);
  if (lookup->error != 0 || lookup->addresses.empty()) {
    FailNow(HttpError::kNameLookup, "Host name not found: " + lookup->host);
    return;
  }
  addresses_ = std::move(lookup->addresses);
  nextAddress_ = 0;
  ConnectNext();
}

// Tries the addresses one at a time in the order of the lookup. With two addresses, a refusal of
// the first comes back through FD_CONNECT and leads here again for the second; if that fails too,
// the request ends with the last error.
void TSslHttpCli::ConnectNext() {
  CloseSocket();
  while (nextAddress_ < addresses_.size()) {
    const std::vector<unsigned char> &address = addresses_[nextAddress_++];
    const auto *socketAddress = reinterpret_cast<const sockaddr *>(address.data());
    socket_.reset(::socket(socketAddress->sa_family, SOCK_STREAM, IPPROTO_TCP));
    if (!socket_) {
      lastConnectError_ = ::WSAGetLastError();
      continue;
    }
    // This also makes the socket non-blocking, so it has to come before connect, which would
    // otherwise hold up the window's thread.
    if (::WSAAsyncSelect(socket_.get(), handle_, kSocketMessage,
                         FD_CONNECT | FD_READ | FD_WRITE | FD_CLOSE) != 0) {
      lastConnectError_ = ::WSAGetLastError();
      CloseSocket();
      continue;
    }
    if (::connect(socket_.get(), socketAddress, static_cast<int>(address.size())) == 0 ||
        ::WSAGetLastError() == WSAEWOULDBLOCK)
      return; // FD_CONNECT follows
    lastConnectError_ = ::WSAGetLastError();
    CloseSocket();
  }
  FailNow(HttpError::kConnect, SocketErrorText(lastConnectError_));
}

void TSslHttpCli::SocketEvent(UINT_PTR socket, int event, int error) {
  if (!busy_ || !socket_ || socket != socket_.get())
    return; // a closed socket's late news
  switch (event) {
  case FD_CONNECT:
    if (error != 0) {
      lastConnectError_ = error;
      ConnectNext();
      // ConnectNext may already have completed the request and run the handler, so nothing more is
      // done with the exchange here.
      return;
    }
    connected_ = true;
    exchange_->Connected();
    Flush();
    break;
  case FD_WRITE:
    Flush();
    break;
  case FD_READ:
    ReadOnce();
    // Received bytes can give the exchange something to answer, as in a TLS handshake, so output
    // is sent after reading too.
    Flush();
    break;
  case FD_CLOSE:
    // The order matters: the remaining data goes in first, so that a response it completes still
    // counts even when the connection ended with an error.
    Drain();
    if (error != 0 && !exchange_->Finished())
      exchange_->Fail(HttpError::kClosed, SocketErrorText(error));
    exchange_->PeerClosed();
    break;
  default:
    break;
  }
  FinishIfDone();
}

// One recv for each FD_READ is enough: if data is left, Winsock posts the event again after the
// call. WSAEWOULDBLOCK only means that nothing is waiting.
void TSslHttpCli::ReadOnce() {
  char buffer[16 * 1024];
  int count = ::recv(socket_.get(), buffer, sizeof buffer, 0);
  if (count > 0) {
    exchange_->Received(std::string_view(buffer, static_cast<std::size_t>(count)));
  } else if (count == 0) {
    exchange_->PeerClosed();
  } else if (int error = ::WSAGetLastError(); error != WSAEWOULDBLOCK) {
    exchange_->Fail(HttpError::kSocket, SocketErrorText(error));
  }
}

void TSslHttpCli::Drain() {
  // What arrived before the close is still to be read.
  char buffer[16 * 1024];
  while (!exchange_->Finished()) {
    int count = ::recv(socket_.get(), buffer, sizeof buffer, 0);
    if (count <= 0)
      break;
    exchange_->Received(std::string_view(buffer, static_cast<std::size_t>(count)));
  }
}

void TSslHttpCli::Flush() {
  if (!connected_)
    return;
  // Bytes left over from an earlier partial send stay in front of the new output, which keeps the
  // stream in order.
  pending_ += exchange_->TakeOutput();
  // Goes on until all is sent or the socket refuses, since FD_WRITE comes again only after a send
  // has failed with WSAEWOULDBLOCK. For 100000 bytes the first chunk is 65536; only what send
  // accepted is removed.
  while (!pending_.empty()) {
    int chunk = static_cast<int>(std::min<std::size_t>(pending_.size(), 64 * 1024));
    int sent = ::send(socket_.get(), pending_.data(), chunk, 0);
    if (sent == SOCKET_ERROR) {
      int error = ::WSAGetLastError();
      if (error != WSAEWOULDBLOCK)
        exchange_->Fail(HttpError::kSocket, SocketErrorText(error));
      return; // FD_WRITE tells when to go on
    }
    pending_.erase(0, static_cast<std::size_t>(sent));
  }
}

// Needs an exchange. The handler may run before this returns, so callers leave right after it.
void TSslHttpCli::FailNow(HttpError error, std::string text) {
  exchange_->Fail(error, std::move(text));
  FinishIfDone();
}

void TSslHttpCli::FinishIfDone() {
  if (busy_ && exchange_->Finished())
    Complete();
}

// Ends the request, whether it succeeded or failed. Results are copied out of the exchange before
// the handler runs, because a handler that starts the next request replaces the exchange.
void TSslHttpCli::Complete() {
  ::KillTimer(handle_, kTimeoutTimer);
  CloseSocket();
  lookup_.reset();
  busy_ = false;
  statusCode_ = exchange_->StatusCode();
  reasonPhrase_ = exchange_->ReasonPhrase();
  HttpError error = exchange_->Error();
  // The body is handed over only on success, and appended to what the stream already holds.
  if (error == HttpError::kNone && RcvdStream)
    RcvdStream->append(exchange_->Body());
  // The handler may show a modal box, pumping messages into this window, or
  // replace the handler: it runs on a copy, with the client already idle.
  RequestDoneEvent handler = OnRequestDone;
  if (handler)
    handler(*this, httpGET, static_cast<std::uint16_t>(error));
}

void TSslHttpCli::CloseSocket() {
  socket_.reset();
  // Keeps Flush from sending until the next socket has reported its connection.
  connected_ = false;
}

} // namespace vanix
