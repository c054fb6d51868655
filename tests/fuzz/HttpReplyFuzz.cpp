// The update server's reply (bytes from the network), parsed as it arrives.
// The first input byte chooses the parser (head only, body cap) and whether
// the connection closes after the bytes; the rest is the reply. Properties:
// the same reply fed whole or in two pieces at any point gives the same
// answer (for a failed one: the same failure, whatever body it had read so
// far, which nobody takes); a finished reply has a final status and a body
// within its cap.
#include "FuzzCheck.h"
#include "FuzzInput.h"
#include "net/HttpMessage.h"

#include <algorithm>

namespace {

struct Answer {
  vanix::HttpReplyParser::State state;
  vanix::HttpError error;
  int status;
  std::string reason, body;
  std::size_t used;
};

Answer Parse(std::string_view reply, std::size_t split, bool headOnly, std::size_t cap, bool close) {
  vanix::HttpReplyParser parser(headOnly, cap);
  std::size_t used = parser.Feed(reply.substr(0, split));
  // Bytes after the end of the reply stay unconsumed; the rest goes on only
  // while the reply is open.
  if (used == split)
    used += parser.Feed(reply.substr(split));
  if (close)
    parser.FeedEnd();
  return {parser.GetState(), parser.Error(), parser.StatusCode(), parser.ReasonPhrase(), parser.Body(), used};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (size < 2)
    return 0;
  const bool headOnly = data[0] & 1;
  const bool close = data[0] & 2;
  const std::size_t cap = (data[0] & 4) ? vanix::kMaxReplyBody : (data[0] >> 3);
  const std::size_t split = std::min<std::size_t>(data[1], size - 2);
  const std::string_view reply = vanix::fuzz::AsText(data + 2, size - 2);

  const Answer whole = Parse(reply, reply.size(), headOnly, cap, close);
  const Answer pieces = Parse(reply, split, headOnly, cap, close);
  FUZZ_CHECK(whole.state == pieces.state && whole.error == pieces.error && whole.status == pieces.status &&
             whole.reason == pieces.reason);
  if (whole.state != vanix::HttpReplyParser::State::kFailed)
    FUZZ_CHECK(whole.body == pieces.body && whole.used == pieces.used);
  FUZZ_CHECK(whole.used <= reply.size());
  FUZZ_CHECK(whole.body.size() <= cap);
  if (whole.state == vanix::HttpReplyParser::State::kDone) {
    FUZZ_CHECK(whole.error == vanix::HttpError::kNone);
    FUZZ_CHECK(whole.status >= 200 && whole.status <= 999);
    if (headOnly)
      FUZZ_CHECK(whole.body.empty());
    for (char c : whole.reason)
      FUZZ_CHECK(static_cast<unsigned char>(c) >= 0x20 || c == '\t');
  } else if (whole.state == vanix::HttpReplyParser::State::kFailed) {
    FUZZ_CHECK(whole.error != vanix::HttpError::kNone);
  } else {
    FUZZ_CHECK(!close); // a closed connection ends every reply, one way or the other
    FUZZ_CHECK(whole.used == reply.size());
  }
  return 0;
}
