#pragma once

#include <memory>
#include <string>

#include "features/wealth/ZQRSliderdView.h"
#include "features/wealth/models/ZQRProjectDetailModel.h"
#include "platform/ui/GradientLayer.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace qf::wealth {

// The blue header of the fixed-term detail: rate, term, minimum, risk and the
// sale bar with its state text riding at the end of the line.
class ProductDatileTableHeardView : public uikit::View {
 public:
  static constexpr const char* kLayoutName = "ProductDatileTableHeardView";
  static constexpr double kHeight = 257;
  using uikit::View::View;
  std::string className() const override { return "ProductDatileTableHeardView"; }
  static std::shared_ptr<ProductDatileTableHeardView> loadFromLayout();

  void refreshTableViewHeardWithSouce(const std::shared_ptr<ZQRProjectDetailModel>& product);
  // The sold share drawn: 1 - usable / total in single precision on sale,
  // 0 without a total, 1 off sale.
  static float saleProgress(const ZQRProjectDetailModel& product);
  // The state text by the share (below 0.3001, below 0.8001, below 1).
  static std::string saleStateText(const ZQRProjectDetailModel& product, float progress);

  // A top-to-bottom gradient from `began` to `end` on the view under the
  // background; a later call recolours it.
  void detailBackGoundBeganColor(const uikit::Color& began, const uikit::Color& end);

  const std::shared_ptr<ZQRProjectDetailModel>& product() const { return product_; }
  std::shared_ptr<uikit::View> gradientBackGroudView;
  std::shared_ptr<uikit::View> backGroundView;
  std::shared_ptr<uikit::Label> yearRateLable;
  std::shared_ptr<uikit::Label> limitDateFinancial;
  std::shared_ptr<uikit::Label> beginningAmountLable;
  std::shared_ptr<uikit::Label> raskLabel;
  std::shared_ptr<ZQRSliderdView> sliderView;
  std::shared_ptr<uikit::Label> showStatueLable;
  // The state label's leading constant.
  double constraintLabel = 0;

 private:
  std::shared_ptr<ZQRProjectDetailModel> product_;
  std::shared_ptr<uikit::GradientLayer> gradient_;
};

}  // namespace qf::wealth
