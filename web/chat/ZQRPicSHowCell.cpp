/*
 * Lays out the picture row in code, binds it to a message model and drives the resend of a failed
 * picture. Loading comes first: it builds the views, checks them and wires the tap, and only then
 * can a model be set, since the later methods use those views unchecked. The model's send state
 * picks between spinner, failure icon and neither. From a failure, control runs from tap to alert
 * to upload, and the upload's result is written back to both model and views.
 */
#include "web/chat/ZQRPicSHowCell.h"

#include "accountkit/service/RQASUserManager.h"
#include "accountkit/service/RQUserModel.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "web/chat/ZQRChatImageUpload.h"

namespace qf::web::chat {
namespace {

constexpr double kPicAvatarSide = 40;
constexpr double kPicMargin = 10;
constexpr double kPicStateSide = 20;

// The 60 points kept on the right are the avatar's 40 plus a margin of 10 on either side. On a
// screen 375 wide the picture spans x 225 to 315 and the avatar starts at 325.
uikit::LayoutLoad buildPortraitPicCell(const std::shared_ptr<uikit::Responder>&) {
  const double width = uikit::Screen::width();
  constexpr double pictureWidth = 90;
  return ZQRPicSHowCell::fillLayout(std::make_shared<ZQRPicSHowCell>(), ZQRPicSHowCell::kRowHeight,
                                    {width - 60 - pictureWidth, kPicMargin, pictureWidth, 140}, "imageShu");
}

}  // namespace

ZQRPicSHowCell::ZQRPicSHowCell(std::string reuseIdentifier)
    : uikit::TableViewCell(Style::Default, std::move(reuseIdentifier)) {}

uikit::LayoutLoad ZQRPicSHowCell::fillLayout(const std::shared_ptr<ZQRPicSHowCell>& cell, double rowHeight,
                                             uikit::Rect pictureFrame, const char* outlet) {
  const double width = uikit::Screen::width();
  cell->setFrame({0, 0, width, rowHeight});
  cell->backgroundColor = uikit::Color::clear();
  auto head = std::make_shared<uikit::ImageView>(
      uikit::Rect{width - kPicMargin - kPicAvatarSide, kPicMargin, kPicAvatarSide, kPicAvatarSide});
  auto picture = std::make_shared<uikit::ImageView>(pictureFrame);
  picture->contentMode = uikit::ContentMode::ScaleAspectFill;
  // Left of the picture and centred on its height: a picture at x 225, y 10, 140 high puts this
  // 20-point square at x 195, y 70.
  const uikit::Rect stateFrame{pictureFrame.origin.x - kPicMargin - kPicStateSide,
                               pictureFrame.origin.y + (pictureFrame.size.height - kPicStateSide) / 2, kPicStateSide,
                               kPicStateSide};
  auto state = std::make_shared<uikit::ImageView>(stateFrame);
  auto activity = std::make_shared<uikit::ActivityIndicatorView>(uikit::ActivityIndicatorView::Style::Gray);
  activity->setFrame(stateFrame);
  // The spinner shares the state icon's frame and is added after it, so it is drawn on top when
  // both are visible.
  for (const std::shared_ptr<uikit::View>& v : std::initializer_list<std::shared_ptr<uikit::View>>{head, picture, state, activity})
    cell->contentView()->addSubview(v);
  cell->imageHead = head;
  cell->imageState = state;
  cell->activityState = activity;
  cell->setPictureView(picture);
  uikit::LayoutLoad load;
  // The cell is the only top-level object, which is why callers can take it with last().
  load.topLevelObjects.push_back(cell);
  load.connect("imageHead", head);
  load.connect(outlet, picture);
  load.connect("imageState", state);
  load.connect("activityState", activity);
  return load;
}

// A layout result of another type, or one lacking a view that later code dereferences, is
// discarded for the cell built by `fallback`. awakeFromNib runs last because it needs the avatar
// and state views in place.
std::shared_ptr<ZQRPicSHowCell> ZQRPicSHowCell::loadNamed(
    const char* name, const uikit::LayoutResources::Builder& build,
    const std::function<std::shared_ptr<ZQRPicSHowCell>()>& fallback) {
  if (!uikit::LayoutResources::hasLayout(name)) uikit::LayoutResources::registerLayout(name, build);
  auto cell = std::dynamic_pointer_cast<ZQRPicSHowCell>(uikit::LayoutResources::load(name).last());
  if (!cell || !cell->picture_ || !cell->imageHead || !cell->imageState || !cell->activityState) {
    cell = fallback();
  }
  cell->awakeFromNib();
  return cell;
}

std::shared_ptr<ZQRPicSHowCell> ZQRPicSHowCell::load() {
  auto cell = loadNamed(kLayoutName, buildPortraitPicCell, [] {
    return std::static_pointer_cast<ZQRPicSHowCell>(buildPortraitPicCell(nullptr).last());
  });
  cell->imageShu = cell->pictureView();
  return cell;
}

// Call once per cell: each call adds another tap recognizer to the state icon.
void ZQRPicSHowCell::awakeFromNib() {
  selectionStyle = SelectionStyle::None;
  auto placeholder = uikit::Image::named(kAvatarPlaceholder);
  auto user = accountkit::RQASUserManager::defaultUserManager().currentUser();
  if (user && user->avatar200 && !user->avatar200->empty()) {
    uikit::ImageLoader::shared().loadImage(imageHead, *user->avatar200, placeholder, nullptr);
  } else {
    imageHead->setImage(placeholder);
  }
  auto tap = std::make_shared<uikit::TapGestureRecognizer>();
  // The cell owns the icon that carries this recognizer, so a strong capture in the action would
  // form a cycle and keep the cell alive.
  std::weak_ptr<ZQRPicSHowCell> weak = std::static_pointer_cast<ZQRPicSHowCell>(sharedView());
  tap->addAction([weak](uikit::GestureRecognizer&) {
    if (auto self = weak.lock()) self->tapState();
  });
  tap->setDelegate(std::static_pointer_cast<ZQRPicSHowCell>(sharedView()));
  imageState->addGestureRecognizer(tap);
}

void ZQRPicSHowCell::setModle(std::shared_ptr<ZQRChatAcceptModel> model) {
  modle_ = std::move(model);
  picture_->setImage(modle_ ? modle_->cacheData() : nullptr);
  // Without a model the row counts as sent (1), so it shows no picture, spinner or icon. State 0
  // is sending; values other than 0 and 1 show as failed.
  const int64_t state = modle_ ? modle_->sendSucessState() : 1;
  if (state == 0) {
    activityState->hidden = false;
    activityState->startAnimating();
    imageState->hidden = true;
  } else if (state == 1) {
    imageState->hidden = true;
    activityState->stopAnimating();
    activityState->hidden = true;
  } else {
    showFailed();
  }
  // Only a visible icon takes taps, so a row bound as sending or sent cannot open the resend
  // alert.
  imageState->userInteractionEnabled = !imageState->hidden;
}

// Leaves touch handling to the callers, which enable the icon after this returns.
void ZQRPicSHowCell::showFailed() {
  activityState->stopAnimating();
  activityState->hidden = true;
  imageState->hidden = false;
  imageState->setImage(uikit::Image::named(kFailedImage));
}

void ZQRPicSHowCell::tapState() {
  auto alert = uikit::AlertView::make(kResendTitle, "", std::static_pointer_cast<ZQRPicSHowCell>(sharedView()), "取消",
                                      {"重发"});
  alert->show();
}

void ZQRPicSHowCell::alertViewClickedButtonAtIndex(uikit::AlertView&, int index) {
  // Index 0 is the cancel button; the row stays failed.
  if (index == 0) return;
  activityState->hidden = false;
  activityState->startAnimating();
  // The icon stays touchable, so a second resend may start while one runs.
  imageState->setImage(nullptr);
  imageState->hidden = false;
  imageState->userInteractionEnabled = true;
  // Kept in the model as well, so that binding it again while the upload runs shows the spinner,
  // not the failure.
  if (modle_) modle_->setSendSucessState(0);
  sendPicAgain();
}

void ZQRPicSHowCell::sendPicAgain() {
  auto picture = picture_->image();
  if (!picture) return;
  std::weak_ptr<ZQRPicSHowCell> weak = std::static_pointer_cast<ZQRPicSHowCell>(sharedView());
  // Held weakly, so a running upload keeps neither the cell nor the message alive; if either is
  // gone, the result is dropped.
  std::weak_ptr<ZQRChatAcceptModel> sent = modle_;
  ZQRChatImageUpload::upload(*picture, ZQRChatImageUpload::kResendQuality, [weak, sent](bool success) {
    auto self = weak.lock();
    auto model = sent.lock();
    // A cell reused for another message leaves that message alone; the
    // resent one then ends by its time-out.
    if (!self || !model || self->modle_ != model) return;
    self->updateModel(success);
  });
}

// Records the result in the model before changing the views, so a later setModle shows the same
// outcome.
void ZQRPicSHowCell::updateModel(bool success) {
  if (modle_) modle_->setSendSucessState(success ? 1 : 2);
  if (success) {
    imageState->hidden = true;
    activityState->stopAnimating();
    activityState->hidden = true;
  } else {
    showFailed();
  }
  imageState->userInteractionEnabled = !imageState->hidden;
}

}  // namespace qf::web::chat
