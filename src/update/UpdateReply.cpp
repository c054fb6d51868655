#include "update/UpdateReply.h"

#include "net/HttpMessage.h"

namespace vanix {

UpdateReply ReadUpdateReply(int status, std::string_view body) {
  UpdateReply reply;
  if (!IsSuccessStatus(status))
    return reply;
  reply.version.SetText(body);
  reply.valid = HasNoEmptyOrNegativeField(body) && reply.version.IsValid();
  return reply;
}

} // namespace vanix
