/*
 * Lays the emoji codes out as a paged grid of keys and turns taps on them into calls of one
 * handler. The view must already be held by a shared_ptr when build runs, so initWithFrame makes
 * it first and builds it second. Codes and delete keys form one flat list of slots, and a slot's
 * index alone fixes its page, row and column. Taps on grid keys and the send key take the same
 * path, through makeKey's action to btnClick, which passes on the text stored in the key.
 */
#include "web/chat/ZQREmojiView.h"

#include "platform/ui/Image.h"
#include "platform/ui/Screen.h"
#include "web/chat/ZQREmojiBtn.h"
#include "web/chat/ZQRExpressionTable.h"

namespace qf::web::chat {
namespace {

// The page's navigation bar and status bar sit above the panel's screen.
constexpr double kEmojiTopBarsHeight = 64;
constexpr double kEmojiRowPitch = 45;
constexpr double kEmojiLeftMargin = 12;
constexpr double kEmojiTopMargin = 5;
constexpr double kEmojiKeyInset = 5;
// The strip starts where the key area (135) and the page indicator (20) end, and its 40 points
// bring the total to kHeight, 195. Change these together.
constexpr double kEmojiStripTop = 155;
constexpr double kEmojiSendWidth = 54;
constexpr double kEmojiSendHeight = 40;

}  // namespace

std::shared_ptr<ZQREmojiView> ZQREmojiView::initWithFrame(uikit::Rect) {
  auto view = std::make_shared<ZQREmojiView>();
  view->build();
  return view;
}

std::shared_ptr<ZQREmojiBtn> ZQREmojiView::makeKey(uikit::Rect frame) {
  auto key = std::make_shared<ZQREmojiBtn>(frame);
  // The view owns the key and the key owns its action, so a strong pointer here would form a cycle
  // that keeps both alive.
  std::weak_ptr<ZQREmojiView> weak = std::static_pointer_cast<ZQREmojiView>(sharedView());
  key->addAction(
      [weak](uikit::Control& control) {
        auto self = weak.lock();
        auto* pressed = dynamic_cast<ZQREmojiBtn*>(&control);
        if (self && pressed) self->btnClick(*pressed);
      },
      uikit::TouchUpInside);
  return key;
}

void ZQREmojiView::build() {
  const double width = uikit::Screen::width();
  const double height = uikit::Screen::height();
  setFrame({0, height - kHeight - kEmojiTopBarsHeight, width, kHeight});
  backgroundColor = uikit::Color::white();

  const auto& codes = ZQRExpressionTable::codes();
  const auto table = ZQRExpressionTable::load();

  keyArea_ = std::make_shared<uikit::ScrollView>(uikit::Rect{0, 0, width, kKeyAreaHeight});
  keyArea_->pagingEnabled = true;
  keyArea_->showsHorizontalScrollIndicator = false;
  keyArea_->showsVerticalScrollIndicator = false;
  keyArea_->setScrollDelegate(std::static_pointer_cast<ZQREmojiView>(sharedView()));
  addSubview(keyArea_);

  // The 75 codes and their delete keys must fit the pages: a width of 320 uses 79 of 4 x 24 slots,
  // 375 uses 78 of 3 x 27, and wider screens 78 of 3 x 30.
  const int columns = width == 320 ? 8 : (width > 375 ? 10 : 9);
  const int pages = width == 320 ? 4 : 3;
  const int perPage = 3 * columns;
  pageNumber_ = pages;
  keyArea_->setContentSize({pages * width, kKeyAreaHeight});

  // Slot texts: the codes with a delete key closing each full page, and one
  // more after the last code.
  std::vector<std::string> slots;
  for (const auto& code : codes) {
    // The 1-based position about to be filled. With 24 keys a page, positions 24, 48 and 72 take a
    // delete key and the current code opens the next page.
    const int next = static_cast<int>(slots.size()) + 1;
    if (next % perPage == 0 && next / perPage < pages) slots.push_back(kDeleteCode);
    slots.push_back(code);
  }
  slots.push_back(kDeleteCode);

  const double side = (width - 20) / columns;
  for (size_t i = 0; i < slots.size(); ++i) {
    const int slot = static_cast<int>(i);
    const int page = slot / perPage;
    const int row = (slot % perPage) / columns;
    // Needs no page term because perPage is a multiple of columns: with 9 columns, slot 40 is page
    // 1, row 1, column 4.
    const int column = slot % columns;
    auto key = makeKey({kEmojiLeftMargin + column * side + page * width, kEmojiTopMargin + kEmojiRowPitch * row, side,
                        side});
    key->imageEdgeInsets = {kEmojiKeyInset, kEmojiKeyInset, kEmojiKeyInset, kEmojiKeyInset};
    key->contentMode = uikit::ContentMode::ScaleToFill;
    key->imageView()->contentMode = uikit::ContentMode::ScaleToFill;
    key->setEmojiCode(slots[i]);
    // A code without an image name still gets its key, which has no picture but reports its code
    // when tapped.
    if (slots[i] == kDeleteCode) {
      key->tag = kDeleteTag;
      key->setImage(uikit::Image::named("close"));
    } else if (auto it = table.find(slots[i]); it != table.end() && !it->second.empty()) {
      key->setImage(uikit::Image::named(std::string(ZQRExpressionTable::kOriginalImageFormat) + it->second));
    }
    key->accessibilityLabel = slots[i];
    keyArea_->addSubview(key);
    keys_.push_back(key);
  }
  pageControlCreate();
}

void ZQREmojiView::pageControlCreate() {
  const double width = uikit::Screen::width();
  pageControl_ = std::make_shared<uikit::PageControl>(uikit::Rect{0, kKeyAreaHeight, width, 20});
  pageControl_->userInteractionEnabled = false;
  pageControl_->numberOfPages = pageNumber_;
  pageControl_->currentPageIndicatorTintColor = uikit::Color::rgb(139, 139, 139);
  pageControl_->pageIndicatorTintColor = uikit::Color::rgb(187, 187, 187);
  addSubview(pageControl_);

  const auto lineColor = uikit::Color::rgb(223, 223, 223);
  auto across = std::make_shared<uikit::View>(uikit::Rect{0, kEmojiStripTop, width, 0.5});
  across->backgroundColor = lineColor;
  addSubview(across);
  auto beside = std::make_shared<uikit::View>(uikit::Rect{width - kEmojiSendWidth, kEmojiStripTop, 0.5, kEmojiSendHeight});
  beside->backgroundColor = lineColor;
  addSubview(beside);

  // Added to the view rather than to keyArea_, so it stays put while the pages scroll.
  sendKey_ = makeKey({width - kEmojiSendWidth, kEmojiStripTop, kEmojiSendWidth, kEmojiSendHeight});
  sendKey_->setTitle("发送");
  sendKey_->setTitleColor(uikit::Color::rgb(143, 143, 143));
  sendKey_->titleLabel()->font = uikit::Font::system(14);
  sendKey_->setEmojiCode(kSendCode);
  addSubview(sendKey_);
}

void ZQREmojiView::btnClick(ZQREmojiBtn& key) {
  // A copy, so a handler that replaces itself finishes its own call.
  auto handler = emoji_;
  if (handler) handler(key.emojiCode());
}

void ZQREmojiView::scrollViewDidEndDecelerating(uikit::ScrollView& scrollView) {
  const int screenWidth = static_cast<int>(uikit::Screen::width());
  if (screenWidth <= 0) return;
  // Integer division gives the page at rest: an offset of 750 on a 375 wide screen is page 2,
  // counted from 0.
  pageControl_->currentPage = static_cast<int>(scrollView.contentOffset().x) / screenWidth;
}

}  // namespace qf::web::chat
