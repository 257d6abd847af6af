#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "platform/web/WKFrameInfo.h"

namespace qf::uikit {

// What a page posted with window.webkit.messageHandlers.<name>.postMessage.
struct WKScriptMessage {
  std::string name;
  nlohmann::json body;  // any JSON value
  WKFrameInfo frameInfo;
};

}  // namespace qf::uikit
