#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/ui/Label.h"
#include "platform/ui/refresh/RefreshComponent.h"

namespace qf::uikit {

// A header above the content. Pulling it past its height turns it to
// pulling, releasing then turns it to refreshing: the scroll view is inset
// by the header's height and the callback runs. Ending the refresh returns
// to idle and takes the inset back. It shows the current state's title and
// a last-updated line.
class RefreshHeader : public RefreshComponent {
 public:
  static constexpr double kHeight = 54;

  RefreshHeader();
  std::string className() const override { return "RefreshHeader"; }

  const std::shared_ptr<Label>& stateLabel() const { return stateLabel_; }
  const std::shared_ptr<Label>& lastUpdatedTimeLabel() const { return lastUpdatedTimeLabel_; }
  void setTitle(const std::string& title, RefreshState state);
  std::string titleForState(RefreshState state) const;

  void setState(RefreshState state) override;

  void scrollViewContentOffsetDidChange(ScrollView& scrollView) override;
  void scrollViewDragDidEnd(ScrollView& scrollView) override;

 protected:
  void placeSubviews() override;
  void didAttach(ScrollView& scrollView) override;
  void didDetach(ScrollView& scrollView) override;

 private:
  std::shared_ptr<Label> stateLabel_;
  std::shared_ptr<Label> lastUpdatedTimeLabel_;
  std::map<RefreshState, std::string> titles_;
  double insetDelta_ = 0;
};

}  // namespace qf::uikit
