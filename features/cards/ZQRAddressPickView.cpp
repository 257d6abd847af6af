/*
 * Drives two linked picker wheels from a region model and hands the chosen province and city to a
 * block. The choice is kept as two indexes: turning the province wheel moves province_ and
 * restarts city_, and the city wheel is filled from the province at province_. The picker calls
 * back through the data source and delegate methods, which look everything up afresh in the model,
 * so a change of province_ or of the model has to be followed by a reload.
 */
#include "features/cards/ZQRAddressPickView.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewAnimation.h"

namespace qf::cards {

using uikit::Color;
using uikit::Rect;

std::shared_ptr<ZQRAddressPickView> ZQRAddressPickView::initWithFrame(Rect frame) {
  auto view = std::make_shared<ZQRAddressPickView>(frame);
  view->build();
  return view;
}

void ZQRAddressPickView::build() {
  const double w = frame().width();
  auto bar = std::make_shared<uikit::View>(Rect{0, 0, w, kBarHeight});
  bar->backgroundColor = Color::white();
  // Two hairlines, at 0 and at 43.5, edge the 44-point bar.
  for (double y : {0.0, kBarHeight - 0.5}) {
    auto line = std::make_shared<uikit::View>(Rect{0, y, w, 0.5});
    line->backgroundColor = Color::black();
    bar->addSubview(line);
  }
  complateBtn = std::make_shared<uikit::Button>(Rect{w - 73, 0, 73, kBarHeight});
  complateBtn->setTitle("完成");
  complateBtn->setTitleColor(Color::black());
  complateBtn->titleLabel()->font = uikit::Font::system(18);
  std::weak_ptr<ZQRAddressPickView> weak = std::static_pointer_cast<ZQRAddressPickView>(sharedView());
  complateBtn->addAction(
      [weak](uikit::Control&) {
        if (auto view = weak.lock()) view->didClickComplateBtn();
      },
      uikit::ControlEvent::TouchUpInside);
  bar->addSubview(complateBtn);
  addSubview(bar);
  cityPickView = std::make_shared<uikit::PickerView>(Rect{0, kBarHeight, w, frame().height() - kBarHeight});
  cityPickView->backgroundColor = Color::white();
  cityPickView->setDataSource(std::static_pointer_cast<uikit::PickerView::DataSource>(
      std::static_pointer_cast<ZQRAddressPickView>(sharedView())));
  cityPickView->setDelegate(std::static_pointer_cast<uikit::PickerView::Delegate>(
      std::static_pointer_cast<ZQRAddressPickView>(sharedView())));
  addSubview(cityPickView);
  cityPickView->reloadAllComponents();
}

// Null stands both for no model and for a model without a province list, so callers need only one
// check.
const std::vector<ZQRRegionProvinceVoModel>* ZQRAddressPickView::provinces() const {
  return regionModel_ && regionModel_->provinces ? &*regionModel_->provinces : nullptr;
}

// Leaves nothing chosen: the city wheel has no rows and the button reports two nulls until
// refeshdefaultModel or a turn of the province wheel sets the indexes.
void ZQRAddressPickView::setRegionModel(std::shared_ptr<ZQRRegionModel> model) {
  regionModel_ = std::move(model);
  province_.reset();
  city_.reset();
  cityPickView->reloadAllComponents();
}

const ZQRRegionProvinceVoModel* ZQRAddressPickView::selectRegionProvinceVoModel() const {
  auto list = provinces();
  return list && province_ && *province_ < list->size() ? &(*list)[*province_] : nullptr;
}

const ZQRRegionCityVoModel* ZQRAddressPickView::selectRegionCityModel() const {
  auto province = selectRegionProvinceVoModel();
  if (!province || !province->citys || !city_ || *city_ >= province->citys->size()) return nullptr;
  return &(*province->citys)[*city_];
}

void ZQRAddressPickView::refeshdefaultModel() {
  province_.reset();
  city_.reset();
  auto list = provinces();
  // A default needs a first province with at least one city; otherwise both indexes stay empty,
  // not just the city.
  if (list && !list->empty() && (*list)[0].citys && !(*list)[0].citys->empty()) {
    province_ = 0;
    city_ = 0;
  }
  cityPickView->reloadAllComponents();
  cityPickView->selectRow(0, 0);
  cityPickView->selectRow(0, 1);
}

int ZQRAddressPickView::numberOfRows(uikit::PickerView&, int component) {
  auto list = provinces();
  if (!list) return 0;
  if (component == 0) return static_cast<int>(list->size());
  auto province = selectRegionProvinceVoModel();
  return province && province->citys ? static_cast<int>(province->citys->size()) : 0;
}

std::string ZQRAddressPickView::titleForRow(uikit::PickerView&, int row, int component) {
  auto list = provinces();
  // A negative row has to be turned away before the casts to size_t, which would make a huge index
  // of -1.
  if (!list || row < 0) return {};
  if (component == 0) return static_cast<size_t>(row) < list->size() ? (*list)[row].name.value_or("") : "";
  auto province = selectRegionProvinceVoModel();
  if (!province || !province->citys || static_cast<size_t>(row) >= province->citys->size()) return {};
  return (*province->citys)[row].name.value_or("");
}

std::shared_ptr<uikit::View> ZQRAddressPickView::viewForRow(uikit::PickerView& picker, int row, int component) {
  auto label = std::make_shared<uikit::Label>(Rect{0, 0, kColumnWidth, kRowHeight});
  label->font = uikit::Font::system(kRowFontSize);
  label->textAlignment = uikit::TextAlignment::Center;
  label->setText(titleForRow(picker, row, component));
  return label;
}

void ZQRAddressPickView::didSelectRow(uikit::PickerView& picker, int row, int component) {
  auto list = provinces();
  if (!list || row < 0) return;
  if (component == 0) {
    if (static_cast<size_t>(row) >= list->size()) return;
    province_ = static_cast<size_t>(row);
    const auto& citys = (*list)[row].citys;
    // Both indexes are settled before the reload, because numberOfRows and titleForRow read
    // province_ for the city wheel. Picking row 3 with 5 cities gives province_ 3, city_ 0 and a
    // wheel of 5 rows; with no cities, city_ stays empty.
    city_.reset();
    if (citys && !citys->empty()) city_ = 0;
    picker.reloadComponent(1);
    picker.selectRow(0, 1);
    return;
  }
  auto province = selectRegionProvinceVoModel();
  if (province && province->citys && static_cast<size_t>(row) < province->citys->size()) city_ = static_cast<size_t>(row);
}

void ZQRAddressPickView::didClickComplateBtn() {
  // Either pointer may be null, and both point into regionModel_, so the block must copy what it
  // wants to keep beyond the model's life.
  if (block) block(selectRegionProvinceVoModel(), selectRegionCityModel());
  std::weak_ptr<View> weak = sharedView();
  uikit::ViewAnimation::animate(0.25, [weak] {
    auto view = weak.lock();
    if (!view) return;
    auto f = view->frame();
    // The view slides to the screen's height but is not removed, so it keeps its model and choice.
    f.origin.y = uikit::Screen::height();
    view->setFrame(f);
  });
}

}  // namespace qf::cards
