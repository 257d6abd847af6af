#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/web/WKScriptMessageHandler.h"
#include "platform/web/WKUserScript.h"

namespace qf::uikit {

// The user scripts and script message handlers of a modern view's
// configuration. Handlers are held strongly for the controller's life.
class WKUserContentController {
 public:
  void addUserScript(WKUserScript script) { userScripts_.push_back(std::move(script)); }
  void removeAllUserScripts() { userScripts_.clear(); }
  const std::vector<WKUserScript>& userScripts() const { return userScripts_; }

  // A second handler under a taken name is refused (false), as a page
  // could not tell the two apart.
  bool addScriptMessageHandler(std::shared_ptr<WKScriptMessageHandler> handler, const std::string& name);
  void removeScriptMessageHandlerForName(const std::string& name);
  std::shared_ptr<WKScriptMessageHandler> handlerNamed(const std::string& name) const;
  std::vector<std::string> handlerNames() const;

  // The view that shows pages with this controller learns of new names.
  void setHandlerAddedObserver(std::function<void(const std::string& name)> observer) {
    handlerAdded_ = std::move(observer);
  }

 private:
  std::vector<WKUserScript> userScripts_;
  std::map<std::string, std::shared_ptr<WKScriptMessageHandler>> handlers_;
  std::function<void(const std::string&)> handlerAdded_;
};

}  // namespace qf::uikit
