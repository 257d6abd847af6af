#pragma once

#include <string>

namespace qf::uikit {

// Where a frame's document comes from.
struct WKSecurityOrigin {
  std::string protocol;  // "https", "file"...
  std::string host;
  int port = 0;          // 0: the scheme's default
};

// The frame a script message or a navigation comes from or goes to.
struct WKFrameInfo {
  bool mainFrame = true;
  WKSecurityOrigin securityOrigin;

  // The origin of a document address ("https://h:8443/p" gives https, h,
  // 8443), read as platform::parseUrl reads it: an http(s) text it refuses
  // has no origin (all empty), another scheme has its host only after "//"
  // and no port.
  static WKSecurityOrigin originOf(const std::string& url);
};

}  // namespace qf::uikit
