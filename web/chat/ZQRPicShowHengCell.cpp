/*
 * Supplies the wide-picture variant of the picture row: its own frame, height and outlet, with
 * everything else inherited.
 */
#include "web/chat/ZQRPicShowHengCell.h"

#include "platform/ui/Screen.h"

namespace qf::web::chat {
namespace {

uikit::LayoutLoad buildLandscapePicCell(const std::shared_ptr<uikit::Responder>&) {
  const double width = uikit::Screen::width();
  constexpr double pictureWidth = 140;
  return ZQRPicSHowCell::fillLayout(std::make_shared<ZQRPicShowHengCell>(), ZQRPicShowHengCell::kRowHeight,
                                    {width - 60 - pictureWidth, 10, pictureWidth, 105}, "imageHeng");
}

}  // namespace

std::shared_ptr<ZQRPicShowHengCell> ZQRPicShowHengCell::load() {
  auto fresh = [] { return std::static_pointer_cast<ZQRPicSHowCell>(buildLandscapePicCell(nullptr).last()); };
  // The base loader accepts any picture cell, so this cast can still fail. The replacement has not
  // passed through loadNamed and therefore needs its own awakeFromNib.
  auto cell = std::dynamic_pointer_cast<ZQRPicShowHengCell>(loadNamed(kLayoutName, buildLandscapePicCell, fresh));
  if (!cell) {
    cell = std::static_pointer_cast<ZQRPicShowHengCell>(fresh());
    cell->awakeFromNib();
  }
  cell->imageHeng = cell->pictureView();
  return cell;
}

}  // namespace qf::web::chat
