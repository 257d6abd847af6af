#pragma once

#include <memory>

#include "platform/ui/ImageView.h"
#include "platform/ui/refresh/RefreshNormalHeader.h"

namespace qf::ui {

// The pull-down header of every refreshable list: an arrow that turns up
// when the pull is enough, and a turning circle while refreshing.
class ZQRPlRefreshNormalHeader : public uikit::RefreshNormalHeader {
 public:
  static std::shared_ptr<ZQRPlRefreshNormalHeader> headerWithRefreshingBlock(Callback callback) {
    return withRefreshingBlock<ZQRPlRefreshNormalHeader>(std::move(callback));
  }
  std::string className() const override { return "ZQRPlRefreshNormalHeader"; }

  std::shared_ptr<uikit::ImageView> arrowView() override;
  std::shared_ptr<uikit::ImageView> imageCricle() const { return imageCricle_.lock(); }

  void setState(uikit::RefreshState state) override;
  void begainCricle();
  void endCricle();
  // For a header on a coloured background: white circle, arrow and title.
  void handleWhite();

 protected:
  void prepare() override;
  void placeSubviews() override;

 private:
  std::shared_ptr<uikit::ImageView> arrow_;
  std::weak_ptr<uikit::ImageView> imageCricle_;
};

// The names the list pages use for this header.
using ZQRRefreshHeader = ZQRPlRefreshNormalHeader;
using ZQRPullDownRefreshHeader = ZQRPlRefreshNormalHeader;

}  // namespace qf::ui
