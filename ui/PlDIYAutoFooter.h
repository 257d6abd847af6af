#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/refresh/RefreshAutoFooter.h"

namespace qf::ui {

// The load-more footer of the paged lists: one line of text, and a turning
// circle while loading. It loads by itself once fully in view, unless made
// pull-only: then only a drag that pushes it into view loads.
class PlDIYAutoFooter : public uikit::RefreshAutoFooter {
 public:
  static std::shared_ptr<PlDIYAutoFooter> footerWithRefreshingBlock(Callback callback) {
    return withRefreshingBlock<PlDIYAutoFooter>(std::move(callback));
  }
  static std::shared_ptr<PlDIYAutoFooter> pullOnlyFooterWithRefreshingBlock(Callback callback) {
    auto footer = footerWithRefreshingBlock(std::move(callback));
    footer->pullOnly_ = true;
    return footer;
  }
  std::string className() const override { return "PlDIYAutoFooter"; }

  std::shared_ptr<uikit::Label> label() const { return label_.lock(); }
  std::shared_ptr<uikit::ImageView> imageCricle() const { return imageCricle_.lock(); }
  const std::optional<uikit::Color>& textColor() const { return textColor_; }
  void setTextColor(std::optional<uikit::Color> color);
  const std::optional<std::string>& strImage() const { return strImage_; }
  void setStrImage(std::optional<std::string> name);

  bool isAutomaticallyRefresh() const override { return !pullOnly_; }
  void setState(uikit::RefreshState state) override;
  void stateLabelClick();
  void begainCricle();
  void endCricle();

 protected:
  void prepare() override;
  void placeSubviews() override;

 private:
  void applyState(uikit::RefreshState state);
  std::weak_ptr<uikit::Label> label_;
  std::weak_ptr<uikit::ImageView> imageCricle_;
  std::optional<uikit::Color> textColor_;
  std::optional<std::string> strImage_;
  bool pullOnly_ = false;
};

// The names the list pages use for this footer.
using ZQRLoadMoreFooter = PlDIYAutoFooter;

}  // namespace qf::ui
