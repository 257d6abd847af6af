#pragma once

#include <string>

namespace qf::uikit {

enum class WKUserScriptInjectionTime { AtDocumentStart, AtDocumentEnd };

// A script the client adds to every main-frame document of a modern view.
struct WKUserScript {
  std::string source;
  WKUserScriptInjectionTime injectionTime = WKUserScriptInjectionTime::AtDocumentEnd;
  bool forMainFrameOnly = true;

  bool operator==(const WKUserScript&) const = default;
};

}  // namespace qf::uikit
