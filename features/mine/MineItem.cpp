/*
 * Builds and fills one sub-account row. `initWithOriginOff` creates the views and hooks up the tap
 * and the session facade's listener; `setSub` then copies the account, fills the labels, places
 * the row and sets its separator. The figure is written in `loadNumShow` alone, so a new account
 * and a change of the hide flag give the same result. A tap hands the row's account copy to
 * `tapBlock`.
 */
#include "features/mine/MineItem.h"

#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Screen.h"
#include "session/ZQRUserInfoCenter.h"

namespace qf::mine {
namespace {

const uikit::Color kItemGrey = uikit::Color::rgb(153, 153, 153);

std::shared_ptr<uikit::Label> itemRowLabel(uikit::Rect frame, double size, uikit::Color color,
                                           uikit::TextAlignment alignment) {
  auto label = std::make_shared<uikit::Label>(frame);
  label->font = uikit::Font::system(size);
  label->textColor = color;
  label->textAlignment = alignment;
  return label;
}

}  // namespace

std::shared_ptr<MineItem> MineItem::initWithOriginOff(double originOff, TapBlock tapBlock) {
  // The row starts at y 0 and gets its real position in `setSub`, when its index is known.
  auto item = std::make_shared<MineItem>(uikit::Rect{0, 0, uikit::Screen::width(), kHeight});
  item->originOff = originOff;
  item->tapBlock = std::move(tapBlock);
  item->build();
  return item;
}

void MineItem::build() {
  const double w = bounds().width();
  backgroundColor = uikit::Color::white();
  icon = std::make_shared<uikit::ImageView>(uikit::Rect{16, 13.5, 33, 33});
  // Half of the 33-point side makes the icon a circle, once clipping is on.
  icon->layer()->cornerRadius = 33.0 / 2;
  icon->setClipsToBounds(true);
  addSubview(icon);
  labTitle = itemRowLabel({59, 13.5, 150, 33}, 16, uikit::Color::rgb(51, 51, 51), uikit::TextAlignment::Left);
  addSubview(labTitle);
  // Caption and figure both end 40 points from the right edge (w - 150 + 110 and w - 200 + 160),
  // which leaves room for the arrow at w - 25.
  labhas = itemRowLabel({w - 150, 15, 110, 12.5}, 14, kItemGrey, uikit::TextAlignment::Right);
  addSubview(labhas);
  labNum = itemRowLabel({w - 200, 37.5, 160, 14.5}, 14, kItemGrey, uikit::TextAlignment::Right);
  addSubview(labNum);
  addSubview(std::make_shared<uikit::ImageView>(uikit::Rect{w - 25, 23.5, 8, 13}, uikit::Image::named("arrow1")));

  // Weak in both callbacks below: the row holds its recogniser, and a strong capture would keep
  // the row from being released.
  std::weak_ptr<MineItem> weak = std::static_pointer_cast<MineItem>(sharedView());
  auto tap = std::make_shared<uikit::TapGestureRecognizer>();
  tap->addAction([weak](uikit::GestureRecognizer&) {
    if (auto item = weak.lock()) item->tapAction();
  });
  addGestureRecognizer(tap);
  // Held weakly by the facade: a removed row hears no more.
  session::ZQRUserInfoCenter::share()->addTarget(sharedView(), [weak](session::ZQRUserInfoCenter&) {
    if (auto item = weak.lock()) item->loadNumShow();
  });
}

void MineItem::setSub(const SubAccount& account) {
  sub = account;
  // The named image is set first, so the row has an icon before the one from the URL is requested.
  // With both names empty the previous icon stays.
  if (!sub.picFile.empty()) icon->setImage(uikit::Image::named(sub.picFile));
  if (!sub.picUrl.empty()) uikit::ImageLoader::shared().loadImage(icon, sub.picUrl, icon->image(), nullptr);
  labTitle->setText(sub.accountName);
  labhas->setText(sub.numberHint);
  loadNumShow();
  uikit::Rect frame = this->frame();
  // Rows stack by index: with `originOff` 100, index 2 gives 100 + 60 * 2 = 220. A missing index
  // counts as 0, the first place.
  frame.origin.y = originOff + kHeight * static_cast<double>(sub.markIndex.value_or(0));
  setFrame(frame);
  configLineWithNum(sub.hasLine);
}

void MineItem::loadNumShow() {
  // Reads the flag at each call and leaves `sub.number` untouched, so the figure can be shown
  // again without a new account.
  labNum->setText(session::ZQRUserInfoCenter::share()->eyeClose ? "****" : sub.number);
}

void MineItem::configLineWithNum(bool hasLine) {
  auto line = viewWithTag(kLineTag);
  // The separator is created the first time it is wanted and afterwards only shown or hidden. At
  // 59.5 and half a point high, it ends on the row's bottom edge, 60.
  if (!line && hasLine) {
    line = std::make_shared<uikit::View>(uikit::Rect{16, 59.5, bounds().width() - 16, 0.5});
    line->backgroundColor = uikit::Color::rgb(226, 226, 226);
    line->tag = kLineTag;
    addSubview(line);
  }
  if (line) line->hidden = !hasLine;
}

void MineItem::tapAction() {
  if (tapBlock) tapBlock(sub);
}

}  // namespace qf::mine
