/*
 * Draws a bank card as a rounded view with icon, name, kind and number, and lets pages add a safe
 * mark and a tap action. The factory sizes the card from the screen width and then runs build,
 * which creates the labels, so a card made through the inherited constructors has no number label
 * for configWithIdLast4Number to fill. The safe mark is found again by its tag, and the tap action
 * is looked up at the moment of the tap.
 */
#include "features/cards/base/BankCard.h"

#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace qf::cards {

using uikit::Color;
using uikit::Font;
using uikit::Rect;

std::shared_ptr<BankCard> BankCard::initWithTopOff(double topOff, const std::string& title,
                                                   const std::string& iconStr) {
  const double screenWidth = uikit::Screen::width();
  // On a screen 375 wide the card is 343 wide and 343 * 260 / 686 = 130 high.
  auto card = std::make_shared<BankCard>(Rect{16, topOff, screenWidth - 32, heightForWidth(screenWidth)});
  card->build(title, iconStr);
  return card;
}

void BankCard::build(const std::string& title, const std::string& iconStr) {
  const double screenWidth = uikit::Screen::width();
  const double w = frame().width();
  layer()->cornerRadius = 4;
  setClipsToBounds(true);
  userInteractionEnabled = true;

  iconDisc = std::make_shared<uikit::View>(Rect{20, 20, 42, 42});
  iconDisc->backgroundColor = Color::white();
  iconDisc->layer()->opacity = 0.8F;
  // Half of the 42 side, which turns the square into a circle.
  iconDisc->layer()->cornerRadius = 21;
  addSubview(iconDisc);

  icon = std::make_shared<uikit::ImageView>(Rect{25, 25, 45, 32}, uikit::Image::named("Wallet.bundle/" + iconStr));
  addSubview(icon);

  nameLabel = std::make_shared<uikit::Label>(Rect{70, 25, screenWidth - 70, 14.5});
  nameLabel->textColor = Color::white();
  nameLabel->font = Font::system(14);
  nameLabel->setText(title);
  addSubview(nameLabel);

  cardkind = std::make_shared<uikit::Label>(Rect{70, 44.5, screenWidth - 70, 12.5});
  cardkind->textColor = Color::white(0.7);
  cardkind->font = Font::system(12);
  cardkind->setText("借记卡");
  addSubview(cardkind);

  // Starting at w - 200 and 180 wide, the number ends 20 short of the card's right edge.
  idLabel = std::make_shared<uikit::Label>(Rect{w - 200, 77, 180, 30});
  idLabel->textColor = Color::white();
  idLabel->font = Font::bold(16);
  idLabel->textAlignment = uikit::TextAlignment::Right;
  addSubview(idLabel);
}

void BankCard::setIsSafe(bool safe) {
  isSafe_ = safe;
  if (!safe) {
    // A tag search can return the view it starts from, so a card that itself carries tag 77 must
    // not be taken for its own mark.
    if (auto mark = viewWithTag(kSafeMarkTag); mark && mark.get() != this) mark->removeFromSuperview();
    return;
  }
  // Setting the flag twice keeps the one mark instead of stacking a second.
  if (auto existing = viewWithTag(kSafeMarkTag); existing && existing.get() != this) return;
  auto mark = std::make_shared<uikit::Label>(Rect{frame().width() - 48, 5, 43, 18});
  mark->tag = kSafeMarkTag;
  mark->textColor = Color::white();
  mark->font = Font::system(12);
  mark->backgroundColor = Color::rgb(130, 222, 82);
  mark->textAlignment = uikit::TextAlignment::Center;
  mark->layer()->cornerRadius = 3;
  mark->setClipsToBounds(true);
  mark->setText("安全卡");
  addSubview(mark);
}

void BankCard::configWithIdLast4Number(const std::string& text) { idLabel->setText(text); }

void BankCard::configTapWithBlock(std::function<void(BankCard&)> block) {
  cardBlock = std::move(block);
  // One recogniser however often the block is replaced: a second would run
  // the block twice per tap.
  if (tapAdded_) return;
  tapAdded_ = true;
  auto recognizer = std::make_shared<uikit::TapGestureRecognizer>();
  // The card owns the recogniser, so its action holds the card weakly to avoid a cycle.
  std::weak_ptr<BankCard> weak = std::static_pointer_cast<BankCard>(sharedView());
  recognizer->addAction([weak](uikit::GestureRecognizer&) {
    auto self = weak.lock();
    if (!self) return;
    // Runs a copy, so the block may replace cardBlock while it is still running.
    if (auto block = self->cardBlock) block(*self);
  });
  addGestureRecognizer(recognizer);
}

}  // namespace qf::cards
