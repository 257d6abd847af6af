/*
 * Builds a bar with a buy and a redeem button in code and registers that builder as a named
 * layout. loadFromLayout() registers and loads it; buildBar() creates the buttons, fills the bar's
 * pointers and then calls awakeFromLayout() for colours and the final width. setModel() later
 * adapts the bar to the product, and taps reach the owner through block_.
 */
#include "features/holdings/ZQRshopAndRedeemBtn.h"

#include "platform/ui/LayoutResources.h"
#include "platform/ui/Screen.h"

namespace qf::holdings {
namespace {

using uikit::LayoutAttribute;

std::shared_ptr<uikit::Button> makeButton(const std::string& title) {
  auto button = std::make_shared<uikit::Button>();
  button->setTitle(title);
  button->setTitleColor(uikit::Color::white());
  button->titleLabel()->font = uikit::Font::system(17);
  button->translatesAutoresizingMaskIntoConstraints = false;
  return button;
}

// The responder argument is unused; the bar wires its own taps and does not need an owner.
uikit::LayoutLoad buildBar(const std::shared_ptr<uikit::Responder>&) {
  const double w = uikit::Screen::width();
  auto bar = std::make_shared<ZQRshopAndRedeemBtn>();
  bar->setFrame({0, 0, w, ZQRshopAndRedeemBtn::kHeight});
  bar->backgroundColor = uikit::Color::white();
  auto shop = makeButton("购买");
  auto redeem = makeButton("赎回");
  bar->addSubview(shop);
  bar->addSubview(redeem);
  shop->pin(LayoutAttribute::Left, bar, LayoutAttribute::Left);
  shop->pin(LayoutAttribute::Top, bar, LayoutAttribute::Top);
  shop->pin(LayoutAttribute::Bottom, bar, LayoutAttribute::Bottom);
  redeem->pin(LayoutAttribute::Right, bar, LayoutAttribute::Right);
  redeem->pin(LayoutAttribute::Top, bar, LayoutAttribute::Top);
  redeem->pin(LayoutAttribute::Bottom, bar, LayoutAttribute::Bottom);
  bar->shopBtn = shop;
  bar->redeemBtn = redeem;
  // This width is provisional: awakeFromLayout() takes another 0.5 off. On a 375 point screen both
  // buttons end at 187, and the 1 point between them shows the bar's white background.
  bar->widthConstraint = shop->setDimension(LayoutAttribute::Width, w / 2);
  bar->redeemBtnWidth = redeem->setDimension(LayoutAttribute::Width, w / 2 - 0.5);
  // The bar holds its buttons, so actions with a strong pointer back to the bar would form a cycle
  // and keep it alive.
  std::weak_ptr<ZQRshopAndRedeemBtn> weak = bar;
  shop->addAction([weak](uikit::Control&) {
    if (auto b = weak.lock()) b->shopBtnClick();
  }, uikit::TouchUpInside);
  redeem->addAction([weak](uikit::Control&) {
    if (auto b = weak.lock()) b->redeemBtnClick();
  }, uikit::TouchUpInside);
  // This must follow the four assignments above, because awakeFromLayout() dereferences shopBtn,
  // redeemBtn and widthConstraint.
  bar->awakeFromLayout();
  uikit::LayoutLoad load;
  load.topLevelObjects.push_back(bar);
  load.connect("shopBtn", shop);
  load.connect("redeemBtn", redeem);
  load.connect("widthConstraint", bar->widthConstraint);
  load.connect("redeemBtnWidth", bar->redeemBtnWidth);
  return load;
}

}  // namespace

std::shared_ptr<ZQRshopAndRedeemBtn> ZQRshopAndRedeemBtn::loadFromLayout() {
  uikit::LayoutResources::registerLayout(kLayoutName, buildBar);
  // The cast gives null if the layout's first object is not this class.
  return std::dynamic_pointer_cast<ZQRshopAndRedeemBtn>(uikit::LayoutResources::load(kLayoutName).first());
}

void ZQRshopAndRedeemBtn::awakeFromLayout() {
  shopBtn->backgroundColor = activeColor();
  redeemBtn->backgroundColor = activeColor();
  widthConstraint->setConstant(uikit::Screen::width() / 2 - 0.5);
}

void ZQRshopAndRedeemBtn::setActive(uikit::Button& button, bool active) {
  button.setEnabled(active);
  button.backgroundColor = active ? activeColor() : inactiveColor();
}

void ZQRshopAndRedeemBtn::setModel(const std::shared_ptr<ZQRcurrentDepositDetailModel>& model) {
  if (!model) return;
  const bool closed = model->redemptionClosed();
  if (model->isNewCurrentProduct()) {
    shopBtn->removeFromSuperview();
    // The redeem button is pinned to the right edge, so the full screen width makes it grow left
    // over the space of the removed buy button. Nothing in this class adds the buy button back.
    redeemBtnWidth->setConstant(uikit::Screen::width());
    setActive(*redeemBtn, !closed);
    return;
  }
  setActive(*shopBtn, true);
  setActive(*redeemBtn, !closed);
}

void ZQRshopAndRedeemBtn::setBtnStateWhenDisplayCodeIsNull() {
  // Gives the same state as setModel() for an ordinary product with redemption closed, but needs
  // no model.
  setActive(*redeemBtn, false);
  setActive(*shopBtn, true);
}

void ZQRshopAndRedeemBtn::shopBtnClick() {
  // The tag is written at the tap, not when the button is made, and before the block runs, so the
  // block can also read it from the button.
  shopBtn->tag = kShopTag;
  if (block_) block_(kShopTag);
}

void ZQRshopAndRedeemBtn::redeemBtnClick() {
  redeemBtn->tag = kRedeemTag;
  if (block_) block_(kRedeemTag);
}

}  // namespace qf::holdings
