/*
 * Builds a list of reason rows with a hidden text field and a next button below them, and writes
 * the user's pick into the shared param. A tapped row goes through rowAction, which keeps one
 * choice at a time, shows or hides the field and sets the button. Typing only rechecks the button
 * through txtChange; the typed words reach param in nextAction, which then pushes the photo page
 * with the same param object.
 */
#include "features/cards/ZQRChangeReasonVc.h"

#include "features/cards/SelectItem.h"
#include "features/cards/ZQRChangeCardInfoVc.h"
#include "features/cards/ZQRChangeCardMessageVcViewController.h"
#include "network/Functions.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Utf16.h"
#include "ui/LongPressButton.h"
#include "ui/categories/UIViewCorner.h"

namespace qf::cards {

using uikit::Color;
using uikit::Rect;

// The order matters: a row's position becomes its tag and index, and kOtherIndex must stay the
// position of "其它". A reason inserted before it would move it from 5 to 6.
const std::vector<std::string>& ZQRChangeReasonVc::reasons() {
  static const std::vector<std::string> list{"原卡可用，我想更换", "原卡已挂失", "原卡已注销",
                                             "原卡已损坏",         "原卡存在安全风险", "其它"};
  return list;
}

ZQRChangeReasonVc::~ZQRChangeReasonVc() = default;

void ZQRChangeReasonVc::viewDidLoad() {
  ZQRMineScrollVc::viewDidLoad();
  first = true;
  configNavTitle(ZQRChangeCardInfoVc::kTitle);
  const double w = uikit::Screen::width();
  auto hint = network::Functions::markTitleLab(kHint);
  scroll->addSubview(hint);
  double y = hint->frame().maxY() + 15;
  // The callbacks hold the page weakly, since the page owns the rows and button that store them; a
  // strong pointer would form a cycle.
  std::weak_ptr<ZQRChangeReasonVc> weak = std::static_pointer_cast<ZQRChangeReasonVc>(shared_from_this());
  for (size_t i = 0; i < reasons().size(); ++i) {
    auto item = SelectItem::initWitOff(y);
    item->tag = kFirstTag + static_cast<int64_t>(i);
    item->lab->setText(reasons()[i]);
    if (i + 1 < reasons().size()) uikit::addBotomWithOff(*item, 16);
    item->tapBlock = [weak](SelectItem& row) {
      if (auto page = weak.lock()) page->rowAction(row);
    };
    scroll->addSubview(item);
    items.push_back(item);
    y = item->frame().maxY();
  }
  // The field keeps its place even while hidden, so the button does not move when it appears: 20 +
  // 60 + 30 puts the button's offset 110 below the last row.
  txtView = std::make_shared<uikit::TextView>(Rect{16, y + 20, w - 32, 60});
  txtView->backgroundColor = Color::white();
  txtView->font = uikit::Font::system(14);
  txtView->textColor = Color::rgb(51, 51, 51);
  txtView->setText(kPlaceholder);
  txtView->layer()->borderWidth = 0.5;
  txtView->layer()->borderColor = Color::rgb(200, 199, 204);
  // Opacity doubles as the shown flag that txtShown reads.
  txtView->layer()->opacity = 0;
  txtView->setDelegate(std::static_pointer_cast<uikit::TextView::Delegate>(
      std::static_pointer_cast<ZQRChangeReasonVc>(shared_from_this())));
  scroll->addSubview(txtView);
  press = ui::LongPressButton::initWithOff(txtView->frame().maxY() + 30, "下一步", [weak](ui::LongPressButton&) {
    if (auto page = weak.lock()) page->nextAction();
  });
  press->setEnabled(false);
  scroll->addSubview(press);
  off = press->frame().maxY() + 280;
  handleContentSize();
  textObserver_ = platform::NotificationCenter::defaultCenter().addObserver(
      uikit::TextView::kTextDidChangeNotification, txtView.get(), [weak](const platform::Notification&) {
        if (auto page = weak.lock()) page->txtChange();
      });
  configKeyBoardObseverWithOff(press->frame().maxY() + 20);
  configTapWithBlock([weak] {
    if (auto page = weak.lock()) page->txtView->resignFirstResponder();
  });
}

void ZQRChangeReasonVc::upTxt(double lift) { scroll->setContentOffset({0, lift}); }

bool ZQRChangeReasonVc::txtShown() const { return txtView->layer()->opacity != 0; }

bool ZQRChangeReasonVc::txtOk() const {
  // Counts UTF-16 units, not characters: an emoji outside the basic plane takes two, so 30 of them
  // fill the limit of 60. Empty text fails.
  const size_t units = uikit::utf16::length(txtView->text());
  return units >= 1 && units <= kMaxUnits;
}

void ZQRChangeReasonVc::textViewDidBeginEditing(uikit::TextView& textView) {
  // The placeholder is real text in the field, so it is wiped on the first edit only; later edits
  // keep what the user typed.
  if (!first) return;
  textView.setText("");
  first = false;
}

void ZQRChangeReasonVc::txtChange() { press->setEnabled(txtOk()); }

void ZQRChangeReasonVc::rowAction(SelectItem& row) {
  // Tags run from 100, so "其它" is 105 and gives index 5.
  const bool other = row.tag == kFirstTag + kOtherIndex;
  if (row.selected()) {
    index = static_cast<int>(row.tag - kFirstTag);
    if (param) param->reason = reasons()[static_cast<size_t>(index)];
    // For "其它" the button is decided further down, because it also depends on the typed text.
    if (!other) press->setEnabled(true);
  } else {
    if (param) param->reason.reset();
    press->setEnabled(false);
  }
  for (const auto& item : items)
    if (item.get() != &row) item->setSelected(false);
  txtView->resignFirstResponder();
  if (other) {
    txtView->layer()->opacity = 1;
    // Without the check of first, the untouched placeholder would pass txtOk with its 7 units and
    // be sent as a reason.
    const bool ready = !first && txtOk() && row.selected();
    if (ready && param) param->reason = txtView->text();
    press->setEnabled(ready);
  } else {
    txtView->layer()->opacity = 0;
  }
}

void ZQRChangeReasonVc::nextAction() {
  if (!param) return;
  // Words typed after the row was chosen are not yet in param, so they are read here, filtered, in
  // place of the earlier value.
  if (txtShown() && index == kOtherIndex) {
    param->reason = network::Functions::falterStrWithStr(txtView->text());
    txtView->resignFirstResponder();
  }
  auto next = ZQRChangeCardMessageVcViewController::make(param, false);
  if (auto nav = navigationController()) nav->push(next, true);
}

}  // namespace qf::cards
