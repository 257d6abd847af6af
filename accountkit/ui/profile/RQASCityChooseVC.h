#pragma once

#include <memory>
#include <string>
#include <vector>

#include "accountkit/service/RQASRegionModel.h"
#include "platform/ui/Button.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/View.h"

namespace qf::accountkit::ui {

class RQASCityChooseVCDelegate {
 public:
  virtual ~RQASCityChooseVCDelegate() = default;
  virtual void addressSaveButtonAction(const std::string& province, const std::string& city) = 0;
};

// The province and city overlay: a two-column wheel and a confirm button that
// slide up over a dimmed background. Confirming reports the pair and leaves
// the overlay up; a tap on the dimmed area closes it without a report.
class RQASCityChooseVC : public uikit::View, public uikit::PickerView::DataSource, public uikit::PickerView::Delegate {
 public:
  static constexpr double kRowHeight = 35;
  static constexpr double kButtonHeight = 40;
  static constexpr double kShowDuration = 0.3;
  static constexpr double kCloseDuration = 0.2;
  static constexpr const char* kDefaultPlace = "北京市";

  // The provinces are copied from the service's region list now; a list
  // loaded later reaches only a chooser made later.
  static std::shared_ptr<RQASCityChooseVC> initWithFrame(uikit::Rect frame, const std::string& provStr,
                                                         const std::string& cityStr);
  RQASCityChooseVC();
  std::string className() const override { return "RQASCityChooseVC"; }

  // 110 from system version 9 on, 162 before.
  static double pickerHeight();

  void showProvStr(const std::string& province, const std::string& city);
  void clickBodyView();
  void dateSaveButtonAction();

  std::weak_ptr<RQASCityChooseVCDelegate> citydelegate;
  const std::string& provinceStr() const { return provinceStr_; }
  const std::string& cityStr() const { return cityStr_; }
  const std::shared_ptr<uikit::PickerView>& cityPicker() const { return cityPicker_; }
  const std::shared_ptr<uikit::View>& pickerContainer() const { return pickerContainer_; }
  const std::shared_ptr<uikit::Button>& bodyView() const { return bodyView_; }
  const std::shared_ptr<uikit::Button>& confirmButton() const { return confirmButton_; }

  int numberOfComponents(uikit::PickerView&) override { return 2; }
  int numberOfRows(uikit::PickerView&, int component) override;
  std::string titleForRow(uikit::PickerView&, int row, int component) override;
  std::shared_ptr<uikit::View> viewForRow(uikit::PickerView&, int row, int component) override;
  double rowHeight(uikit::PickerView&, int) override { return kRowHeight; }
  void didSelectRow(uikit::PickerView&, int row, int component) override;

 private:
  void addPickerView();
  void selectCurrentCity();

  std::shared_ptr<uikit::Button> bodyView_;
  std::shared_ptr<uikit::PickerView> cityPicker_;
  std::shared_ptr<uikit::View> pickerContainer_;
  std::shared_ptr<uikit::Button> confirmButton_;
  std::vector<std::shared_ptr<RQASRegionModel>> proviceArray_;
  std::vector<std::string> cityArray_;
  std::string provinceStr_;
  std::string cityStr_;
};

}  // namespace qf::accountkit::ui
