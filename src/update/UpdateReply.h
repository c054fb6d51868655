#pragma once

// What the update server's reply says, read without the platform: only the
// body of a 2xx reply is a version (an error page or a redirect says nothing
// about versions, whatever its body holds), and that version counts only when
// every field it gives is there and none is negative.
#include "identify/U_Version.h"

#include <string_view>

namespace vanix {

struct UpdateReply {
  TTallixVersion version; // as read from the body; 0.0.0.0 when the body was not read
  bool valid = false;     // a version to compare with our own
};

UpdateReply ReadUpdateReply(int status, std::string_view body);

} // namespace vanix
