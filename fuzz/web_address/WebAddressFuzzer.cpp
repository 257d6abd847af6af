// A web address as a page or a server hands it over: whatever is read from
// it reads back as itself, so a host test and the fetch that follows it can
// never see two hosts.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "fuzz/support/FuzzSandbox.h"
#include "platform/net/UrlParts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = qf::fuzz::textOf(data, size);
  (void)qf::platform::urlScheme(text);
  const auto parts = qf::platform::parseUrl(text);
  if (!parts || !parts->isWeb()) return 0;
  const auto again = qf::platform::parseUrl(parts->href);
  if (!again || again->href != parts->href || again->host != parts->host || again->port != parts->port) std::abort();
  return 0;
}
