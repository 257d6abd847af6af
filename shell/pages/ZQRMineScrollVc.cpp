/*
 * Lays out a page around one scroll view, with `off` as a cursor that the layout methods read and
 * advance. viewDidLoad creates the scroll and resets that cursor, so rows, sizing, footer and
 * gestures belong after it. The optional config methods register observers and taps that reach the
 * page through weak pointers; the destructor removes the observers. When the keyboard appears, its
 * height is compared with the room below the form, and any shortfall becomes a bottom inset that
 * is cleared on hiding.
 */
#include "shell/pages/ZQRMineScrollVc.h"

#include "network/Functions.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewAnimation.h"

namespace qf::shell {
namespace {

// std::any_cast matches the stored type exactly, so a shared_ptr to a TextField is not found as a
// shared_ptr to a View and needs its own try. Anything else, or an empty object, gives nullptr.
std::shared_ptr<uikit::View> viewObject(const std::any& object) {
  if (auto* v = std::any_cast<std::shared_ptr<uikit::View>>(&object)) return *v;
  if (auto* f = std::any_cast<std::shared_ptr<uikit::TextField>>(&object)) return *f;
  return nullptr;
}

double keyboardHeight(const platform::Notification& note) {
  const auto& info = note.userInfo;
  if (!info.is_object() || !info.contains("frameEnd")) return 0;
  const auto& frame = info["frameEnd"];
  // The frame is x, y, width, height, so index 3 is the height. A missing or malformed frame
  // counts as 0 instead of throwing.
  if (!frame.is_array() || frame.size() != 4 || !frame[3].is_number()) return 0;
  return frame[3].get<double>();
}

}  // namespace

ZQRMineScrollVc::~ZQRMineScrollVc() {
  for (const auto& token : observers_) platform::NotificationCenter::defaultCenter().removeObserver(token);
}

void ZQRMineScrollVc::viewDidLoad() {
  ZQRBaseViewController::viewDidLoad();
  configScrollWithOff(scrollOff());
}

void ZQRMineScrollVc::configScrollWithOff(double top) {
  scroll =
      std::make_shared<uikit::ScrollView>(uikit::Rect{0, top, uikit::Screen::width(), uikit::Screen::height() - top});
  // Uses shared_from_this, so the page must already be owned by a shared_ptr.
  auto self = sharedScrollPage();
  scroll->setScrollDelegate(std::static_pointer_cast<uikit::ScrollView::Delegate>(self));
  view()->addSubview(scroll);
  scroll->backgroundColor = uikit::Color::rgb(243, 244, 248);
  // The first row starts 10 points below the scroll's top edge; any earlier cursor value is
  // dropped.
  off = 10;
  // The scroll's own drag stands for its pan gesture.
  scroll->addObserver(std::static_pointer_cast<uikit::ScrollView::Observer>(self));
}

void ZQRMineScrollVc::panAction(uikit::ScrollView&) {
  platform::NotificationCenter::defaultCenter().post(kPanEndedNotification);
}

// Makes the content at least one point taller than the screen less `extra`. On a 667-point screen
// with extra 0, off 300 gives 668 and off 900 gives 901. The cursor moves to the result, so a
// second call adds one more point.
void ZQRMineScrollVc::handleContentSizeWithOff(double extra) {
  if (!scroll) return;
  const double screen = uikit::Screen::height();
  const double height = off >= screen - extra ? off + 1 : screen - extra + 1;
  scroll->setContentSize({uikit::Screen::width(), height});
  off = height;
}

void ZQRMineScrollVc::configFooterWithNavHiden(bool navHidden) {
  if (!scroll) return;
  const double allowance = navHidden ? 20 : kBarAllowance;
  const double visibleBottom = scroll->frame().height() - kFooterHeight - allowance;
  // In a 667-point frame with the bar shown, visibleBottom is 667 - 74 - 64 = 529: unscrolled
  // content ending at 300 puts the footer at 529, content ending at 700 puts it at 700.
  const double y = off - scroll->contentOffset().y >= visibleBottom ? off : visibleBottom;
  footer_ = network::Functions::footerMarkWithTop(y);
  scroll->addSubview(footer_);
  off = footer_->frame().origin.y + footer_->frame().height();
}

std::shared_ptr<uikit::ViewController> ZQRMineScrollVc::preVc(long long n) const {
  auto nav = navigationController();
  if (!nav || n < 0) return nullptr;
  const auto stack = nav->viewControllers();
  long long index = -1;
  for (size_t i = 0; i < stack.size(); ++i)
    if (stack[i].get() == this) index = static_cast<long long>(i);
  // In a stack of four with this page on top, index is 3: n = 1 gives stack[2], n = 3 reaches the
  // root and gives nullptr, and n = 0 gives this page itself.
  const long long wanted = index - n;
  if (index < 0 || wanted <= 0) return nullptr;
  return stack[static_cast<size_t>(wanted)];
}

// formBottom is measured in the scroll's content coordinates and read later by keyboardWasShown.
// Observers and tap recognizers add up with each call, so call it once, after the scroll exists;
// without a scroll no tap is installed.
void ZQRMineScrollVc::configKeyBoardObseverWithOff(double formBottom) {
  botomOff_ = formBottom;
  auto& center = platform::NotificationCenter::defaultCenter();
  std::weak_ptr<ZQRMineScrollVc> weak = sharedScrollPage();
  observers_.push_back(
      center.addObserver(weak, uikit::Keyboard::kDidShow, nullptr,
                         [](ZQRMineScrollVc& page, const platform::Notification& n) { page.keyboardWasShown(n); }));
  observers_.push_back(
      center.addObserver(weak, uikit::Keyboard::kWillHide, nullptr,
                         [](ZQRMineScrollVc& page, const platform::Notification& n) { page.keyboardWillBeHidden(n); }));
  observers_.push_back(
      center.addObserver(weak, kSendFiledNotification, nullptr,
                         [](ZQRMineScrollVc& page, const platform::Notification& n) { page.receiveFiled(n); }));
  if (!scroll) return;
  auto tap = std::make_shared<uikit::TapGestureRecognizer>();
  // Lets the touch also reach the views under it, so controls in the scroll keep working.
  tap->cancelsTouchesInView = false;
  tap->addAction([weak](uikit::GestureRecognizer&) {
    if (auto page = weak.lock()) page->tapAction();
  });
  scroll->addGestureRecognizer(tap);
}

void ZQRMineScrollVc::configTextChangeObseverWithBlock(
    std::function<void(const std::shared_ptr<uikit::View>& field)> block) {
  changeBlock_ = std::move(block);
  std::weak_ptr<ZQRMineScrollVc> weak = sharedScrollPage();
  observers_.push_back(platform::NotificationCenter::defaultCenter().addObserver(
      weak, uikit::TextField::kTextDidChangeNotification, nullptr,
      [](ZQRMineScrollVc& page, const platform::Notification& n) { page.textChanged(n); }));
}

void ZQRMineScrollVc::configTapWithBlock(std::function<void()> block) {
  // A later call replaces the block, while the recognizers already added stay on the scroll.
  tapBlock_ = std::move(block);
  if (!scroll) return;
  std::weak_ptr<ZQRMineScrollVc> weak = sharedScrollPage();
  auto tap = std::make_shared<uikit::TapGestureRecognizer>();
  tap->cancelsTouchesInView = false;
  tap->addAction([weak](uikit::GestureRecognizer&) {
    if (auto page = weak.lock()) page->tapScroll();
  });
  scroll->addGestureRecognizer(tap);
}

void ZQRMineScrollVc::tapScroll() {
  if (tapBlock_) tapBlock_();
}

void ZQRMineScrollVc::textChanged(const platform::Notification& note) {
  if (changeBlock_) changeBlock_(viewObject(note.object));
}

void ZQRMineScrollVc::tapAction() {
  if (auto field = filed_.lock()) field->resignFirstResponder();
  // Forgotten once editing ends, so further taps do nothing until receiveFiled stores another
  // field.
  filed_.reset();
}

void ZQRMineScrollVc::receiveFiled(const platform::Notification& note) {
  // Held weakly, so the page does not keep the field alive. A notification without a view leaves
  // the earlier field in place.
  if (auto field = viewObject(note.object)) filed_ = field;
}

void ZQRMineScrollVc::keyboardWasShown(const platform::Notification& note) {
  if (!scroll) return;
  const double k = keyboardHeight(note);
  if (!upHeightKnown_) {
    // The room under the form, measured at the first showing only and reused afterwards. A
    // 603-point frame, form bottom 400 and no scrolling give 603 + 64 - 400 = 267.
    upHeight_ = scroll->frame().height() + kBarAllowance - (botomOff_ - scroll->contentOffset().y);
    upHeightKnown_ = true;
  }
  // With that room, a 300-point keyboard gives d = 33, an inset of 97 and a lift of 161 for upTxt.
  // A keyboard that fits returns early and leaves the inset as it is.
  const double d = k - upHeight_;
  if (d <= 0) return;
  upAdd_ = d + kBarAllowance;
  scroll->contentInset = {0, 0, upAdd_, 0};
  std::weak_ptr<ZQRMineScrollVc> weak = sharedScrollPage();
  const double lift = upAdd_ + kBarAllowance;
  uikit::ViewAnimation::animate(kLiftSeconds, [weak, lift] {
    if (auto page = weak.lock()) page->upTxt(lift);
  });
}

void ZQRMineScrollVc::keyboardWillBeHidden(const platform::Notification&) {
  // upAdd_ is above zero only while an inset from keyboardWasShown is in place, so otherwise there
  // is nothing to undo.
  if (upAdd_ <= 0 || !scroll) return;
  std::weak_ptr<uikit::ScrollView> weak = scroll;
  uikit::ViewAnimation::animate(kLiftSeconds, [weak] {
    if (auto s = weak.lock()) s->contentInset = {};
  });
  upAdd_ = 0;
}

}  // namespace qf::shell
