#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace qf::uikit {
class Button;
class Label;
}  // namespace qf::uikit

namespace qf::shell {

class ZQRShareDrawerViewDelegate {
 public:
  virtual ~ZQRShareDrawerViewDelegate() = default;
  // The share type of the tapped target (1 to 5).
  virtual void shadeSNSTypeClicked(int64_t type) = 0;
};

// The panel from which the user picks a share target: five buttons with
// labels in one row and a Cancel bar at the bottom. Its creator gives it the
// screen's width and 149 pt.
class ZQRShareDrawerView : public uikit::View {
 public:
  static std::shared_ptr<ZQRShareDrawerView> initWithFrame(const uikit::Rect& frame);
  explicit ZQRShareDrawerView(const uikit::Rect& frame);
  std::string className() const override { return "ZQRShareDrawerView"; }

  // Hides the targets whose app is missing; the others keep their places.
  void configButtonState();
  void didClickImageBtn(const uikit::Button& button);
  void didClickCancelBtn();

  std::weak_ptr<ZQRShareDrawerViewDelegate> delegate;
  std::function<void()> block;

  static const std::vector<std::string>& imageArray();
  static const std::vector<std::string>& labelTitleArray();
  const std::vector<std::shared_ptr<uikit::Button>>& btnArray() const { return btnArray_; }
  const std::vector<std::shared_ptr<uikit::Label>>& labelArray() const { return labelArray_; }
  const std::shared_ptr<uikit::Button>& cancelButton() const { return cancel_; }

 private:
  void build();

  std::vector<std::shared_ptr<uikit::Button>> btnArray_;
  std::vector<std::shared_ptr<uikit::Label>> labelArray_;
  std::shared_ptr<uikit::Button> cancel_;
};

}  // namespace qf::shell
