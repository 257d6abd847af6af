/*
 * Places a level badge and picks its picture by member level. It starts hidden, and a non-member
 * hides it again without touching the image.
 */
#include "session/MemberGradeView.h"

#include "platform/ui/Image.h"

namespace qf::session {

std::shared_ptr<MemberGradeView> MemberGradeView::initWithTopCenter(uikit::Point topCenter) {
  // A centre x of 160 puts the left edge at 160 - 43.5 = 116.5.
  auto view = std::make_shared<MemberGradeView>(uikit::Rect{topCenter.x - kWidth / 2, topCenter.y, kWidth, kHeight});
  view->imageView = std::make_shared<uikit::ImageView>(uikit::Rect{0, 0, kWidth, kHeight});
  view->addSubview(view->imageView);
  view->hidden = true;
  return view;
}

void MemberGradeView::configWithMember(bool isMember, unsigned long memberLevel) {
  hidden = !isMember;
  if (isMember) imageView->setImage(uikit::Image::named("icon-lv" + std::to_string(memberLevel)));
}

}  // namespace qf::session
