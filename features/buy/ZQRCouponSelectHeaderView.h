#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/View.h"

namespace qf::buy {

// Titles of equal width over a paging view, with a blue underline under the
// selected one. A tap on another title selects it and tells the block its
// title; the page tells the header where a swipe came to rest.
class ZQRCouponSelectHeaderView : public uikit::View {
 public:
  static constexpr int64_t kButtonTagBase = 100;
  static constexpr double kSlideSeconds = 0.2;
  using ItemSelectedBlock = std::function<void(const std::string& title)>;

  static std::shared_ptr<ZQRCouponSelectHeaderView> initWithFrame(uikit::Rect frame,
                                                                  const std::vector<std::string>& itemArray);
  using uikit::View::View;
  std::string className() const override { return "ZQRCouponSelectHeaderView"; }

  // Marks the button and slides the underline, without the block.
  void refreshHeaderView(int64_t index);
  void changeButtonSelectedStatus(int64_t index);
  void itemSelectedAction(uikit::Button& button);
  void setItemSelectedActionBlock(ItemSelectedBlock block) { itemSelectedActionBlock_ = std::move(block); }

  int64_t selectedIndex() const { return selectedIndex_; }
  size_t itemCount() const { return buttons_.size(); }
  const std::vector<std::shared_ptr<uikit::Button>>& buttons() const { return buttons_; }
  const std::shared_ptr<uikit::View>& slider() const { return slider_; }

 private:
  void slideTo(int64_t index);
  std::vector<std::shared_ptr<uikit::Button>> buttons_;
  std::shared_ptr<uikit::View> slider_;
  int64_t selectedIndex_ = 0;
  ItemSelectedBlock itemSelectedActionBlock_;
};

}  // namespace qf::buy
