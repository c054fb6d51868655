#pragma once

// The update check: identifies the running program's executable, asks the
// update server for the newest version with one asynchronous GET, compares,
// sets NewVersionAvailable and ReplyValid and calls the owner back. Runs on
// the thread whose message loop delivers the HTTP client's completion.
#include "log/LogFormat.h"
#include "net/HttpClient.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace vanix {

class TVexLog;

class TTallixLite {
public:
  using CheckDoneEvent = std::function<void(TTallixLite &sender)>;

  // log: not owned, may be null; logPrefix: put before most log lines (the
  // application title).
  TTallixLite(TVexLog *log, std::string logPrefix);
  // Clears OnCheckDone, frees the client's TLS context, then the client.
  ~TTallixLite();
  TTallixLite(const TTallixLite &) = delete;
  TTallixLite &operator=(const TTallixLite &) = delete;

  // Starts one check of the executable at exePath and returns at once;
  // OnCheckDone runs when it has ended. Throws only when the HTTP client
  // itself cannot be made (no window, no Winsock). A check still running is dropped
  // (the owner starts checks only while CheckRunning is false), and no check
  // may be started from inside OnCheckDone.
  void CheckForUpdate(const std::string &exePath, CheckDoneEvent onCheckDone);
  // The HTTP client's completion handler.
  void RequestDone(TSslHttpCli &sender, THttpRequest request, std::uint16_t error);

  std::uint32_t StartTick = 0;
  TVexLog *Log;
  bool CheckRunning = false;
  CheckDoneEvent OnCheckDone;
  std::uint32_t OwnHigh = 0;
  std::uint32_t OwnLow = 0;
  std::string LogPrefix;
  std::string Reply; // the reply body
  std::unique_ptr<TSslHttpCli> HttpClient;
  bool UseProxy = false;
  std::int32_t ProxyPortNumber = 0;
  std::string ProxyHostName;
  std::string ProxyUserName;
  std::string ProxyUserPassword;
  bool NewVersionAvailable = false;
  bool ReplyValid = false;
  // The update server: scheme, host and optional port, no trailing slash
  // (the BaseUrl setting); the owner sets it before the first check.
  std::string BaseUrl;

private:
  void FreeHttpClient();
  void WriteLog(const std::string &message, LogLevel level);

  std::shared_ptr<TSslContext> sslContext_; // the running or last check's
};

} // namespace vanix
