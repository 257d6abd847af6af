/*
 * Builds a row of equally wide title buttons with one underline, and keeps the marked button, the
 * underline and selectedIndex_ in step. Changes come in two ways: itemSelectedAction answers a tap
 * and passes the title on, while refreshHeaderView takes an index from the owner and stays silent,
 * so a swipe is not echoed back to the view it came from. Both rely on changeButtonSelectedStatus
 * and slideTo, which work on the buttons made in initWithFrame.
 */
#include "features/buy/ZQRCouponSelectHeaderView.h"

#include "platform/ui/ViewAnimation.h"

namespace qf::buy {

using uikit::Color;

namespace {
const Color kHeaderBlue = Color::rgb(37, 145, 255);
constexpr double kSliderHeight = 1.5;
}  // namespace

std::shared_ptr<ZQRCouponSelectHeaderView> ZQRCouponSelectHeaderView::initWithFrame(
    uikit::Rect frame, const std::vector<std::string>& itemArray) {
  auto header = std::make_shared<ZQRCouponSelectHeaderView>(frame);
  header->backgroundColor = Color::white();
  // An empty list would divide by zero, so the full width is used instead. At a width of 320, two
  // titles give buttons 160 wide at x 0 and 160.
  const double width = itemArray.empty() ? frame.width() : frame.width() / static_cast<double>(itemArray.size());
  // The header holds its buttons and they hold these actions, so a strong pointer here would keep
  // the header alive for good.
  std::weak_ptr<ZQRCouponSelectHeaderView> weak = header;
  for (size_t i = 0; i < itemArray.size(); ++i) {
    auto button = std::make_shared<uikit::Button>(uikit::Rect{width * static_cast<double>(i), 0, width,
                                                              frame.height()});
    button->tag = kButtonTagBase + static_cast<int64_t>(i);
    button->setTitle(itemArray[i]);
    button->setTitleColor(Color::rgb(74, 74, 74));
    button->setTitleColor(kHeaderBlue, uikit::Selected);
    button->addAction(
        [weak](uikit::Control& control) {
          if (auto self = weak.lock()) self->itemSelectedAction(static_cast<uikit::Button&>(control));
        },
        uikit::TouchUpInside);
    header->addSubview(button);
    header->buttons_.push_back(button);
  }
  auto line = std::make_shared<uikit::View>(uikit::Rect{0, frame.height() - 0.5, frame.width(), 0.5});
  line->backgroundColor = Color::rgb(219, 219, 219);
  header->addSubview(line);
  header->slider_ = std::make_shared<uikit::View>(uikit::Rect{0, frame.height() - kSliderHeight, width, kSliderHeight});
  header->slider_->backgroundColor = kHeaderBlue;
  header->addSubview(header->slider_);
  header->changeButtonSelectedStatus(0);
  return header;
}

void ZQRCouponSelectHeaderView::changeButtonSelectedStatus(int64_t index) {
  for (size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->setSelected(static_cast<int64_t>(i) == index);
}

void ZQRCouponSelectHeaderView::slideTo(int64_t index) {
  if (index < 0 || static_cast<size_t>(index) >= buttons_.size()) return;
  // The underline is as wide as a button, so taking over the button's x is enough to line it up.
  const double x = buttons_[static_cast<size_t>(index)]->frame().x();
  std::weak_ptr<uikit::View> slider = slider_;
  uikit::ViewAnimation::animate(kSlideSeconds, [slider, x] {
    if (auto s = slider.lock()) {
      auto frame = s->frame();
      frame.origin.x = x;
      s->setFrame(frame);
    }
  });
}

void ZQRCouponSelectHeaderView::refreshHeaderView(int64_t index) {
  if (index < 0 || static_cast<size_t>(index) >= buttons_.size()) return;
  selectedIndex_ = index;
  changeButtonSelectedStatus(index);
  slideTo(index);
}

void ZQRCouponSelectHeaderView::itemSelectedAction(uikit::Button& button) {
  const int64_t index = button.tag - kButtonTagBase;
  // Tag 101 gives index 1. A tap on the title already selected stops here, so the block hears of
  // changes only.
  if (index == selectedIndex_ || index < 0 || static_cast<size_t>(index) >= buttons_.size()) return;
  selectedIndex_ = index;
  changeButtonSelectedStatus(index);
  slideTo(index);
  if (itemSelectedActionBlock_) itemSelectedActionBlock_(button.currentTitle());
}

}  // namespace qf::buy
