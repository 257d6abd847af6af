#pragma once

#include <memory>

#include "platform/runtime/NotificationCenter.h"
#include "platform/ui/ScrollView.h"

namespace qf::ui {

// Raises a scroll view's content by a fixed distance while a field low on
// the page is edited, growing the content for as long as it is raised.
class TxtScrollHandle {
 public:
  static constexpr double kDuration = 0.25;

  explicit TxtScrollHandle(const std::shared_ptr<uikit::ScrollView>& scroll);
  ~TxtScrollHandle();
  TxtScrollHandle(const TxtScrollHandle&) = delete;
  TxtScrollHandle& operator=(const TxtScrollHandle&) = delete;

  std::shared_ptr<uikit::ScrollView> scroll() const { return scroll_.lock(); }
  double topOff() const { return topOff_; }
  void setTopOff(double off) { topOff_ = off; }
  void sendOff(double off) { topOff_ = off; }

  void upScroll(bool up);
  void contentMore(bool more);

 private:
  std::weak_ptr<uikit::ScrollView> scroll_;
  double topOff_ = 0;
  std::shared_ptr<platform::ObserverToken> willShow_;
  std::shared_ptr<platform::ObserverToken> willHide_;
};

}  // namespace qf::ui
