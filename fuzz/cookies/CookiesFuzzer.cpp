// Cookies from a reply: the first line is the request URL, every further line
// one "Set-Cookie" value. The jar then answers for the same URL.

#include <cstddef>
#include <cstdint>
#include <string_view>


#include "fuzz/support/FuzzSandbox.h"
#include "platform/net/CookieJar.h"

using qf::platform::CookieJar;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qf::fuzz::fuzzSandbox();
  std::string_view text = qf::fuzz::textOf(data, size);
  auto nextLine = [&text] {
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    return line;
  };
  const std::string_view url = nextLine();
  constexpr double kNow = 1767225600;
  CookieJar jar;
  while (!text.empty()) jar.setCookieFromHeader(url, nextLine(), kNow);
  (void)jar.cookiesForUrl(url, kNow);
  (void)jar.cookieHeaderForUrl(url, kNow + 3600);
  return 0;
}
