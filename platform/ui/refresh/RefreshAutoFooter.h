#pragma once

#include <memory>

#include "platform/ui/refresh/RefreshComponent.h"

namespace qf::uikit {

// A footer below the content that loads the next page. While idle it begins
// refreshing as soon as it is fully in view when automatic refresh is on,
// else only when a drag ends with it fully in view. Below a list shorter than
// its view it loads only when a drag pushes the list up. It keeps the scroll view
// inset by its height at the bottom while shown.
class RefreshAutoFooter : public RefreshComponent {
 public:
  static constexpr double kHeight = 44;

  RefreshAutoFooter();
  std::string className() const override { return "RefreshAutoFooter"; }

  void setAutomaticallyRefresh(bool on) { automaticallyRefresh_ = on; }
  virtual bool isAutomaticallyRefresh() const { return automaticallyRefresh_; }

  void endRefreshingWithNoMoreData() { setState(RefreshState::NoMoreData); }
  void resetNoMoreData() { setState(RefreshState::Idle); }
  // A hidden footer neither shows, insets nor loads.
  void setFooterHidden(bool hide);
  // Sets the height, keeping the bottom inset in step.
  void setFooterHeight(double height);

  void scrollViewContentOffsetDidChange(ScrollView& scrollView) override;
  void scrollViewContentSizeDidChange(ScrollView& scrollView) override;
  void scrollViewDragDidEnd(ScrollView& scrollView) override;
  void setState(RefreshState state) override;

 protected:
  void didAttach(ScrollView& scrollView) override;
  void didDetach(ScrollView& scrollView) override;
  bool fullyInView(const ScrollView& scrollView) const;

 private:
  void place(ScrollView& scrollView);
  bool automaticallyRefresh_ = true;
  double insetAdded_ = 0;
};

}  // namespace qf::uikit
