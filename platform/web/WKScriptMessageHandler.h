#pragma once

#include "platform/web/WKScriptMessage.h"

namespace qf::uikit {

class WKUserContentController;

class WKScriptMessageHandler {
 public:
  virtual ~WKScriptMessageHandler() = default;
  // On the main loop, a turn after the page posted.
  virtual void userContentControllerDidReceiveScriptMessage(WKUserContentController& controller,
                                                            const WKScriptMessage& message) = 0;
};

}  // namespace qf::uikit
