/*
 * Gathers two photos per page for a card change, uploads them and submits the request. The same
 * class serves both pages: isPushNextVc is false on the first and true on the second, and it
 * decides captions, button title, URL fields and what follows the upload. Photos arrive from
 * camera or album through delegates and meet in chageImageWithTag, which fills or empties a slot
 * and updates the button. Both pages share one param object, which nextAction fills with URLs and
 * submit posts at the end.
 */
#include "features/cards/ZQRChangeCardMessageVcViewController.h"

#include "features/cards/ZQRChangeCardInfoVc.h"
#include "features/cards/ZQRPhotoViewController.h"
#include "features/cards/ZQRimagePickerViewController.h"
#include "features/cards/addPhotoCover.h"
#include "features/cards/base/ZQRBankCardNet.h"
#include "features/cards/base/ZQRImageUpload.h"
#include "features/cards/base/ZQRSuccessView.h"
#include "model/ZQRMinePostModel.h"
#include "network/Functions.h"
#include "network/ZQRNetworkErrorModel.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "session/ZQRUserInfoCenter.h"
#include "ui/LongPressButton.h"
#include "ui/categories/UIImageViewZQRClisp.h"

namespace qf::cards {

using uikit::Color;
using uikit::Rect;

namespace {

// The comma expression runs the registration during static initialization and yields true.
// viewDidLoad later loads the layout by the same class name.
[[maybe_unused]] const bool layoutRegisteredZQRChangeCardMessageVcViewController =
    (uikit::LayoutResources::registerLayout(ZQRChangeCardMessageVcViewController::kClassName,
                                            &ZQRChangeCardMessageVcViewController::buildLayout),
     true);

constexpr double kSlotHeight = 180;

// A slot: a white card with a centred caption and an icon, as placed on page 1.
std::shared_ptr<uikit::View> makePhotoSlot(double y, const std::string& caption, const std::string& icon,
                                           std::shared_ptr<uikit::Label>& label,
                                           std::shared_ptr<uikit::ImageView>& image) {
  const double w = uikit::Screen::width() - 32;
  auto slot = std::make_shared<uikit::View>(Rect{16, y, w, kSlotHeight});
  slot->backgroundColor = Color::white();
  // Centres the icon in the slot: on a 375 wide screen the slot is 343 wide and the icon starts at
  // 130.5.
  image = std::make_shared<uikit::ImageView>(Rect{(w - 82) / 2, 24, 82, 82});
  image->setImage(uikit::Image::named(icon));
  slot->addSubview(image);
  label = std::make_shared<uikit::Label>(Rect{16, 116, w - 32, 40});
  label->setText(caption);
  label->font = uikit::Font::system(14);
  label->numberOfLines = 0;
  label->textAlignment = uikit::TextAlignment::Center;
  slot->addSubview(label);
  return slot;
}

}  // namespace

// Builds the view tree in code and offers it twice: as named connections in the returned load, and
// as direct assignments when the owner is this page class. An owner of another type gets the
// connections alone.
uikit::LayoutLoad ZQRChangeCardMessageVcViewController::buildLayout(const std::shared_ptr<uikit::Responder>& owner) {
  uikit::LayoutLoad load;
  auto content = std::make_shared<uikit::View>(Rect{0, 0, uikit::Screen::width(), uikit::Screen::height() - 64});
  std::shared_ptr<uikit::Label> firstLabel, secondLabel;
  std::shared_ptr<uikit::ImageView> firstImage, secondImage;
  auto first = makePhotoSlot(15, "点击添加本人手持身份证和银行卡照片", "icon-people", firstLabel, firstImage);
  // The second slot starts at 15 + 180 + 15 = 210, leaving the same gap of 15 above each slot.
  auto second = makePhotoSlot(15 + kSlotHeight + 15, "点击添加银行卡正面照片", "icon-bank", secondLabel, secondImage);
  content->addSubview(first);
  content->addSubview(second);
  load.topLevelObjects = {content};
  load.connect("contentView", content);
  load.connect("IDCardAndBankView", first);
  load.connect("frontBankView", second);
  load.connect("idCardAndBankLabel", firstLabel);
  load.connect("idCardAndBankImage", firstImage);
  load.connect("frontBankLabel", secondLabel);
  load.connect("frontBankImage", secondImage);
  if (auto page = std::dynamic_pointer_cast<ZQRChangeCardMessageVcViewController>(owner)) {
    // Holds the tree until viewDidLoad adds it to the view; the outlets below are weak and keep
    // nothing alive.
    page->root_ = content;
    page->contentView = content;
    page->IDCardAndBankView = first;
    page->frontBankView = second;
    page->idCardAndBankLabel = firstLabel;
    page->idCardAndBankImage = firstImage;
    page->frontBankLabel = secondLabel;
    page->frontBankImage = secondImage;
  }
  return load;
}

ZQRChangeCardMessageVcViewController::ZQRChangeCardMessageVcViewController() = default;
ZQRChangeCardMessageVcViewController::~ZQRChangeCardMessageVcViewController() = default;

std::shared_ptr<ZQRChangeCardMessageVcViewController> ZQRChangeCardMessageVcViewController::make(
    std::shared_ptr<ChangeCardParamModel> param, bool isPushNextVc) {
  auto page = std::make_shared<ZQRChangeCardMessageVcViewController>();
  page->param = std::move(param);
  page->isPushNextVc = isPushNextVc;
  // Needs param and isPushNextVc in place, because urlField picks the fields from both.
  page->clearOwnUrls();
  return page;
}

// Empties just the pair this page fills. Opening the second page resets imgUrl_c and imgUrl_d and
// leaves the first page's URLs alone.
void ZQRChangeCardMessageVcViewController::clearOwnUrls() {
  if (!param) return;
  for (int64_t tag : {kFirstTag, kSecondTag})
    if (auto field = urlField(tag)) field->reset();
}

// Maps a slot to its field: the first page uses imgUrl_a and imgUrl_b, the second imgUrl_c and
// imgUrl_d. The result points into param and is null without a param or for an unknown tag.
std::optional<std::string>* ZQRChangeCardMessageVcViewController::urlField(int64_t tag) {
  if (!param) return nullptr;
  if (tag == kFirstTag) return isPushNextVc ? &param->imgUrl_c : &param->imgUrl_a;
  if (tag == kSecondTag) return isPushNextVc ? &param->imgUrl_d : &param->imgUrl_b;
  return nullptr;
}

void ZQRChangeCardMessageVcViewController::viewDidLoad() {
  ZQRBaseViewController::viewDidLoad();
  configNavTitle(ZQRChangeCardInfoVc::kTitle);
  // Despite its name, the flag is false until the first layout pass has finished and true from
  // then on.
  isFirstLayOutSubView = false;
  upload = std::make_shared<ZQRImageUpload>();
  // Has to run before the button and the taps below are added, since it sets the outlets they use.
  uikit::LayoutResources::load(kClassName, shared_from_this());
  if (root_) view()->addSubview(root_);
  std::weak_ptr<ZQRChangeCardMessageVcViewController> weak = self();
  nextBtn = ui::LongPressButton::initWithOff(kButtonTop, isPushNextVc ? "提交" : "下一步", [weak](ui::LongPressButton&) {
    if (auto page = weak.lock()) page->nextAction();
  });
  nextBtn->setEnabled(false);
  if (auto content = contentView.lock()) content->addSubview(nextBtn);
  for (auto& [slotRef, tag] : {std::pair{IDCardAndBankView, kFirstTag}, std::pair{frontBankView, kSecondTag}}) {
    auto slot = slotRef.lock();
    if (!slot) continue;
    slot->tag = tag;
    auto tap = std::make_shared<uikit::TapGestureRecognizer>();
    // The init capture copies the tag, which is a structured binding here, so each tap handler
    // keeps the number of its own slot.
    tap->addAction([weak, tag = tag](uikit::GestureRecognizer&) {
      auto page = weak.lock();
      // A filled slot's photo takes the tap: it opens the preview.
      if (!page || (tag == kFirstTag ? page->acceptFirstImageView : page->acceptSecondImageView)) return;
      page->addPhotoCover(tag);
    });
    slot->addGestureRecognizer(tap);
  }
}

void ZQRChangeCardMessageVcViewController::viewDidLayoutSubviews() {
  ZQRBaseViewController::viewDidLayoutSubviews();
  for (const auto& slotRef : {IDCardAndBankView, frontBankView})
    if (auto slot = slotRef.lock()) slot->layoutIfNeeded();
  // Runs once, on the second page, and waits for layout because replaceCaptions centres its views
  // by the slots' actual heights.
  if (!isFirstLayOutSubView && isPushNextVc) replaceCaptions();
  isFirstLayOutSubView = true;
}

void ZQRChangeCardMessageVcViewController::replaceCaptions() {
  // The first page's captions leave their slots before the outlets are pointed at the new views.
  for (const auto& old : {std::shared_ptr<uikit::View>(idCardAndBankLabel.lock()),
                          std::shared_ptr<uikit::View>(idCardAndBankImage.lock()),
                          std::shared_ptr<uikit::View>(frontBankLabel.lock()),
                          std::shared_ptr<uikit::View>(frontBankImage.lock())})
    if (old) old->removeFromSuperview();
  const double w = uikit::Screen::width();
  auto caption = [](Rect frame, const char* text) {
    auto label = std::make_shared<uikit::Label>(frame);
    label->setText(text);
    label->font = uikit::Font::system(14);
    label->textAlignment = uikit::TextAlignment::Center;
    label->numberOfLines = 0;
    return label;
  };
  auto icon = [](Rect frame, const char* name) {
    auto image = std::make_shared<uikit::ImageView>(frame);
    image->setImage(uikit::Image::named(name));
    return image;
  };
  if (auto slot = IDCardAndBankView.lock()) {
    const double h = slot->frame().height();
    // Centred vertically: in a slot 180 high, the 60 high caption starts at 60 and the 82 high
    // icon at 49.
    auto label = caption({40, (h - 60) / 2, 129, 60}, kFrontCaption);
    // Measured from the slot's right edge with a margin of 40. On a 375 wide screen that is 343 -
    // 40 - 82 = 221.
    auto image = icon({w - 32 - 40 - 82, (h - 82) / 2, 82, 82}, "icon-people");
    slot->addSubview(label);
    slot->addSubview(image);
    // The outlet is weak; the slot owns the label, so it must be a subview before this local
    // pointer ends.
    idCardAndBankLabel = label;
    idCardAndBankImage = image;
  }
  // Mirrors the first slot, with the icon on the left and the caption on the right.
  if (auto slot = frontBankView.lock()) {
    const double h = slot->frame().height();
    auto image = icon({40, (h - 82) / 2, 82, 82}, "icon-bank");
    auto label = caption({w - 32 - 40 - 129, (h - 60) / 2, 120, 60}, kBackCaption);
    slot->addSubview(image);
    slot->addSubview(label);
    frontBankLabel = label;
    frontBankImage = image;
  }
}

void ZQRChangeCardMessageVcViewController::addPhotoCover(int64_t tag) {
  std::weak_ptr<ZQRChangeCardMessageVcViewController> weak = self();
  // Action 1 opens the camera and 2 the album; other actions change nothing. The tag travels along
  // so the photo returns to the slot that was tapped.
  cover = cards::addPhotoCover::initWithAction([weak, tag](int action) {
    auto page = weak.lock();
    if (!page) return;
    if (action == 1) page->presentCamera(tag);
    if (action == 2) page->presentAlbum(tag);
  });
  cover->show();
}

void ZQRChangeCardMessageVcViewController::presentCamera(int64_t tag) {
  auto camera = std::make_shared<ZQRPhotoViewController>();
  camera->delegate = std::static_pointer_cast<ZQRPhotoViewControllerDelegate>(self());
  camera->tag = tag;
  present(camera, true);
}

void ZQRChangeCardMessageVcViewController::presentAlbum(int64_t tag) {
  auto picker = std::make_shared<ZQRimagePickerViewController>();
  picker->delegate1 = std::static_pointer_cast<sendImageDelegate>(self());
  picker->tag = tag;
  present(picker, true);
}

// Camera photos are also kept in a member for their slot, which album photos are not. An unknown
// tag returns before any slot or the button is touched.
void ZQRChangeCardMessageVcViewController::photoCapViewController(uikit::ViewController&,
                                                                  const std::shared_ptr<uikit::Image>& image,
                                                                  int64_t tag) {
  if (tag == kFirstTag) {
    imageReceiveFirst = image;
  } else if (tag == kSecondTag) {
    imageReceiveSecond = image;
  } else {
    return;
  }
  chageImageWithTag(tag, image);
}

void ZQRChangeCardMessageVcViewController::sendImage(const std::shared_ptr<uikit::Image>& image, int64_t tag) {
  // A file that did not decode leaves the slot as it was.
  if (!image) return;
  chageImageWithTag(tag, image);
}

// Takes an image to fill an empty slot or null to empty a filled one. An image for a slot that
// already shows a photo changes nothing: the old photo has to be deleted first. The button state
// is recomputed in each case.
void ZQRChangeCardMessageVcViewController::chageImageWithTag(int64_t tag, const std::shared_ptr<uikit::Image>& image) {
  std::shared_ptr<uikit::ImageView>* photo = tag == kFirstTag    ? &acceptFirstImageView
                                             : tag == kSecondTag ? &acceptSecondImageView
                                                                 : nullptr;
  // Any tag but the first picks the second slot here; the null photo pointer is what stops an
  // unknown tag.
  auto slot = (tag == kFirstTag ? IDCardAndBankView : frontBankView).lock();
  if (photo && slot) {
    if (image) {
      if (!*photo) {
        // A new photo is what the button uploads: an earlier URL of this slot
        // must not stand in for it.
        if (auto field = urlField(tag)) field->reset();
        // Covers the whole slot, caption and icon included, so they show again once the photo is
        // removed.
        auto view = std::make_shared<uikit::ImageView>(Rect{0, 0, slot->frame().width(), slot->frame().height()});
        // Carries the slot's tag through the preview page, which hands it back to deleatePhoto.
        view->tag = tag;
        uikit::aspectfill(*view);
        view->setImage(image);
        // Image views ignore touches by default in UIKit terms, and without touches the preview
        // could not be opened.
        view->userInteractionEnabled = true;
        std::weak_ptr<ZQRChangeCardMessageVcViewController> weak = self();
        auto tap = std::make_shared<uikit::TapGestureRecognizer>();
        tap->addAction([weak](uikit::GestureRecognizer& recognizer) {
          if (auto page = weak.lock()) page->didClickPhoto(recognizer);
        });
        view->addGestureRecognizer(tap);
        slot->addSubview(view);
        *photo = view;
      }
    } else if (*photo) {
      (*photo)->removeFromSuperview();
      photo->reset();
    }
  }
  // Both slots must hold a photo, so deleting either one switches the button off again.
  nextBtn->setEnabled(acceptFirstImageView && acceptSecondImageView);
}

void ZQRChangeCardMessageVcViewController::didClickPhoto(uikit::GestureRecognizer& recognizer) {
  auto photo = std::dynamic_pointer_cast<uikit::ImageView>(recognizer.view());
  if (!photo) return;
  auto preview = std::make_shared<ZQRPreViewController>();
  preview->delegate = std::static_pointer_cast<deleatePhotoDelegate>(self());
  preview->preImage = photo->image();
  preview->tag = photo->tag;
  if (auto nav = navigationController()) nav->push(preview, true);
}

void ZQRChangeCardMessageVcViewController::deleatePhoto(const std::shared_ptr<uikit::Image>&, int64_t tag) {
  // Without this, nextAction could find the URL of the deleted photo and go on without uploading
  // its replacement.
  if (auto field = urlField(tag)) field->reset();
  chageImageWithTag(tag, nullptr);
}

void ZQRChangeCardMessageVcViewController::nextAction() {
  if (!param) return;
  // URLs from an earlier upload are reused. A user who comes back from the second page and presses
  // again with the same photos moves on without a second upload.
  if (isPushNextVc ? param->pageTwoOk() : param->pageOneOk()) return pushNextVc();
  if (!acceptFirstImageView || !acceptSecondImageView) return;
  nextBtn->requestAnimation();
  std::weak_ptr<ZQRChangeCardMessageVcViewController> weak = self();
  // The order of the images fixes the order of the URLs in the reply, and so which field each one
  // lands in.
  upload->uploadFirstImg(acceptFirstImageView->image(), acceptSecondImageView->image(),
                         [weak](std::optional<std::string> first, std::optional<std::string> second) {
                           auto page = weak.lock();
                           if (!page) return;
                           page->nextBtn->removeAnimation();
                           if (!first) return network::Functions::infoHandle(kUploadFailedText);
                           *page->urlField(kFirstTag) = std::move(first);
                           *page->urlField(kSecondTag) = std::move(second);
                           page->pushNextVc();
                         });
}

void ZQRChangeCardMessageVcViewController::pushNextVc() {
  if (!isPushNextVc) {
    // The next page is this class again with the same param, so the first page's URLs and the card
    // ids reach the final request through the shared object.
    auto next = make(param, true);
    if (auto nav = navigationController()) nav->push(next, true);
    return;
  }
  submit();
}

void ZQRChangeCardMessageVcViewController::submit() {
  // Started again here because the upload's reply has already removed the animation, and because
  // submit can also be reached without an upload.
  nextBtn->requestAnimation();
  std::weak_ptr<ZQRChangeCardMessageVcViewController> weak = self();
  ZQRBankCardNet::postChangeCardWithParamModel(*param, [weak](bool success,
                                                              std::shared_ptr<model::ZQRNetworkModel> object) {
    auto page = weak.lock();
    if (!page) return;
    if (!success) {
      network::Functions::errorHandle(std::dynamic_pointer_cast<network::ZQRNetworkErrorModel>(object));
    } else if (auto reply = std::dynamic_pointer_cast<model::ZQRMinePostModel>(object); !reply || !reply->result) {
      // The request went through but the change was not accepted: the server's message is shown,
      // or a fixed text when the reply has another type.
      network::Functions::infoHandle(reply ? reply->message() : std::string("网络失败"));
    } else {
      // Asks for fresh account data as soon as the change is accepted, without waiting for the
      // overlay to be closed.
      session::ZQRUserInfoCenter::share()->requestData();
      auto overlay = ZQRSuccessView::initWithAction([weak](int) {
        if (auto again = weak.lock()) again->leaveAfterSuccess();
      });
      overlay->setKind(5);
      overlay->show();
    }
    // Reached by failure, refusal and success alike, so the button does not stay animated in any
    // of them.
    page->nextBtn->removeAnimation();
  });
}

void ZQRChangeCardMessageVcViewController::leaveAfterSuccess() {
  auto nav = navigationController();
  if (!nav) return;
  // Returns to the first web page found in the stack's order. With root, web page, info page and
  // this page stacked, it pops to the web page; without one, it falls through to the root.
  for (const auto& page : nav->viewControllers()) {
    const auto name = page->className();
    if (name == kWebPageClass || name == kWkWebPageClass) {
      nav->popTo(page, true);
      // Leaves the loop at once, since popping changes the stack that is being searched.
      return;
    }
  }
  nav->popToRoot(true);
}

}  // namespace qf::cards
