/*
 * Shows the result page of a failed transfer application: an icon, a title, a subtitle and a
 * button. The message may come before or after the view loads. loadMessageInfo stores it and
 * writes it at once if the view exists; otherwise the last step of viewDidLoad does so. Both go
 * through showMessage, which leaves the default subtitle alone when there is no message.
 */
#include "features/holdings/ZQRTransferApplyFailVC.h"

#include <mutex>

#include "platform/ui/Image.h"
#include "platform/ui/LayoutResources.h"
#include "platform/ui/Screen.h"

namespace qf::holdings {

using uikit::Color;
using uikit::Rect;

namespace {

uikit::LayoutLoad buildApplyFailPage(const std::shared_ptr<uikit::Responder>& owner) {
  const double width = uikit::Screen::width(), height = uikit::Screen::height();
  auto image = std::make_shared<uikit::ImageView>(Rect{(width - 120) / 2, 40, 120, 120});
  image->setImage(uikit::Image::named("failIcon"));
  auto title = std::make_shared<uikit::Label>(Rect{16, 176, width - 32, 26});
  title->setText("转让申请失败");
  title->font = uikit::Font::system(22);
  title->textColor = Color::rgb(51, 51, 51);
  title->textAlignment = uikit::TextAlignment::Center;
  auto subtitle = std::make_shared<uikit::Label>(Rect{16, 210, width - 32, 36});
  subtitle->setText(ZQRTransferApplyFailVC::kDefaultSubtitle);
  subtitle->font = uikit::Font::system(12);
  subtitle->textColor = Color::rgb(254, 78, 78);
  subtitle->textAlignment = uikit::TextAlignment::Center;
  subtitle->numberOfLines = 2;
  // Placed from the bottom of the screen: at height 667 the button starts at 667 - 64 - 70 = 533
  // and ends at 577.
  auto button = std::make_shared<uikit::Button>(Rect{16, height - 64 - 70, width - 32, 44});
  button->setTitle("确定");
  button->setTitleColor(Color::white());
  button->backgroundColor = Color::rgb(33, 143, 255);
  button->layer()->cornerRadius = 12;
  uikit::LayoutLoad load;
  load.topLevelObjects = {image, title, subtitle, button};
  load.connect("subTitleLab", subtitle);
  // Fills the page's pointers during loading. With an owner of another type, just the subtitle can
  // be reached by name, through the load's connection.
  if (auto page = std::dynamic_pointer_cast<ZQRTransferApplyFailVC>(owner)) {
    page->imageView = image;
    page->titleLab = title;
    page->subTitleLab = subtitle;
    page->button = button;
  }
  return load;
}

}  // namespace

void ZQRTransferApplyFailVC::registerLayout() {
  static std::once_flag once;
  std::call_once(once, [] { uikit::LayoutResources::registerLayout(kLayoutName, buildApplyFailPage); });
}

void ZQRTransferApplyFailVC::loadMessageInfo(const std::string& message) {
  message_ = message;
  // Before the view loads there is no label to write to, so the stored text waits for viewDidLoad.
  if (isViewLoaded()) showMessage();
}

void ZQRTransferApplyFailVC::viewDidLoad() {
  ZQRBaseViewController::viewDidLoad();
  registerLayout();
  // Loading also sets the button and subtitle pointers, so it must come before addTarget and
  // showMessage below.
  for (const auto& v : uikit::LayoutResources::load(kLayoutName, sharedController()).topLevelObjects) {
    view()->addSubview(v);
  }
  configNavTitle("转让结果");
  auto self = std::static_pointer_cast<ZQRTransferApplyFailVC>(sharedController());
  button->addTarget<ZQRTransferApplyFailVC>(
      self, [](ZQRTransferApplyFailVC& page, uikit::Control& c) { page.btnAction(static_cast<uikit::Button&>(c)); },
      uikit::TouchUpInside);
  showMessage();
}

void ZQRTransferApplyFailVC::showMessage() {
  // An empty message changes nothing, so the label keeps whatever text it already has.
  if (!message_.empty() && subTitleLab) subTitleLab->setText(message_);
}

}  // namespace qf::holdings
