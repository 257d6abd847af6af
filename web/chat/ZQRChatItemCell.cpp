/*
 * Builds, measures and fills the chat's text bubbles. load() makes a cell and wires it once
 * through awakeFromNib(); setModle() then fills it and may run again for another message.
 * heightForModel() has to run before setModle(), because it writes into the model the width that
 * the constraints read back. A failed message's icon leads through an alert to the chat engine's
 * resend.
 */
#include "web/chat/ZQRChatItemCell.h"

#include <mutex>

#include "accountkit/service/RQASUserManager.h"
#include "accountkit/service/RQUserModel.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/LayoutResources.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Utf16.h"
#include "ui/categories/UIViewCorner.h"
#include "web/ZQRWebViewUtils.h"
#include "web/chat/ZQRExpressionTable.h"
#include "web/chat/ZQRJSObjectManagement.h"

namespace qf::web::chat {
namespace {

using uikit::LayoutAttribute;

constexpr double kItemAvatarSide = 40;
constexpr double kItemMargin = 10;
constexpr double kItemStateSide = 32;
// Used by the shown label and the measuring label alike; with different insets the measured sizes
// would not fit the shown text.
constexpr double kBubbleInset = 12;
// The page's width minus this is the bubble area the heights are asked for.
constexpr double kItemSideSpace = 64 + 46;

uikit::LayoutLoad buildItemCell(const std::shared_ptr<uikit::Responder>&) {
  const double width = uikit::Screen::width();
  auto cell = std::make_shared<ZQRChatItemCell>();
  cell->setFrame({0, 0, width, 60});
  cell->backgroundColor = uikit::Color::clear();
  auto content = cell->contentView();
  auto left = std::make_shared<uikit::ImageView>(uikit::Rect{kItemMargin, kItemMargin, kItemAvatarSide, kItemAvatarSide});
  left->setImage(uikit::Image::named("对话框-客服"));
  auto right = std::make_shared<uikit::ImageView>(
      uikit::Rect{width - kItemMargin - kItemAvatarSide, kItemMargin, kItemAvatarSide, kItemAvatarSide});
  auto bubble = uikit::RichLinkLabel::make();
  auto state = std::make_shared<uikit::ImageView>();
  for (const std::shared_ptr<uikit::View>& v : std::initializer_list<std::shared_ptr<uikit::View>>{left, right, bubble, state})
    content->addSubview(v);
  // Bubble and icon are made without a frame and placed by constraints alone, so their empty
  // frames must not be turned into constraints too.
  bubble->translatesAutoresizingMaskIntoConstraints = false;
  state->translatesAutoresizingMaskIntoConstraints = false;
  // The left avatar ends at 10 + 40 = 50, so the bubble starts at 68. setModle() changes this
  // constant to push the user's own bubbles to the right.
  auto leading = bubble->pin(LayoutAttribute::Left, left, LayoutAttribute::Right, 18);
  auto trailing = right->pin(LayoutAttribute::Left, bubble, LayoutAttribute::Right, kItemMargin,
                             uikit::LayoutRelation::GreaterThanOrEqual);
  // Placed by a constraint, the avatar would otherwise take its picture's size.
  right->setDimension(LayoutAttribute::Width, kItemAvatarSide);
  right->setDimension(LayoutAttribute::Height, kItemAvatarSide);
  bubble->pin(LayoutAttribute::Top, content, LayoutAttribute::Top, kItemMargin);
  bubble->pin(LayoutAttribute::Bottom, content, LayoutAttribute::Bottom, -kItemMargin);
  state->pin(LayoutAttribute::Right, bubble, LayoutAttribute::Left, -4);
  state->pin(LayoutAttribute::CenterY, bubble, LayoutAttribute::CenterY);
  state->setDimension(LayoutAttribute::Width, kItemStateSide);
  state->setDimension(LayoutAttribute::Height, kItemStateSide);
  // Zero is only a start value; setModle() puts in the measured width.
  cell->bubbleWidth = bubble->setDimension(LayoutAttribute::Width, 0);
  cell->imageLeft = left;
  cell->imageRight = right;
  cell->leadingLeft = leading;
  cell->leadingRight = trailing;
  cell->imageState = state;
  // The cell holds the label weakly, so the label lives through the content view it was added to.
  cell->setContentLabel(bubble);
  uikit::LayoutLoad load;
  load.topLevelObjects.push_back(cell);
  load.connect("imageLeft", left);
  load.connect("imageRight", right);
  load.connect("leadingLeft", leading);
  load.connect("leadingRight", trailing);
  load.connect("imageState", state);
  load.connect("bubbleWidth", cell->bubbleWidth);
  load.connect("contentLabel", std::static_pointer_cast<uikit::View>(bubble));
  return load;
}

// One measuring label for every height; main thread only, like all views.
uikit::RichLinkLabel& sizingLabel() {
  static auto label = [] {
    auto l = std::make_shared<uikit::RichLinkLabel>();
    l->font = uikit::Font::system(14);
    l->numberOfLines = 0;
    // Font, line count, insets and line height must stay equal to those in styleBubble(), or rows
    // get heights that do not match their text.
    l->textInsets = {kBubbleInset, kBubbleInset, kBubbleInset, kBubbleInset};
    l->lineHeightMultiple = 1.1;
    return l;
  }();
  return *label;
}

bool isExpressionCharacter(char32_t c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= 0x4E00 && c <= 0x9FA5);
}

}  // namespace

ZQRChatItemCell::ZQRChatItemCell() : uikit::TableViewCell(Style::Default, kLayoutName) {}

std::shared_ptr<ZQRChatItemCell> ZQRChatItemCell::load() {
  static std::once_flag once;
  std::call_once(once, [] { uikit::LayoutResources::registerLayout(kLayoutName, buildItemCell); });
  auto cell = std::dynamic_pointer_cast<ZQRChatItemCell>(uikit::LayoutResources::load(kLayoutName).last());
  // A registered layout may yield another kind of cell or lack outlets that the code below uses
  // unchecked; the cell is then built directly. bubbleWidth is not required here, which is why
  // setModle() tests it.
  if (!cell || !cell->contentLabel() || !cell->imageLeft || !cell->imageRight || !cell->imageState ||
      !cell->leadingLeft) {
    cell = std::static_pointer_cast<ZQRChatItemCell>(buildItemCell(nullptr).last());
  }
  cell->awakeFromNib();
  return cell;
}

bool ZQRChatItemCell::isExpressionCode(std::string_view text) {
  // Sizes count bytes: "[a]" with 3 is the shortest code. The inside is checked by code points,
  // since one ideograph takes three bytes in UTF-8, so "[微笑]" passes while "[]" and "[a b]" fail.
  if (text.size() < 3 || text.front() != '[' || text.back() != ']') return false;
  const auto inner = uikit::utf16::codePoints(text.substr(1, text.size() - 2));
  if (inner.empty()) return false;
  for (char32_t c : inner)
    if (!isExpressionCharacter(c)) return false;
  return true;
}

uikit::AttributedString ZQRChatItemCell::expressionText(const std::string& content) {
  return uikit::RichLinkLabel::convertExpressions(content, ZQRExpressionTable::load(),
                                                  ZQRExpressionTable::kClippedImageFormat, isExpressionCode);
}

void ZQRChatItemCell::styleBubble(uikit::RichLinkLabel& label) {
  uikit::makeCorner(label, 5);
  label.layer()->borderWidth = 1;
  label.layer()->borderColor = uikit::Color::rgb(209, 209, 209);
  label.font = uikit::Font::system(14);
  label.numberOfLines = 0;
  label.textInsets = {kBubbleInset, kBubbleInset, kBubbleInset, kBubbleInset};
  label.lineHeightMultiple = 1.1;
  label.linkColor = uikit::Color::rgb(0, 122, 255);
  label.activeLinkColor = uikit::Color::rgb(0, 122, 255);
  label.activeLinkBackground = uikit::Color::white(0.215).withAlpha(0.3);
}

// Must run once per cell, as a second run would add another pair of arrows and another tap. It
// needs the outlets set and the cell already owned by a shared pointer, so it cannot move into the
// constructor.
void ZQRChatItemCell::awakeFromNib() {
  selectionStyle = SelectionStyle::None;
  // The arrows lie outside their avatars' bounds, in the gap towards the bubble. The left one
  // starts at 10 + 50.5 = 60.5 and ends at 70.5, overlapping the bubble's edge at 68 by 2.5.
  imageLeftArrow = std::make_shared<uikit::ImageView>(uikit::Rect{50.5, 10, 10, 20}, uikit::Image::named("对话框-客服"));
  imageLeft->addSubview(imageLeftArrow);
  imageRightArrow = std::make_shared<uikit::ImageView>(uikit::Rect{-22.5, 10, 10, 20}, uikit::Image::named("对话框-我"));
  imageRight->addSubview(imageRightArrow);

  auto placeholder = uikit::Image::named("你头像");
  auto user = accountkit::RQASUserManager::defaultUserManager().currentUser();
  if (user && user->avatar200 && !user->avatar200->empty()) {
    uikit::ImageLoader::shared().loadImage(imageRight, *user->avatar200, placeholder, nullptr);
  } else {
    imageRight->setImage(placeholder);
  }

  auto label = contentLabel();
  styleBubble(*label);
  // The label and the recognizer belong to the cell's own views and keep these handlers; a strong
  // pointer in them would keep the cell alive forever.
  std::weak_ptr<ZQRChatItemCell> weak = std::static_pointer_cast<ZQRChatItemCell>(sharedView());
  label->longPressLinkHandler = [weak](const std::string& link) {
    auto self = weak.lock();
    auto stack = self ? self->delegate() : nullptr;
    if (!stack) return;
    stack->push(ZQRWebViewUtils().createWebViewWithUrl(link, ""), true);
  };

  auto tap = std::make_shared<uikit::TapGestureRecognizer>();
  tap->addAction([weak](uikit::GestureRecognizer&) {
    if (auto self = weak.lock()) self->tapState();
  });
  // As the recognizer's delegate, the cell can refuse touches that fall on a link.
  tap->setDelegate(std::static_pointer_cast<ZQRChatItemCell>(sharedView()));
  imageState->addGestureRecognizer(tap);
}

std::shared_ptr<uikit::ActivityIndicatorView> ZQRChatItemCell::spinner() const {
  return std::dynamic_pointer_cast<uikit::ActivityIndicatorView>(imageState->viewWithTag(kSpinnerTag));
}

void ZQRChatItemCell::startSpinner() {
  auto running = spinner();
  // Made on first need and found again by its tag, so a reused cell does not collect spinners. The
  // centre at 16 is the middle of the 32-point icon.
  if (!running) {
    running = std::make_shared<uikit::ActivityIndicatorView>(uikit::ActivityIndicatorView::Style::Gray);
    running->tag = kSpinnerTag;
    running->hidesWhenStopped = true;
    running->setFrame({0, 0, 20, 20});
    running->setCenter({16, 16});
    imageState->addSubview(running);
  }
  // stopSpinner() hides the view itself, so a restart has to show it again.
  running->hidden = false;
  running->startAnimating();
}

void ZQRChatItemCell::stopSpinner() {
  if (auto running = spinner()) {
    running->stopAnimating();
    running->hidden = true;
  }
}

// A null model leaves the cell as it was. Both branches set the visibility of both sides, so
// nothing stays from the message a reused cell showed before.
void ZQRChatItemCell::setModle(std::shared_ptr<ZQRChatAcceptModel> model) {
  if (!model) return;
  auto label = contentLabel();
  label->setRichText(expressionText(model->shownText()));
  if (bubbleWidth) bubbleWidth->setConstant(model->originlwdith);
  if (model->type == ZQRChatAcceptModel::kTypeCustomer) {
    imageLeft->hidden = true;
    imageLeftArrow->hidden = true;
    imageRight->hidden = false;
    imageRightArrow->hidden = false;
    // Keeps the bubble's right edge in place whatever its width. On a 375-point screen a 100-point
    // bubble gets 375 - 110 - 100 - 10 = 155, so it runs from 205 to 305, 20 points short of the
    // avatar at 325.
    leadingLeft->setConstant(uikit::Screen::width() - kItemSideSpace - model->originlwdith - 10);
    label->backgroundColor = uikit::Color::rgb(160, 231, 90);
    // State 0 is sending, with a spinner and no tap; 2 is failed, with an icon that takes the
    // resend tap; other values show nothing.
    if (model->sendSucessState() == 0) {
      imageState->hidden = false;
      imageState->setImage(nullptr);
      imageState->userInteractionEnabled = false;
      startSpinner();
    } else if (model->sendSucessState() == 2) {
      imageState->hidden = false;
      imageState->setImage(uikit::Image::named("发送失败"));
      imageState->userInteractionEnabled = true;
      stopSpinner();
    } else {
      imageState->hidden = true;
      imageState->userInteractionEnabled = false;
      stopSpinner();
    }
  } else {
    // Hiding the icon also hides a spinner left inside it, so none is stopped here.
    imageState->hidden = true;
    imageRight->hidden = true;
    imageRightArrow->hidden = true;
    imageLeft->hidden = false;
    imageLeftArrow->hidden = false;
    leadingLeft->setConstant(18);
    label->backgroundColor = uikit::Color::white();
  }
  modle_ = std::move(model);
}

double ZQRChatItemCell::heightForExpressionText(const uikit::AttributedString& text, double width) {
  auto& label = sizingLabel();
  label.setRichText(text);
  // The bubble is pinned 10 points from the top and bottom, so 20 of the added 24 are margin: a
  // text measured at 40 gives a row of 64 and a bubble of 44.
  return label.preferredSizeWithMaxWidth(width - 24).height + 24;
}

double ZQRChatItemCell::heightForModel(ZQRChatAcceptModel& model, double width) {
  auto& label = sizingLabel();
  label.setRichText(expressionText(model.shownText()));
  const auto size = label.preferredSizeWithMaxWidth(width - 24);
  // Caps the bubble at the measuring limit: for an area of 265 that is 241, which leaves
  // setModle() a leading constant of at least 14.
  model.originlwdith = std::min(size.width, width - 24);
  model.dealWithHeight = size.height + 24;
  return model.dealWithHeight;
}

void ZQRChatItemCell::tapState() {
  uikit::AlertView::make(kResendTitle, "", std::static_pointer_cast<ZQRChatItemCell>(sharedView()), "取消", {"重发"})
      ->show();
}

void ZQRChatItemCell::alertViewClickedButtonAtIndex(uikit::AlertView&, int index) {
  // Index 0 is the cancel button; the resend button comes after it.
  if (index == 0 || !modle_) return;
  if (spinner()) startSpinner();
  // The icon stays shown and touchable while the text goes out again.
  imageState->setImage(nullptr);
  imageState->hidden = false;
  imageState->userInteractionEnabled = true;
  // The state is reset before the handover, so a result that toResend() sets is not overwritten by
  // this 0.
  modle_->setSendSucessState(0);
  ZQRJSObjectManagement::shareJSOCManager()->toResend(modle_);
}

bool ZQRChatItemCell::gestureRecognizerShouldReceiveTouch(uikit::GestureRecognizer&, const uikit::Touch& touch) {
  auto label = contentLabel();
  if (!label) return true;
  // The touch is converted to the label's coordinates before the link lookup. A touch on a link is
  // refused, which leaves it to the label.
  return !label->linkAtPoint(label->convertPointFrom(touch.location, nullptr)).has_value();
}

}  // namespace qf::web::chat
