/*
 * Keeps message handlers by name and tells one observer of each name added, so that an open page
 * can gain it.
 */
#include "platform/web/WKUserContentController.h"

namespace qf::uikit {

bool WKUserContentController::addScriptMessageHandler(std::shared_ptr<WKScriptMessageHandler> handler,
                                                      const std::string& name) {
  if (!handler || name.empty() || handlers_.count(name)) return false;
  handlers_.emplace(name, std::move(handler));
  // Called after the insert, so the observer can already look the handler up.
  if (handlerAdded_) handlerAdded_(name);
  return true;
}

void WKUserContentController::removeScriptMessageHandlerForName(const std::string& name) { handlers_.erase(name); }

std::shared_ptr<WKScriptMessageHandler> WKUserContentController::handlerNamed(const std::string& name) const {
  auto it = handlers_.find(name);
  return it == handlers_.end() ? nullptr : it->second;
}

std::vector<std::string> WKUserContentController::handlerNames() const {
  std::vector<std::string> names;
  // Names come in the map's sorted order, not the order of adding.
  for (const auto& [name, handler] : handlers_) names.push_back(name);
  return names;
}

}  // namespace qf::uikit
