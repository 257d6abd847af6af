#pragma once

#include <memory>
#include <string>

namespace qf::uikit {
class Label;
}

namespace qf::ui {

// A dark box with white text over the app window, without dimming; it hides
// after 1.5 s for at most 10 characters, else after 3 s.
class ZQRMessageShow {
 public:
  ZQRMessageShow() = default;
  void configMessage(const std::string& message) { message_ = message; }
  void show();
  static double showSeconds(const std::string& message);

 private:
  std::string message_;
};

}  // namespace qf::ui
