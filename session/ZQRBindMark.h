#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace qf::uikit {
class Button;
class NavigationController;
}  // namespace qf::uikit
namespace qf::ui {
class RichLabel;
}

namespace qf::session {

// The agreement line under the card forms: a tick box (ticked at first) and
// the text whose two agreement titles open their web pages.
class ZQRBindMark : public uikit::View {
 public:
  static constexpr const char* kPlatformTitle = "珂垣金融平台服务协议";
  static constexpr const char* kPayTitle = "珂垣支付服务协议";

  static std::shared_ptr<ZQRBindMark> initWithBlock(std::function<void(bool ticked)> block);
  using uikit::View::View;
  std::string className() const override { return "ZQRBindMark"; }

  // Places the box and the text at `off` on `parent`; returns the text's bottom edge.
  double configAgree(const std::shared_ptr<uikit::View>& parent, double off,
                     const std::shared_ptr<uikit::NavigationController>& nav);
  void markClick();
  void openAgreement(int index);
  bool ticked() const;

  std::shared_ptr<uikit::Button> mark;
  std::shared_ptr<ui::RichLabel> label;

 private:
  std::function<void(bool)> block_;
  std::weak_ptr<uikit::NavigationController> nav_;
};

}  // namespace qf::session
