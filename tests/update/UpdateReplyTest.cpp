// What the update server's reply says, from its status and body: the
// version read and whether it is one to compare with.
#include "update/UpdateReply.h"

#include <gtest/gtest.h>

#include <string>

namespace vanix {
namespace {

TEST(UpdateReply, OnlyA2xxBodyWithSoundFieldsIsAVersion) {
  const struct {
    int status;
    std::string body;
    const char *read; // the version as the log line shows it
    bool valid;
  } cases[] = {
      {200, "4.0.2.0", "4.0.2.0", true},
      {200, "4.0.2.5\r\n", "4.0.2.0", true},
      {200, "2.5", "2.5.0.0", true},
      {203, "4.0.2.0", "4.0.2.0", true},
      {299, "4.0.2.0", "4.0.2.0", true},
      {200, "0.0.0.0", "0.0.0.0", false}, // not valid by its sum
      {200, "", "0.0.0.0", false},
      {200, "<html>", "0.0.0.0", false},
      // The fuzzer's: newer than any version by its halves.
      {200, "0.-1.0.2", "0.-1.0.2", false},
      {200, "-1.0.0.5", "-1.0.0.5", false},
      {200, "4.$FFFFFFFF.0.0", "4.-1.0.0", false},
      {200, "5..0.0", "5.0.0.0", false},
      {200, "5.0.0.", "5.0.0.0", false},
      // Not 2xx: the body is never read.
      {404, "9.0.0.0", "0.0.0.0", false},
      {500, "9.0.0.0", "0.0.0.0", false},
      {302, "9.0.0.0", "0.0.0.0", false},
      {199, "9.0.0.0", "0.0.0.0", false},
      {300, "9.0.0.0", "0.0.0.0", false},
      {0, "9.0.0.0", "0.0.0.0", false}, // no reply at all
  };
  for (const auto &c : cases) {
    const UpdateReply reply = ReadUpdateReply(c.status, c.body);
    EXPECT_EQ(reply.version.ToText(), c.read) << c.status << " \"" << c.body << '"';
    EXPECT_EQ(reply.valid, c.valid) << c.status << " \"" << c.body << '"';
  }
}

} // namespace
} // namespace vanix
