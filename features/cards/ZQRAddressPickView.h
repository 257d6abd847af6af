/*
 * Declares a picker panel that acts as data source and delegate for its own wheels. A caller
 * creates it with initWithFrame, sets block and a region model, may ask for the first entries as
 * default, and gets the choice when the button is pressed.
 */
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "features/cards/base/ZQRRegionModel.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/View.h"

namespace qf::uikit {
class Button;
}

namespace qf::cards {

// The province and city wheels under a bar with "完成". Chosen entries are
// positions in `regionModel`, so a later map never leaves them dangling.
class ZQRAddressPickView : public uikit::View,
                           public uikit::PickerView::DataSource,
                           public uikit::PickerView::Delegate {
 public:
  // With a frame of this height the wheels get 215.8 points, as the bar takes 44.
  static constexpr double kHeight = 259.8;
  static constexpr double kBarHeight = 44;
  static constexpr double kRowHeight = 35;
  static constexpr double kColumnWidth = 100;
  static constexpr double kRowFontSize = 16;
  using Block = std::function<void(const ZQRRegionProvinceVoModel* province, const ZQRRegionCityVoModel* city)>;

  static std::shared_ptr<ZQRAddressPickView> initWithFrame(uikit::Rect frame);
  using uikit::View::View;
  std::string className() const override { return "ZQRAddressPickView"; }

  void setRegionModel(std::shared_ptr<ZQRRegionModel> model);
  const std::shared_ptr<ZQRRegionModel>& regionModel() const { return regionModel_; }
  void refeshdefaultModel();
  // Null without a valid choice. The pointer leads into the region model and must not be used once
  // that model is gone.
  const ZQRRegionProvinceVoModel* selectRegionProvinceVoModel() const;
  const ZQRRegionCityVoModel* selectRegionCityModel() const;
  void didClickComplateBtn();

  int numberOfComponents(uikit::PickerView&) override { return 2; }
  int numberOfRows(uikit::PickerView&, int component) override;
  std::string titleForRow(uikit::PickerView&, int row, int component) override;
  void didSelectRow(uikit::PickerView&, int row, int component) override;
  double rowHeight(uikit::PickerView&, int) override { return kRowHeight; }
  double widthForComponent(uikit::PickerView&, int) override { return kColumnWidth; }
  // A label of the column's width with the row's title in the picker's font.
  std::shared_ptr<uikit::View> viewForRow(uikit::PickerView& picker, int row, int component) override;

  // Called on the button press before the view slides away; if it is left empty, the view just
  // slides.
  Block block;
  std::shared_ptr<uikit::PickerView> cityPickView;
  std::shared_ptr<uikit::Button> complateBtn;

 private:
  void build();
  const std::vector<ZQRRegionProvinceVoModel>* provinces() const;
  std::shared_ptr<ZQRRegionModel> regionModel_;
  std::optional<size_t> province_;
  // A position among the cities of the province at province_, so it has no meaning alone and is
  // reset or set again whenever province_ changes.
  std::optional<size_t> city_;
};

}  // namespace qf::cards
