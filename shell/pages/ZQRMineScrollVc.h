#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ScrollView.h"
#include "shell/pages/UserReloadTarget.h"
#include "shell/pages/ZQRBaseViewController.h"

namespace qf::platform {
class ObserverToken;
struct Notification;
}  // namespace qf::platform
namespace qf::uikit {
class GestureRecognizer;
class TextField;
}  // namespace qf::uikit

namespace qf::shell {

// A base page that stacks rows in one full-screen scroll view: `off` is where
// the next row goes. It sizes the content so the page always scrolls, adds the
// hotline footer, lifts the content above the keyboard, ends editing on a tap
// and reports text changes and taps through callbacks.
class ZQRMineScrollVc : public ZQRBaseViewController,
                        public uikit::ScrollView::Delegate,
                        public uikit::ScrollView::Observer,
                        public UserReloadTarget {
 public:
  static constexpr const char* kSendFiledNotification = "SEND_FILED";
  static constexpr const char* kPanEndedNotification = "PanGesNotific";
  static constexpr double kFooterHeight = 74;
  static constexpr double kBarAllowance = 64;
  static constexpr double kLiftSeconds = 0.25;

  ZQRMineScrollVc() = default;
  ~ZQRMineScrollVc() override;
  std::string className() const override { return "ZQRMineScrollVc"; }

  void viewDidLoad() override;
  // The height of what a subclass keeps above the scroll view.
  virtual double scrollOff() const { return 0; }
  void configScrollWithOff(double top);
  void panAction(uikit::ScrollView& scrollView);
  void handleContentSize() { handleContentSizeWithOff(0); }
  void handleContentSizeWithOff(double extra);
  void configFooterWithNavHiden(bool navHidden);
  // The page n places below this one, unless that is the stack's root.
  std::shared_ptr<uikit::ViewController> preVc(long long n) const;
  void configKeyBoardObseverWithOff(double formBottom);
  void configTextChangeObseverWithBlock(std::function<void(const std::shared_ptr<uikit::View>& field)> block);
  void configTapWithBlock(std::function<void()> block);
  void tapScroll();
  void textChanged(const platform::Notification& note);
  void tapAction();
  void receiveFiled(const platform::Notification& note);
  void keyboardWasShown(const platform::Notification& note);
  // Called inside the lift animation with the lift plus 64; pages that move
  // views of their own override it.
  virtual void upTxt(double lift) {}
  void keyboardWillBeHidden(const platform::Notification& note);
  void userReload(const std::shared_ptr<session::ZQRUserInfoModel>& model) override {}

  void scrollViewDragDidEnd(uikit::ScrollView& scrollView) override { panAction(scrollView); }

  std::shared_ptr<uikit::ScrollView> scroll;
  double off = 0;
  std::function<void()> completeBlock;

  const std::shared_ptr<uikit::View>& footer() const { return footer_; }
  double upAdd() const { return upAdd_; }

 private:
  std::shared_ptr<ZQRMineScrollVc> sharedScrollPage() {
    return std::static_pointer_cast<ZQRMineScrollVc>(shared_from_this());
  }
  double botomOff_ = 0;
  double upHeight_ = 0;
  bool upHeightKnown_ = false;
  double upAdd_ = 0;
  std::weak_ptr<uikit::View> filed_;
  std::function<void(const std::shared_ptr<uikit::View>&)> changeBlock_;
  std::function<void()> tapBlock_;
  std::shared_ptr<uikit::View> footer_;
  std::vector<std::shared_ptr<platform::ObserverToken>> observers_;
};

}  // namespace qf::shell
