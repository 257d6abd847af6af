#include <gtest/gtest.h>

#include <string>

#include "platform/net/SyncHttpGet.h"
#include "tests/support/net/LoopbackServer.h"

namespace qf::platform {
namespace {

using qf::testing::LoopbackServer;
using qf::testing::Reply;

TEST(SyncHttpGet, AReplyBodyIsLimitedToOneMebibyte) {
  auto server = LoopbackServer::http();
  server->route("/limit", Reply::text(std::string(SyncHttpGet::kMaxBody, 'x'), "text/plain"));
  server->route("/over", Reply::text(std::string(SyncHttpGet::kMaxBody + 1, 'x'), "text/plain"));

  auto atLimit = SyncHttpGet::get(server->baseUrl() + "/limit", 5);
  ASSERT_TRUE(atLimit.body.has_value()) << atLimit.errorText;
  EXPECT_EQ(atLimit.body->size(), SyncHttpGet::kMaxBody);
  EXPECT_EQ(atLimit.status, 200);

  auto over = SyncHttpGet::get(server->baseUrl() + "/over", 5);
  EXPECT_FALSE(over.body.has_value());
  EXPECT_NE(over.errorCode, 0);
  EXPECT_EQ(over.errorText, "reply over 1048576 bytes");
}

}  // namespace
}  // namespace qf::platform
