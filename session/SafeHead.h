#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/View.h"
#include "shell/pages/UserReloadTarget.h"

namespace qf::uikit {
class ImageView;
class Label;
}  // namespace qf::uikit

namespace qf::session {

// The safety page's header: the user's round avatar and certified name,
// which follows every user-info load.
class SafeHead : public uikit::View, public shell::UserReloadTarget {
 public:
  static constexpr double kHeight = 80;

  static std::shared_ptr<SafeHead> initWithBlock(std::function<void()> tapBlock);
  using uikit::View::View;
  std::string className() const override { return "SafeHead"; }

  void userReload(const std::shared_ptr<ZQRUserInfoModel>& model) override;

  std::shared_ptr<uikit::ImageView> avatar;
  std::shared_ptr<uikit::Label> nameLabel;
  std::function<void()> tapBlock;
};

}  // namespace qf::session
