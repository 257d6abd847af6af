/*
 * Builds a page with two rows, one that opens the gesture lock page in its change mode and one
 * with a switch for the gesture trail. The switch shows the opposite of a stored "hidden" flag, so
 * both reading and writing negate the value.
 */
#include "session/ZQRSetGuestureVc.h"

#include "features/mine/base/ItemView.h"
#include "platform/runtime/UserDefaults.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Switch.h"
#include "session/ZQRGuestureLockVC.h"
#include "ui/categories/UIViewCorner.h"

namespace qf::session {

void ZQRSetGuestureVc::viewDidLoad() {
  ZQRMineScrollVc::viewDidLoad();
  configNavTitle("手势密码");
  std::weak_ptr<ZQRSetGuestureVc> weak = std::static_pointer_cast<ZQRSetGuestureVc>(sharedController());
  changeRow = mine::ItemView::initWithOff(off, 1, "更改手势密码", true, [weak](int64_t) {
    if (auto page = weak.lock()) page->changeGesture();
  });
  changeRow->setAddLine(true);
  uikit::addTop(*changeRow);
  scroll->addSubview(changeRow);
  off = changeRow->frame().maxY();

  // This row gets no tap block; only the switch placed on it reacts.
  trailRow = mine::ItemView::initWithOff(off, 2, "显示手势轨迹", false, nullptr);
  uikit::addBotom(*trailRow);
  // Placed 10 from the right edge and centred in the row's height: on a screen 375 wide, x is 314.
  trailSwitch = std::make_shared<uikit::Switch>(
      uikit::Rect{uikit::Screen::width() - 10 - 51, (mine::ItemView::kHeight - 31) / 2, 51, 31});
  // With nothing stored the flag reads as false, so the switch starts on and the trail counts as
  // shown.
  trailSwitch->setOn(!platform::UserDefaults::standard().boolForKey(kHidenPathKey).value_or(false));
  // The page holds the switch, so the handler keeps only a weak pointer to avoid a cycle.
  trailSwitch->addAction(
      [weak](uikit::Control& control) {
        if (auto page = weak.lock()) page->trailChanged(static_cast<uikit::Switch&>(control).isOn());
      },
      uikit::ValueChanged);
  trailRow->addSubview(trailSwitch);
  scroll->addSubview(trailRow);
  off = trailRow->frame().maxY();
  handleContentSize();
}

void ZQRSetGuestureVc::changeGesture() {
  auto page = std::make_shared<ZQRGuestureLockVC>();
  page->pathKind = ZQRGuestureLockVC::kChange;
  page->fromSafe = true;
  if (auto nav = navigationController()) nav->push(page, true);
}

void ZQRSetGuestureVc::trailChanged(bool shown) {
  auto& defaults = platform::UserDefaults::standard();
  defaults.setBool(kHidenPathKey, !shown);
  defaults.synchronize();
}

}  // namespace qf::session
