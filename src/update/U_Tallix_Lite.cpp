#include "update/U_Tallix_Lite.h"

#include "log/U_Log.h"
#include "identify/SystemTallixHost.h"
#include "net/HttpClient.h"
#include "net/U_HTTP_Custo.h"
#include "shell/U_UnicodeUtils.h"
#include "util/OrmandText.h"
#include "identify/U_Version.h"
#include "update/UpdateReply.h"

#include <windows.h>

namespace vanix {

TTallixLite::TTallixLite(TVexLog *log, std::string logPrefix) : log_(log), logPrefix_(std::move(logPrefix)) {}

TTallixLite::~TTallixLite() {
  // Cleared first, so that a completion raised while the client is torn down finds no handler to
  // call.
  onCheckDone_ = nullptr;
  FreeHttpClient();
}

void TTallixLite::FreeHttpClient() {
  // The context first, then its client (the client keeps what it still needs).
  sslContext_.reset();
  if (client_)
    client_->SslContext.reset();
  client_.reset();
}

// The check's texts are ASCII, the server's reply ANSI at most: converted
// here, once, for the log.
void TTallixLite::WriteLog(const std::string &message, LogLevel level) {
  LogWrite(log_, AnsiToWide(message), level);
}

UpdateAnswer TTallixLite::Answer() const {
  if (newVersionAvailable_)
    return UpdateAnswer::kNewer;
  // Both flags are false while a check runs, so the answer reads kFailed until the check is done.
  return replyValid_ ? UpdateAnswer::kUpToDate : UpdateAnswer::kFailed;
}

void TTallixLite::CheckForUpdate(const std::string &exePath, CheckDoneEvent onCheckDone) {
  FreeHttpClient();
  checkRunning_ = true;
  newVersionAvailable_ = false;
  replyValid_ = false;
  WriteLog(logPrefix_ + " Update self check : Initialization", LogLevel::Info);
  onCheckDone_ = std::move(onCheckDone);

  TDisplayedFileInfo info = GetDisplayedFileInfo(exePath);
  TTallixVersion version(GetProductVersionText(exePath, "", "", false));
  ownHigh_ = version.GetHigh();
  ownLow_ = version.GetLow();
  std::string url = baseUrl_ + "/tallix/check.php?uid=0" + "&ProductName=" + UrlEncode(info.ProductName) +
                    "&Company=" + UrlEncode(info.Company) + "&VH=" + version.HighText() +
                    "&VL=" + version.LowText();

  reply_.clear();
  try {
    client_ = std::make_unique<TSslHttpCli>();
  } catch (...) {
    checkRunning_ = false;
    throw;
  }
  sslContext_ = std::make_shared<LazyTlsContext>();
  client_->SslContext = sslContext_;
  SetupHttpRequest(*client_);
  client_->Timeout = 10;
  // The client's only request is this GET.
  client_->OnRequestDone = [this](TSslHttpCli &, THttpRequest, std::uint16_t error) { RequestDone(error); };
  if (proxy_) {
    client_->Proxy = proxy_->host;
    client_->ProxyPort = std::to_string(proxy_->port);
    client_->ProxyUsername = proxy_->userName;
    client_->ProxyPassword = proxy_->password;
  } else {
    client_->Proxy.clear();
    client_->ProxyPort.clear();
    client_->ProxyUsername.clear();
    client_->ProxyPassword.clear();
  }
  client_->URL = SelectHttpScheme(url);
  // Going out without TLS is a fault worth seeing in every log, not only a
  // full one: the reply cannot be trusted then.
  if (!SameText(client_->URL, url))
    WriteLog("TallixLite : No SSL / Back to HTTP", LogLevel::Error);
  client_->RcvdStream = &reply_;

  try {
    startTick_ = ::GetTickCount();
    client_->GetASync();
  } catch (...) {
    // Dropped as the design has it: no completion follows.
  }
}

void TTallixLite::RequestDone(std::uint16_t error) {
  if (error == 0) {
    const UpdateReply answer = ReadUpdateReply(client_->StatusCode(), reply_);
    const TTallixVersion &reply = answer.version;
    const bool valid = answer.valid;
    auto elapsed = static_cast<std::int32_t>(::GetTickCount() - startTick_);
    WriteLog(logPrefix_ + " Update self check : Server replied " + reply.ToText() + " in " +
                 std::to_string(elapsed) + "ms",
             LogLevel::Info);
    if (!valid)
      WriteLog(logPrefix_ + " Update self check : Server error (" + std::to_string(error) +
                   " Cause : " + client_->ReasonPhrase() + ")",
               LogLevel::Verbose);
    replyValid_ = valid;
    newVersionAvailable_ = valid && reply.IsNewerThan(ownHigh_, ownLow_);
  } else {
    WriteLog(logPrefix_ + " Update self check : Server error (" + std::to_string(error) +
                 " Cause : " + client_->ReasonPhrase() + ")",
             LogLevel::Error);
  }
  checkRunning_ = false;
  if (CheckDoneEvent handler = onCheckDone_)
    handler(*this);
}

} // namespace vanix
