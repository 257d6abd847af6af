// A frame's origin read from its document's address as the fetch read it.
#include <gtest/gtest.h>

#include <string>

#include "platform/web/WKFrameInfo.h"

namespace qf::uikit {
namespace {

TEST(WKFrameInfoTest, OriginsAreReadAsTheFetchReadsTheAddress) {
  struct Row {
    std::string url;
    const char* protocol;
    const char* host;
    int port;
  };
  const Row rows[] = {
      {"https://Good.Example:8443/p", "https", "good.example", 8443},
      {"HTTP://good.example:80/p", "http", "good.example", 0},
      {"https://evil.test\\@good.example/", "https", "evil.test", 0},
      {"https://0x7f.1/", "https", "127.0.0.1", 0},
      {"https://[0:0::1]:8443/", "https", "[::1]", 8443},
      // What no fetch could load has no origin at all.
      {"http://good.example:99999/", "", "", 0},
      {"https://good$example/", "", "", 0},
      {"https://[::1::2]/", "", "", 0},
      {"https:///", "", "", 0},
      // Other schemes: a host only after "//".
      {"file://Host/x", "file", "host", 0},
      {"about:blank", "about", "", 0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.url);
    const WKSecurityOrigin origin = WKFrameInfo::originOf(row.url);
    EXPECT_EQ(origin.protocol, row.protocol);
    EXPECT_EQ(origin.host, row.host);
    EXPECT_EQ(origin.port, row.port);
  }
}

}  // namespace
}  // namespace qf::uikit
