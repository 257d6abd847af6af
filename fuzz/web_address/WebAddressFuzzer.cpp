// A web address as a page or a server hands it over: whatever is read from
// it reads back as itself, and libcurl reads what parseUrl wrote as the same
// scheme, host and port, so a host test and the connection that follows it
// can never see two hosts.

#include <curl/curl.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/support/FuzzSandbox.h"
#include "platform/net/UrlParts.h"

namespace {

std::optional<std::string> curlPart(CURLU* url, CURLUPart part, unsigned flags) {
  char* value = nullptr;
  if (curl_url_get(url, part, &value, flags) != CURLUE_OK || value == nullptr) return std::nullopt;
  std::string text(value);
  curl_free(value);
  return text;
}

// The address as the easy interface reads CURLOPT_URL: a scheme guessed when
// none is written, schemes it does not serve still parsed.
void expectCurlReadsTheSame(const qf::platform::UrlParts& parts) {
  CURLU* url = curl_url();
  if (url == nullptr) return;
  if (curl_url_set(url, CURLUPART_URL, parts.href.c_str(), CURLU_GUESS_SCHEME | CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
    std::abort();
  const auto scheme = curlPart(url, CURLUPART_SCHEME, 0);
  const auto host = curlPart(url, CURLUPART_HOST, 0);
  const auto port = curlPart(url, CURLUPART_PORT, CURLU_DEFAULT_PORT);
  const int expectedPort = parts.port.value_or(parts.scheme == "https" ? 443 : 80);
  if (scheme != parts.scheme || host != parts.host || port != std::to_string(expectedPort)) std::abort();
  curl_url_cleanup(url);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = qf::fuzz::textOf(data, size);
  (void)qf::platform::urlScheme(text);
  const auto parts = qf::platform::parseUrl(text);
  if (!parts || !parts->isWeb()) return 0;
  const auto again = qf::platform::parseUrl(parts->href);
  if (!again || again->href != parts->href || again->host != parts->host || again->port != parts->port) std::abort();
  expectCurlReadsTheSame(*parts);
  return 0;
}
