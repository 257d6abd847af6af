/*
 * Lets the user pick a province and city and carries the result to the reason page. viewDidLoad
 * builds the views, connects the wheels' block to complete and then asks for the region map, which
 * request hands to the wheels. A tap on the panel slides the wheels up and a tap on the background
 * slides them away. Each choice passes through complete, which fills the field and sets the next
 * button; nextAction copies the field's text into param.
 */
#include "features/cards/ZQRCommitChangeCardMessageVC.h"

#include "features/cards/ZQRAddressPickView.h"
#include "features/cards/ZQRChangeCardInfoVc.h"
#include "features/cards/ZQRChangeReasonVc.h"
#include "features/cards/base/ZQRBankCardNet.h"
#include "network/Functions.h"
#include "network/ZQRNetworkErrorModel.h"
#include "platform/runtime/RunLoop.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewAnimation.h"
#include "ui/LongPressButton.h"

namespace qf::cards {

using uikit::Color;
using uikit::Rect;

namespace {
// The limit is inclusive: a 568-point screen counts as small, a 667-point one does not.
bool smallScreenForRegion() { return uikit::Screen::height() <= ZQRCommitChangeCardMessageVC::kSmallScreen; }
}  // namespace

void ZQRCommitChangeCardMessageVC::viewDidLoad() {
  ZQRBaseViewController::viewDidLoad();
  configNavTitle(ZQRChangeCardInfoVc::kTitle);
  build();
  std::weak_ptr<ZQRCommitChangeCardMessageVC> weak = self();
  addressPickView->block = [weak](const ZQRRegionProvinceVoModel* province, const ZQRRegionCityVoModel* city) {
    auto page = weak.lock();
    if (!page) return;
    // Both parts are needed for a choice. Names "A" and "B" give "A B", and a missing name counts
    // as empty text; if either pointer is null, the field is cleared and the button disabled.
    if (province && city) {
      page->complete(true, province->name.value_or("") + " " + city->name.value_or(""));
    } else {
      page->complete(false, "");
    }
  };
  // Requested last, so the wheels and their block are in place before a reply can arrive.
  request();
}

void ZQRCommitChangeCardMessageVC::build() {
  const double w = uikit::Screen::width();
  const double h = uikit::Screen::height();
  std::weak_ptr<ZQRCommitChangeCardMessageVC> weak = self();
  backGroundScorllView = std::make_shared<uikit::ScrollView>(Rect{0, 0, w, h});
  backGroundScorllView->setContentSize({w, h + 100});
  // Scrolling stays off until a panel tap on a small screen turns it on.
  backGroundScorllView->scrollEnabled = false;
  auto backTap = std::make_shared<uikit::TapGestureRecognizer>();
  backTap->addAction([weak](uikit::GestureRecognizer& recognizer) {
    auto page = weak.lock();
    // A tap on the panel is the panel's own, though the background sees it too.
    if (!page || page->panelTapped_) return;
    page->tapBackGroundView();
  });
  backGroundScorllView->addGestureRecognizer(backTap);
  view()->addSubview(backGroundScorllView);

  auto question = std::make_shared<uikit::Label>(Rect{16, 20, 343, 20});
  question->setText(kQuestion);
  question->font = uikit::Font::system(14);
  question->textColor = Color::black();
  backGroundScorllView->addSubview(question);

  panel = std::make_shared<uikit::View>(Rect{0, 55.5, w, 70});
  panel->backgroundColor = Color::white();
  auto panelTap = std::make_shared<uikit::TapGestureRecognizer>();
  panelTap->addAction([weak](uikit::GestureRecognizer&) {
    auto page = weak.lock();
    if (!page) return;
    // The flag tells the background's action that this tap belongs to the panel; otherwise the
    // same tap would open the wheels and send them away again. It is cleared in a task posted to
    // the main run loop, not here, so that it still stands while the current tap is being handled.
    // This relies on the panel's action running before the background's.
    page->panelTapped_ = true;
    platform::RunLoop::main().post([weak] {
      if (auto again = weak.lock()) again->panelTapped_ = false;
    });
    page->didClickPickAddressField();
  });
  panel->addGestureRecognizer(panelTap);
  backGroundScorllView->addSubview(panel);

  auto caption = std::make_shared<uikit::Label>(Rect{19, 9.5, 50, 16});
  caption->setText("选择地址");
  caption->font = uikit::Font::system(12);
  caption->textColor = Color::rgb(37, 145, 255);
  panel->addSubview(caption);
  pickAddressField = std::make_shared<uikit::TextField>(Rect{19, 37, w - 38, 22.5});
  pickAddressField->placeholder = "选择地址";
  // The field only displays the choice: its text comes from the wheels through complete, and the
  // panel's recognizer takes the tap.
  pickAddressField->setEnabled(false);
  panel->addSubview(pickAddressField);
  auto arrow = std::make_shared<uikit::ImageView>(Rect{w - 30, 37, 8, 13});
  arrow->setImage(uikit::Image::named("disclosure-indicator"));
  panel->addSubview(arrow);

  // The panel ends at 55.5 + 70 = 125.5, so the button's offset is 247.5.
  nextBtn = ui::LongPressButton::initWithOff(panel->frame().maxY() + 122, "下一步", [weak](ui::LongPressButton&) {
    if (auto page = weak.lock()) page->nextAction();
  });
  nextBtn->setEnabled(false);
  backGroundScorllView->addSubview(nextBtn);

  addressPickView = ZQRAddressPickView::initWithFrame({0, h - ZQRAddressPickView::kBarHeight, w, ZQRAddressPickView::kHeight});
  // Added after the scroll view, so the wheels lie above it when they slide up.
  view()->addSubview(addressPickView);
}

void ZQRCommitChangeCardMessageVC::request() {
  // One request at a time: viewDidLoad and a panel tap may both ask while the map is still on its
  // way.
  if (requesting_) return;
  requesting_ = true;
  std::weak_ptr<ZQRCommitChangeCardMessageVC> weak = self();
  auto task = ZQRBankCardNet::fetchAdministrativeRegionWithComplate(
      [weak](bool success, std::shared_ptr<model::ZQRNetworkModel> object) {
        auto page = weak.lock();
        if (!page) return;
        // Cleared on success and failure alike, so that after a failure the next panel tap can ask
        // again.
        page->requesting_ = false;
        if (!success) {
          network::Functions::errorHandle(std::dynamic_pointer_cast<network::ZQRNetworkErrorModel>(object));
          return;
        }
        page->addressPickView->setRegionModel(std::dynamic_pointer_cast<ZQRRegionModel>(object));
        page->addressPickView->refeshdefaultModel();
      });
  // With no task started, the flag is released here, or it would block later requests.
  if (!task) requesting_ = false;
}

void ZQRCommitChangeCardMessageVC::didClickPickAddressField() {
  // A map that failed to load is asked for again; the wheel fills on arrival.
  if (!addressPickView->regionModel()) request();
  std::weak_ptr<ZQRCommitChangeCardMessageVC> weak = self();
  uikit::ViewAnimation::animate(0.25, [weak] {
    auto page = weak.lock();
    if (!page) return;
    // Up to the bottom of the page's own view, which begins under the opaque
    // navigation bar and ends above a tab bar still shown: the screen's
    // height would leave the wheels' lower rows below the screen.
    auto f = page->addressPickView->frame();
    f.origin.y = page->view()->bounds().height() - ZQRAddressPickView::kHeight;
    page->addressPickView->setFrame(f);
    // The raised wheels would crowd a small screen, so the content moves up by kSlide; the
    // button's offset goes from 247.5 to 47.5.
    if (smallScreenForRegion()) {
      page->backGroundScorllView->setContentOffset({0, kSlide});
      page->backGroundScorllView->scrollEnabled = true;
    }
  });
}

void ZQRCommitChangeCardMessageVC::tapBackGroundView() {
  std::weak_ptr<ZQRCommitChangeCardMessageVC> weak = self();
  uikit::ViewAnimation::animate(0.25, [weak] {
    auto page = weak.lock();
    if (!page) return;
    auto f = page->addressPickView->frame();
    // At the screen's height the wheels start below the visible area, so no part of them remains
    // in view.
    f.origin.y = uikit::Screen::height();
    page->addressPickView->setFrame(f);
    page->slideBack();
  });
}

void ZQRCommitChangeCardMessageVC::slideBack() {
  // Only small screens were shifted when the wheels opened, so others have nothing to undo.
  if (!smallScreenForRegion()) return;
  backGroundScorllView->setContentOffset({0, 0});
  backGroundScorllView->scrollEnabled = true;
}

void ZQRCommitChangeCardMessageVC::complete(bool chosen, const std::string& text) {
  pickAddressField->setText(text);
  nextBtn->setEnabled(chosen);
  // A cleared choice leaves the content shifted, since the user is still at the wheels.
  if (chosen) slideBack();
}

void ZQRCommitChangeCardMessageVC::nextAction() {
  if (!param) return;
  // The region is stored as the displayed text, province and city joined by a space, so a change
  // to that format in the block also changes what is stored.
  param->registerRegion = pickAddressField->text();
  auto next = std::make_shared<ZQRChangeReasonVc>();
  // The same object is passed on, not a copy, so the reason is added beside the region.
  next->param = param;
  if (auto nav = navigationController()) nav->push(next, true);
}

}  // namespace qf::cards
