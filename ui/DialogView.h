#pragma once

#include <functional>
#include <memory>
#include <string>

namespace qf::uikit {
class View;
}

namespace qf::ui {

// The short alert: a dark rounded label over a view that goes away by itself.
class DialogView {
 public:
  static constexpr double kShowSeconds = 2;
  // Shown on the next turn of the main loop; `callback` runs once it is gone.
  static void showAlertMessage(const std::shared_ptr<uikit::View>& view, const std::string& message,
                               std::function<void()> callback);
};

}  // namespace qf::ui
