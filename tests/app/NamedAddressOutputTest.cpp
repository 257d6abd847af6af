#include "app/NamedAddressOutput.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace qf::app::test {
namespace {

// Each address and folder reads as its name wherever it stands, an address
// percent-encoded inside another address too; a longer port or folder name
// that only starts with one is another, a folder inside a named one is named
// as itself, and text around the names is kept.
TEST(NamedAddressOutputTest, EachAddressPrintsAsItsName) {
  std::ostringstream stream;
  NamedAddressOutput out(stream, {{"127.0.0.1:4012", "{sandbox}"},
                                  {"127.0.0.1:40123", "{collector}"},
                                  {"/tmp/qorfinity-demo-a1B2", "{state}"},
                                  {"/src/resources", "{resources}"},
                                  {"/src/resources/app", "{app}"}});
  struct Case {
    const char* text;
    const char* shown;
  };
  for (const Case& c : {
           Case{"url=\"https://127.0.0.1:4012/a\"", "url=\"https://{sandbox}/a\""},
           Case{"127.0.0.1:40123 127.0.0.1:4012", "{collector} {sandbox}"},
           Case{"127.0.0.1:401234", "127.0.0.1:401234"},
           Case{"?back=https%3A%2F%2F127.0.0.1%3A4012%2Fx", "?back=https%3A%2F%2F{sandbox}%2Fx"},
           Case{"127.0.0.2:4012", "127.0.0.2:4012"},
           Case{"sandbox: /tmp/qorfinity-demo-a1B2", "sandbox: {state}"},
           Case{"pinned certificate /tmp/qorfinity-demo-a1B2/sandbox-state/sandbox.der",
                "pinned certificate {state}/sandbox-state/sandbox.der"},
           Case{"/tmp/qorfinity-demo-a1B2c/settings.json", "/tmp/qorfinity-demo-a1B2c/settings.json"},
           // A folder inside another named one reads as its own name, whatever the list's order.
           Case{"/src/resources/app/settings.json /src/resources/a.png", "{app}/settings.json {resources}/a.png"},
       }) {
    EXPECT_EQ(out.named(c.text), c.shown) << c.text;
  }
}

// Lines go out whole as they end, the rest when the stream flushes, and the
// stream's own buffer is back once the filter goes.
TEST(NamedAddressOutputTest, WritesWholeLinesAndGivesTheStreamBack) {
  std::ostringstream stream;
  {
    NamedAddressOutput out(stream, {{"127.0.0.1:4012", "{sandbox}"}});
    stream << "rest host: 127.0.0.1:";
    EXPECT_EQ(stream.str(), "");
    stream << "4012\nweb host: 127.0.0.1:4012";
    EXPECT_EQ(stream.str(), "rest host: {sandbox}\n");
    stream << std::flush;
    EXPECT_EQ(stream.str(), "rest host: {sandbox}\nweb host: {sandbox}");
    stream << " 127.0.0.1:4012";
  }
  stream << " 127.0.0.1:4012\n";
  EXPECT_EQ(stream.str(), "rest host: {sandbox}\nweb host: {sandbox} {sandbox} 127.0.0.1:4012\n");
}

}  // namespace
}  // namespace qf::app::test
