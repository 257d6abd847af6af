#pragma once

#include <functional>
#include <memory>
#include <string>

namespace qf::uikit {
class View;
}

namespace qf::ui {

// The toast on any host view. One callback slot serves the whole app: every
// request replaces it (with nothing when the request has none), and it runs
// when a toast has faded out.
class DialogView {
 public:
  // The offset on a page under an opaque bar, or without a bar.
  static constexpr float kOpaqueBarOffset = -128;

  // Works out the vertical offset for the host and shows the toast.
  static void showAlertMessage(const std::shared_ptr<uikit::View>& view, const std::string& message,
                               std::function<void()> callback);
  // Shown on the next turn of the main queue; an offset of 0 keeps the
  // layout's own placement.
  static void showAlertMessage(const std::shared_ptr<uikit::View>& view, const std::string& message, float originY,
                               std::function<void()> callback);
  // Whether a callback waits in the slot (tests).
  static bool hasPendingCallback();
};

}  // namespace qf::ui
