/*
 * Declares the paged start-up guide and the delegate that learns when the user is done with it.
 * The view acts as its own scroll delegate to keep the page control in step with the pages. It
 * does not take itself off the screen; that is left to whoever owns it.
 */
#pragma once

#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/View.h"

namespace qf::shell {

class ZQRStartUpGuideViewDelegate {
 public:
  virtual ~ZQRStartUpGuideViewDelegate() = default;
  virtual void guideViewFinished() = 0;
};

// The four guide pages of a version's first start; the button drawn on the
// last page ends it.
class ZQRStartUpGuideView : public uikit::View, public uikit::ScrollView::Delegate {
 public:
  // Each page needs an image named "Default01" to "Default04" plus the screen suffix, so a change
  // here needs matching images.
  static constexpr int kPages = 4;
  using View::View;
  std::string className() const override { return "ZQRStartUpGuideView"; }
  static std::shared_ptr<ZQRStartUpGuideView> make(const uikit::Rect& frame);
  // Creates the subviews; until it has run, the accessors below return null.
  void awakeFromNib();

  // "-<width>x<height>" of the screen in points.
  static std::string makeArrayImagesSuffix();
  void scrollViewDidScroll(uikit::ScrollView& scrollView) override;
  void pageChanged();
  void endView();

  // Weak, so the view does not keep its owner alive; once the owner is gone the button does
  // nothing.
  std::weak_ptr<ZQRStartUpGuideViewDelegate> delegate;
  const std::shared_ptr<uikit::ScrollView>& scrollView() const { return scrollView_; }
  const std::shared_ptr<uikit::PageControl>& pageControl() const { return pageControl_; }
  const std::shared_ptr<uikit::Button>& welcomeButton() const { return welcomeButton_; }

 private:
  std::shared_ptr<uikit::ScrollView> scrollView_;
  std::shared_ptr<uikit::PageControl> pageControl_;
  std::shared_ptr<uikit::Button> welcomeButton_;
};

}  // namespace qf::shell
