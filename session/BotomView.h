#pragma once

#include <functional>
#include <memory>

#include "platform/ui/View.h"

namespace qf::session {

// The link "忘记手势密码，重新登录" at the bottom of the gesture page.
class BotomView : public uikit::View {
 public:
  static constexpr int64_t kLabelTag = 2;
  static std::shared_ptr<BotomView> initWithFrame(uikit::Rect frame);
  using uikit::View::View;
  std::string className() const override { return "BotomView"; }

  // Told 1 when the link is tapped.
  std::function<void(int)> action;
};

}  // namespace qf::session
