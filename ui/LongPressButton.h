#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Button.h"

namespace qf::ui {

// The full-width request button: while its request runs it shows a turning
// arc instead of its title and blocks the whole window. A button that goes
// away mid-request (destroyed, or its page popped or dismissed) lifts its
// blocker, so the app never stays untouchable.
class LongPressButton : public uikit::Button {
 public:
  using Action = std::function<void(LongPressButton&)>;
  static constexpr int64_t kCircleTag = 1;

  static std::shared_ptr<LongPressButton> initWithOff(double y, const std::string& title, Action action);
  LongPressButton();
  ~LongPressButton() override;
  std::string className() const override { return "LongPressButton"; }

  const std::string& cacheTitle() const { return cacheTitle_; }
  const std::function<void()>& successClick() const { return successClick_; }
  bool isRequesting() const { return requesting_; }

  void requestAnimation();
  void removeAnimationWithTitle(std::optional<std::string> title, std::function<void()> successBlock);
  void removeAnimation() { removeAnimationWithTitle(cacheTitle_, nullptr); }
  void btnClick();

  void pageWillGoAway() override;

 private:
  void liftBlocker();
  Action action_;
  std::string cacheTitle_;
  std::function<void()> successClick_;
  bool requesting_ = false;
};

}  // namespace qf::ui
