#pragma once

// The update check: identifies the running program's executable, asks the
// update server for the newest version with one asynchronous GET, compares,
// and calls the owner back with the answer. Runs on the thread whose message
// loop delivers the HTTP client's completion; the call back comes from inside
// that completion, so an owner that needs the user posts the answer on.
#include "log/LogFormat.h"
#include "net/HttpClient.h"
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace vanix {

class LazyTlsContext;
class TSslHttpCli;
class TVexLog;

// What a finished check found.
enum class UpdateAnswer {
  kFailed,   // no valid reply: the updater has logged why
  kUpToDate, // the server's version is not newer
  kNewer,    // a newer version is available
};

// An HTTP proxy for the check.
struct UpdateProxy {
  std::string host;
  std::int32_t port = 0;
  std::string userName;
  std::string password;
};

class TTallixLite {
public:
  using CheckDoneEvent = std::function<void(TTallixLite &sender)>;

  // log: not owned, may be null; logPrefix: put before most log lines (the
  // application title).
  TTallixLite(TVexLog *log, std::string logPrefix);
  // Drops the callback, frees the client's TLS context, then the client.
  ~TTallixLite();
  TTallixLite(const TTallixLite &) = delete;
  TTallixLite &operator=(const TTallixLite &) = delete;

  // The update server: scheme, host and optional port, no trailing slash
  // (the BaseUrl setting); the owner sets it before the first check.
  void SetBaseUrl(std::string baseUrl) { baseUrl_ = std::move(baseUrl); }
  // Checks go through this proxy from the next one on; nullopt: directly.
  void SetProxy(std::optional<UpdateProxy> proxy) { proxy_ = std::move(proxy); }
  bool UsesProxy() const { return proxy_.has_value(); }

  // Starts one check of the executable at exePath and returns at once;
  // onCheckDone runs when it has ended. Throws only when the HTTP client
  // itself cannot be made (no window, no Winsock); no check runs then. A
  // check still running is dropped (the owner starts checks only while
  // CheckRunning is false), and no check may be started from inside
  // onCheckDone.
  void CheckForUpdate(const std::string &exePath, CheckDoneEvent onCheckDone);

  bool CheckRunning() const { return checkRunning_; }
  // The last check's result.
  bool NewVersionAvailable() const { return newVersionAvailable_; }
  bool ReplyValid() const { return replyValid_; }
  UpdateAnswer Answer() const;
  const std::string &Reply() const { return reply_; } // the reply body
  // The running or last check's client; null before the first.
  const TSslHttpCli *Client() const { return client_.get(); }

private:
  void RequestDone(std::uint16_t error);
  void FreeHttpClient();
  void WriteLog(const std::string &message, LogLevel level);

  TVexLog *log_;
  std::string logPrefix_;
  std::string baseUrl_;
  std::optional<UpdateProxy> proxy_;
  bool checkRunning_ = false;
  bool newVersionAvailable_ = false;
  bool replyValid_ = false;
  std::string reply_;
  std::uint32_t startTick_ = 0;
  std::uint32_t ownHigh_ = 0;
  std::uint32_t ownLow_ = 0;
  CheckDoneEvent onCheckDone_;
  std::unique_ptr<TSslHttpCli> client_;
  std::shared_ptr<LazyTlsContext> sslContext_; // the running or last check's
};

} // namespace vanix
