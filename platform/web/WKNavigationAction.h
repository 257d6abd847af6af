#pragma once

#include <optional>

#include "platform/net/HttpTransport.h"
#include "platform/web/WKFrameInfo.h"

namespace qf::uikit {

enum class WKNavigationType {
  LinkActivated = 0,
  FormSubmitted = 1,
  BackForward = 2,
  Reload = 3,
  FormResubmitted = 4,
  Other = -1,
};

enum class WKNavigationActionPolicy { Cancel, Allow };

// A navigation the modern kind asks its delegate about. No target frame: a
// link or window.open that asks for a new window.
struct WKNavigationAction {
  platform::HttpRequest request;
  WKNavigationType navigationType = WKNavigationType::Other;
  WKFrameInfo sourceFrame;
  std::optional<WKFrameInfo> targetFrame;
};

}  // namespace qf::uikit
