#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "network/SessionGate.h"
#include "platform/ui/View.h"

namespace qf::uikit {
class Button;
}

namespace qf::cards {

// A bottom sheet of three rows over a dimmed screen: rows report 1, 2 and 3
// top to bottom, a tap on the dim reports 3; either closes the sheet. It
// registers with the access gate, so a logout hides it without an answer.
class PhotoActionSheet : public uikit::View, public network::LogoutHidable {
 public:
  static constexpr double kHeight = 155;
  static constexpr int64_t kVisionTag = 1000;
  static constexpr double kSlideSeconds = 0.25;
  static constexpr double kShakeSeconds = 0.1;
  static constexpr double kShake = 20;
  using Action = std::function<void(int action)>;

  using uikit::View::View;
  std::string className() const override { return "PhotoActionSheet"; }

  void show();
  void hiden() override;
  void btnClickName(uikit::Button& button);
  void tap();
  static double selfHeight() { return kHeight; }
  void handleFrame(bool shown);
  void shake(bool down);

  Action action;
  // The dim view; the window keeps it while shown, so that no cycle
  // outlives the sheet.
  std::shared_ptr<uikit::View> vision() const { return pendingVision_ ? pendingVision_ : vision_.lock(); }
  std::function<void()> hidenBlock;
  bool tapDisable = false;
  bool messageShow = false;
  std::array<std::shared_ptr<uikit::Button>, 3> rows;

 protected:
  // Builds the sheet below the screen with the three row titles; `alarm`
  // draws row 1 in the system red.
  void build(const std::array<std::string, 3>& titles, bool alarm);

 private:
  bool hiding_ = false;
  std::shared_ptr<uikit::View> pendingVision_;
  std::weak_ptr<uikit::View> vision_;
};

}  // namespace qf::cards
