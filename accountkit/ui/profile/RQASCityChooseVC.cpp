#include "accountkit/ui/profile/RQASCityChooseVC.h"

#include <cstdlib>

#include "accountkit/service/RQASExtension.h"
#include "accountkit/service/RQASResourceBundle.h"
#include "accountkit/service/RQASUserManager.h"
#include "platform/runtime/Device.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewAnimation.h"

namespace qf::accountkit::ui {

std::shared_ptr<RQASCityChooseVC> RQASCityChooseVC::initWithFrame(uikit::Rect frame, const std::string& provStr,
                                                                  const std::string& cityStr) {
  auto chooser = std::make_shared<RQASCityChooseVC>();
  chooser->setFrame(frame);
  chooser->backgroundColor = uikit::Color::clear();
  chooser->provinceStr_ = provStr;
  chooser->cityStr_ = cityStr;
  chooser->addPickerView();
  return chooser;
}

RQASCityChooseVC::RQASCityChooseVC() : View(uikit::Rect{}) {}

double RQASCityChooseVC::pickerHeight() {
  // The version's leading number decides, as "9.3.1" reads 9.
  return std::strtod(platform::Device::current().systemVersion.c_str(), nullptr) >= 9 ? 110 : 162;
}

void RQASCityChooseVC::addPickerView() {
  auto self = std::static_pointer_cast<RQASCityChooseVC>(sharedView());
  std::weak_ptr<RQASCityChooseVC> weak = self;
  double width = frame().size.width, height = frame().size.height, h = pickerHeight();

  bodyView_ = std::make_shared<uikit::Button>(uikit::Rect{0, 0, width, height});
  bodyView_->backgroundColor = uikit::Color::rgb(0, 0, 0, 0.2);
  bodyView_->accessibilityIdentifier = "cityChooserDimming";
  bodyView_->addAction([weak](uikit::Control&) {
    if (auto s = weak.lock()) s->clickBodyView();
  }, uikit::TouchUpInside);
  addSubview(bodyView_);

  cityPicker_ = std::make_shared<uikit::PickerView>(uikit::Rect{0, 0, width, h});
  cityPicker_->backgroundColor = uikit::Color::rgb(255, 255, 255);
  cityPicker_->setDataSource(std::static_pointer_cast<uikit::PickerView::DataSource>(self));
  cityPicker_->setDelegate(std::static_pointer_cast<uikit::PickerView::Delegate>(self));
  cityPicker_->reloadAllComponents();

  if (auto regions = RQASUserManager::defaultUserManager().innerRegionArray()) {
    for (const auto& r : *regions)
      if (r) proviceArray_.push_back(r);
  }
  selectCurrentCity();

  confirmButton_ = std::make_shared<uikit::Button>(uikit::Rect{0, h, width, kButtonHeight});
  confirmButton_->backgroundColor = uikit::Color::rgb(49, 162, 227);
  confirmButton_->setTitle(RQAS_kitText("确定"));
  confirmButton_->setTitleColor(uikit::Color::rgb(255, 255, 255));
  confirmButton_->titleLabel()->font = uikit::Font::system(15);
  confirmButton_->addAction([weak](uikit::Control&) {
    if (auto s = weak.lock()) s->dateSaveButtonAction();
  }, uikit::TouchUpInside);

  pickerContainer_ = std::make_shared<uikit::View>(uikit::Rect{0, height - h - kButtonHeight, width, h + kButtonHeight});
  pickerContainer_->backgroundColor = uikit::Color::clear();
  pickerContainer_->addSubview(confirmButton_);
  pickerContainer_->addSubview(cityPicker_);
  bodyView_->addSubview(pickerContainer_);
}

void RQASCityChooseVC::showProvStr(const std::string& province, const std::string& city) {
  double height = frame().size.height, h = pickerHeight();
  hidden = false;
  alpha = 0;
  auto f = pickerContainer_->frame();
  pickerContainer_->setFrame({{f.origin.x, height}, f.size});
  auto self = std::static_pointer_cast<RQASCityChooseVC>(sharedView());
  uikit::ViewAnimation::animate(kShowDuration, [self, height, h] {
    self->alpha = 1;
    auto f = self->pickerContainer_->frame();
    self->pickerContainer_->setFrame({{f.origin.x, height - h - kButtonHeight}, f.size});
  });
  if (RQAS_isBlankString(province) && RQAS_isBlankString(city)) {
    provinceStr_ = kDefaultPlace;
    cityStr_ = kDefaultPlace;
  } else {
    provinceStr_ = province;
    cityStr_ = city;
  }
  selectCurrentCity();
}

void RQASCityChooseVC::selectCurrentCity() {
  if (proviceArray_.empty()) return;
  size_t p = 0;
  for (size_t i = 0; i < proviceArray_.size(); ++i)
    if (proviceArray_[i]->province == provinceStr_) {
      p = i;
      break;
    }
  cityArray_ = proviceArray_[p]->cities;
  cityPicker_->reloadAllComponents();
  cityPicker_->selectRow(static_cast<int>(p), 0, true);
  size_t c = 0;
  for (size_t i = 0; i < cityArray_.size(); ++i)
    if (cityArray_[i] == cityStr_) {
      c = i;
      break;
    }
  cityPicker_->reloadComponent(1);
  cityPicker_->selectRow(static_cast<int>(c), 1, true);
  // A pair the list lacks falls back to the rows selected: 确定 reports what
  // the wheel shows.
  provinceStr_ = proviceArray_[p]->province;
  cityStr_ = cityArray_.empty() ? std::string{} : cityArray_[c];
}

int RQASCityChooseVC::numberOfRows(uikit::PickerView&, int component) {
  if (component == 0) return static_cast<int>(proviceArray_.size());
  if (component == 1) return static_cast<int>(cityArray_.size());
  return 0;
}

std::string RQASCityChooseVC::titleForRow(uikit::PickerView&, int row, int component) {
  if (row < 0) return "";
  auto r = static_cast<size_t>(row);
  if (component == 0 && r < proviceArray_.size()) return proviceArray_[r]->province;
  if (component == 1 && r < cityArray_.size()) return cityArray_[r];
  return "";
}

std::shared_ptr<uikit::View> RQASCityChooseVC::viewForRow(uikit::PickerView& picker, int row, int component) {
  auto label = std::make_shared<uikit::Label>(
      uikit::Rect{component == 0 ? 15.0 : 0.0, 0, frame().size.width / 3, 40});
  label->textAlignment = uikit::TextAlignment::Center;
  label->font = uikit::Font::system(15);
  label->backgroundColor = uikit::Color::clear();
  label->setText(titleForRow(picker, row, component));
  return label;
}

void RQASCityChooseVC::didSelectRow(uikit::PickerView& picker, int row, int component) {
  if (row < 0) return;
  auto r = static_cast<size_t>(row);
  if (component == 0 && r < proviceArray_.size()) {
    cityArray_ = proviceArray_[r]->cities;
    picker.reloadComponent(1);
    provinceStr_ = proviceArray_[r]->province;
    // A province without cities has no city to report.
    cityStr_ = cityArray_.empty() ? std::string{} : cityArray_.front();
    picker.selectRow(0, 1, true);
  } else if (component == 1 && r < cityArray_.size()) {
    cityStr_ = cityArray_[r];
  }
}

void RQASCityChooseVC::dateSaveButtonAction() {
  if (auto d = citydelegate.lock()) {
    auto keep = sharedView();
    d->addressSaveButtonAction(provinceStr_, cityStr_);
  }
}

void RQASCityChooseVC::clickBodyView() {
  auto self = std::static_pointer_cast<RQASCityChooseVC>(sharedView());
  double height = frame().size.height;
  uikit::ViewAnimation::animate(
      kCloseDuration,
      [self, height] {
        auto f = self->pickerContainer_->frame();
        self->pickerContainer_->setFrame({{f.origin.x, height}, f.size});
        self->alpha = 0;
      },
      [self](bool) { self->hidden = true; });
}

}  // namespace qf::accountkit::ui
