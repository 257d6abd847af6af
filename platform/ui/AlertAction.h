/*
 * Holds one button of an alert: its title, style, enabled flag and the code a tap runs.
 * AlertController::tapAction refuses a disabled action, skips an empty handler and passes the
 * action itself to the handler.
 */
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace qf::uikit {

class AlertAction {
 public:
  enum class Style { Default, Cancel, Destructive };
  AlertAction(std::string t, Style s, std::function<void(AlertAction&)> h)
      : title(std::move(t)), style(s), handler(std::move(h)) {}
  static std::shared_ptr<AlertAction> make(std::string title, Style style,
                                           std::function<void(AlertAction&)> handler = nullptr) {
    return std::make_shared<AlertAction>(std::move(title), style, std::move(handler));
  }
  std::string title;
  Style style = Style::Default;
  std::function<void(AlertAction&)> handler;
  bool enabled = true;
};

}  // namespace qf::uikit
