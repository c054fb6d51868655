#include "update/U_Tallix_Lite.h"

#include "log/U_Log.h"
#include "util/OrmandText.h"
#include "identify/SystemTallixHost.h"
#include "net/U_HTTP_Custo.h"
#include "update/U_Version.h"

#include <windows.h>

namespace vanix {

TTallixLite::TTallixLite(TVexLog *log, std::string logPrefix) : Log(log), LogPrefix(std::move(logPrefix)) {}

TTallixLite::~TTallixLite() {
  OnCheckDone = nullptr;
  FreeHttpClient();
}

void TTallixLite::FreeHttpClient() {
  // The context first, then its client (the client keeps what it still needs).
  sslContext_.reset();
  if (HttpClient)
    HttpClient->SslContext.reset();
  HttpClient.reset();
}

void TTallixLite::WriteLog(const std::string &message, LogLevel level) { LogWrite(Log, message, level); }

void TTallixLite::CheckForUpdate(const std::string &exePath, CheckDoneEvent onCheckDone) {
  FreeHttpClient();
  CheckRunning = true;
  NewVersionAvailable = false;
  ReplyValid = false;
  WriteLog(LogPrefix + " Update self check : Initialization", LogLevel::Info);
  OnCheckDone = std::move(onCheckDone);

  TDisplayedFileInfo info = GetDisplayedFileInfo(exePath);
  TTallixVersion version(GetProductVersionText(exePath, "", "", false));
  OwnHigh = version.GetHigh();
  OwnLow = version.GetLow();
  std::string url = BaseUrl + "/tallix/check.php?uid=0" + "&ProductName=" + UrlEncode(info.ProductName) +
                    "&Company=" + UrlEncode(info.Company) + "&VH=" + version.HighText() +
                    "&VL=" + version.LowText();

  Reply.clear();
  HttpClient = std::make_unique<TSslHttpCli>();
  sslContext_ = std::make_shared<TSslContext>();
  HttpClient->SslContext = sslContext_;
  SetupHttpRequest(*HttpClient);
  HttpClient->Timeout = 10;
  HttpClient->OnRequestDone = [this](TSslHttpCli &sender, THttpRequest request, std::uint16_t error) {
    RequestDone(sender, request, error);
  };
  if (UseProxy) {
    HttpClient->Proxy = ProxyHostName;
    HttpClient->ProxyPort = std::to_string(ProxyPortNumber);
    HttpClient->ProxyUsername = ProxyUserName;
    HttpClient->ProxyPassword = ProxyUserPassword;
  } else {
    HttpClient->Proxy.clear();
    HttpClient->ProxyPort.clear();
    HttpClient->ProxyUsername.clear();
    HttpClient->ProxyPassword.clear();
  }
  HttpClient->URL = SelectHttpScheme(url);
  // Going out without TLS is a fault worth seeing in every log, not only a
  // full one: the reply cannot be trusted then.
  if (!SameText(HttpClient->URL, url))
    WriteLog("TallixLite : No SSL / Back to HTTP", LogLevel::Error);
  HttpClient->RcvdStream = &Reply;

  try {
    StartTick = ::GetTickCount();
    HttpClient->GetASync();
  } catch (...) {
    // Dropped as the design has it: no completion follows.
  }
}

void TTallixLite::RequestDone(TSslHttpCli &sender, THttpRequest request, std::uint16_t error) {
  if (error == 0 && request == httpGET) {
    TTallixVersion reply(Reply);
    auto elapsed = static_cast<std::int32_t>(::GetTickCount() - StartTick);
    WriteLog(LogPrefix + " Update self check : Server replied " + reply.ToText() + " in " +
                 std::to_string(elapsed) + "ms",
             LogLevel::Info);
    if (!reply.IsValid())
      WriteLog(LogPrefix + " Update self check : Server error (" + std::to_string(error) +
                   " Cause : " + sender.ReasonPhrase() + ")",
               LogLevel::Verbose);
    ReplyValid = reply.IsValid();
    NewVersionAvailable = reply.IsNewerThan(OwnHigh, OwnLow);
  } else {
    WriteLog(LogPrefix + " Update self check : Server error (" + std::to_string(error) +
                 " Cause : " + sender.ReasonPhrase() + ")",
             LogLevel::Error);
  }
  CheckRunning = false;
  if (CheckDoneEvent handler = OnCheckDone)
    handler(*this);
}

} // namespace vanix
