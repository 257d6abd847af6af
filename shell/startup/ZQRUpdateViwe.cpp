/*
 * Lays out a dimmed, full-screen update prompt with a white card holding the text, an update
 * button and a close button. make builds it, setCheckModel then fills in the text and decides
 * whether it can be closed, and the caller adds it to a window.
 */
#include "shell/startup/ZQRUpdateViwe.h"

#include "network/Functions.h"
#include "platform/ui/Color.h"
#include "platform/ui/Screen.h"
#include "ui/categories/UIViewCorner.h"

namespace qf::shell {

std::shared_ptr<ZQRUpdateViwe> ZQRUpdateViwe::make() {
  auto view = std::make_shared<ZQRUpdateViwe>(uikit::Screen::bounds());
  view->awakeFromNib();
  return view;
}

void ZQRUpdateViwe::awakeFromNib() {
  auto self = std::static_pointer_cast<ZQRUpdateViwe>(shared_from_this());
  backgroundColor = uikit::Color::black().withAlpha(0.5);
  const double width = uikit::Screen::width();
  // The card leaves 37.5 points on each side: 300 wide on a 375 screen, which gives the text and
  // the update button 260 with margins of 20.
  backView_ = std::make_shared<uikit::View>(uikit::Rect{37.5, 160, width - 75, 300});
  backView_->backgroundColor = uikit::Color::white();
  addSubview(backView_);
  textViewInfor_ = std::make_shared<uikit::TextView>(uikit::Rect{20, 20, width - 115, 180});
  textViewInfor_->editable = false;
  backView_->addSubview(textViewInfor_);
  btnUpdate_ = std::make_shared<uikit::Button>(uikit::Rect{20, 226, width - 115, 44});
  btnUpdate_->setTitle("立即更新");
  btnUpdate_->addTarget<ZQRUpdateViwe>(self, [](ZQRUpdateViwe& v, uikit::Control&) { v.btnClickUpdate(); },
                                       uikit::TouchUpInside);
  backView_->addSubview(btnUpdate_);
  btnClose_ = std::make_shared<uikit::Button>(uikit::Rect{width - 75 - 44, 0, 44, 44});
  btnClose_->setTitle("关闭");
  btnClose_->addTarget<ZQRUpdateViwe>(self, [](ZQRUpdateViwe& v, uikit::Control&) { v.btnClickClose(); },
                                      uikit::TouchUpInside);
  backView_->addSubview(btnClose_);
  // Sets the same frame again so that setFrame rounds the corners, now that the card and button
  // exist.
  setFrame(frame());
}

void ZQRUpdateViwe::setCheckModel(const ZQRAppVersionCheckModel& model) {
  // Status 1 takes the close button away; no other status brings it back on the same view.
  if (model.status() == 1) btnClose_->hidden = true;
  textViewInfor_->setText(model.content());
}

void ZQRUpdateViwe::setFrame(const uikit::Rect& frame) {
  View::setFrame(frame);
  // setFrame may run before awakeFromNib has made the subviews, hence the null checks.
  if (backView_) uikit::makeCorner(*backView_, 17);
  // Half the button's height of 44, which makes its ends fully round.
  if (btnUpdate_) uikit::makeCorner(*btnUpdate_, 22);
}

void ZQRUpdateViwe::btnClickClose() { removeFromSuperview(); }

void ZQRUpdateViwe::btnClickUpdate() { network::Functions::gotoAppStore(); }

}  // namespace qf::shell
