/*
 * Builds a fixed-height view with a round picture beside a name and keeps the name current. The
 * factory fills both from the shared ZQRUserInfoCenter, then registers the finished view there as
 * a reload target. Reloads that reach userReload change the name label and leave the picture
 * alone.
 */
#include "session/SafeHead.h"

#include "accountkit/service/RQUserModel.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "session/ZQRUserInfoCenter.h"

namespace qf::session {

using uikit::Color;
using uikit::Rect;

std::shared_ptr<SafeHead> SafeHead::initWithBlock(std::function<void()> block) {
  auto head = std::make_shared<SafeHead>(Rect{0, 0, uikit::Screen::width(), kHeight});
  head->tapBlock = std::move(block);
  head->backgroundColor = Color::white();
  head->avatar = std::make_shared<uikit::ImageView>(Rect{16, (kHeight - 60) / 2, 60, 60});
  head->avatar->contentMode = uikit::ContentMode::ScaleAspectFill;
  // Half the 60-point side makes a circle; without the clipping below, the image would still draw
  // its square corners.
  head->avatar->layer()->cornerRadius = 30;
  head->avatar->setClipsToBounds(true);
  auto placeholder = uikit::Image::named("public_default_head");
  head->avatar->setImage(placeholder);
  auto center = ZQRUserInfoCenter::share();
  if (auto user = center->RQUser(); user && user->avatar200 && !user->avatar200->empty()) {
    head->avatar->setImageUrl(*user->avatar200, placeholder);
  }
  head->nameLabel = std::make_shared<uikit::Label>(Rect{head->avatar->frame().maxX() + 5, (kHeight - 16.5) / 2, 120, 16.5});
  head->nameLabel->font = uikit::Font::system(16);
  head->nameLabel->textColor = Color::rgb(51, 51, 51);
  head->nameLabel->setText(center->userModel->realUserName());
  head->addSubview(head->avatar);
  head->addSubview(head->nameLabel);
  // Registered last, so a reload finds nameLabel already created.
  center->addReloadTarget(head);
  return head;
}

void SafeHead::userReload(const std::shared_ptr<ZQRUserInfoModel>& model) {
  // A null model or an empty name keeps the name already shown.
  if (model && !model->realUserName().empty()) nameLabel->setText(model->realUserName());
}

}  // namespace qf::session
