#include "platform/net/SyncHttpGet.h"

#include <curl/curl.h>

#include <cmath>
#include <memory>
#include <mutex>

namespace qf::platform {

namespace {

struct Body {
  std::string bytes;
  bool tooLarge = false;
};

size_t appendBody(char* data, size_t size, size_t count, void* user) {
  auto* body = static_cast<Body*>(user);
  const size_t n = size * count;
  if (n > SyncHttpGet::kMaxBody - body->bytes.size()) {
    body->tooLarge = true;
    return 0;  // ends the transfer
  }
  body->bytes.append(data, n);
  return n;
}

void initCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

SyncHttpGet::Result SyncHttpGet::get(const std::string& url, double timeoutSeconds) {
  Result result;
  initCurlOnce();
  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), &curl_easy_cleanup);
  if (!curl) {
    result.errorCode = CURLE_FAILED_INIT;
    result.errorText = "could not start the request";
    return result;
  }
  Body body;
  char errorBuffer[CURL_ERROR_SIZE] = {0};
  long timeoutMs = 10000;
  if (std::isfinite(timeoutSeconds) && timeoutSeconds > 0) {
    timeoutMs = std::max(1L, static_cast<long>(std::min(timeoutSeconds, 86400.0) * 1000));
  }
  CURL* h = curl.get();
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
  // Worker threads: no signals for time-outs.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, timeoutMs);
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &appendBody);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &body);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
  // A declared length over the limit is refused before any body is read.
  curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxBody));

  const CURLcode code = curl_easy_perform(h);
  if (body.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
    result.errorCode = CURLE_FILESIZE_EXCEEDED;
    result.errorText = "reply over " + std::to_string(kMaxBody) + " bytes";
    return result;
  }
  if (code != CURLE_OK) {
    result.errorCode = code;
    result.errorText = errorBuffer[0] ? errorBuffer : curl_easy_strerror(code);
    return result;
  }
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &result.status);
  result.body = std::move(body.bytes);
  return result;
}

}  // namespace qf::platform
