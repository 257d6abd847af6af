#pragma once

#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/TextView.h"
#include "platform/ui/View.h"
#include "shell/startup/ZQRAppVersionCheckModel.h"

namespace qf::shell {

// The update prompt over the whole window. A forced update has no close
// button; the update button leads to the store page and leaves it in place.
class ZQRUpdateViwe : public uikit::View {
 public:
  using View::View;
  std::string className() const override { return "ZQRUpdateViwe"; }
  static std::shared_ptr<ZQRUpdateViwe> make();
  void awakeFromNib();

  void setCheckModel(const ZQRAppVersionCheckModel& model);
  void setFrame(const uikit::Rect& frame) override;
  void btnClickClose();
  void btnClickUpdate();

  const std::shared_ptr<uikit::View>& backView() const { return backView_; }
  const std::shared_ptr<uikit::TextView>& textViewInfor() const { return textViewInfor_; }
  const std::shared_ptr<uikit::Button>& btnUpdate() const { return btnUpdate_; }
  const std::shared_ptr<uikit::Button>& btnClose() const { return btnClose_; }

 private:
  std::shared_ptr<uikit::View> backView_;
  std::shared_ptr<uikit::TextView> textViewInfor_;
  std::shared_ptr<uikit::Button> btnUpdate_;
  std::shared_ptr<uikit::Button> btnClose_;
};

}  // namespace qf::shell
