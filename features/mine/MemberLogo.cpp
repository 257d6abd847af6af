/*
 * Creates the badge view and picks its image from a table indexed by member level.
 */
#include "features/mine/MemberLogo.h"

#include <array>

#include "platform/ui/Image.h"

namespace qf::mine {

std::shared_ptr<MemberLogo> MemberLogo::initWithCenterX(double centerX, double y) {
  // Half the side is taken off to centre it: centre 187.5 gives a left edge of 149.5.
  return std::make_shared<MemberLogo>(uikit::Rect{centerX - kSide / 2, y, kSide, kSide});
}

std::optional<std::string> MemberLogo::imageNameOfLevel(int64_t index) {
  static const std::array<const char*, 6> kBadges = {"普通用户", "入门会员", "普通会员", "高级会员", "超级会员", "专享会员"};
  // Checked before the cast, since a negative index would turn into a huge unsigned one.
  if (index < 0 || index >= static_cast<int64_t>(kBadges.size())) return std::nullopt;
  return kBadges[static_cast<size_t>(index)];
}

void MemberLogo::setLevelIndex(int64_t index) {
  // Stored even when the level has no badge, so `levelIndex` can differ from the picture shown.
  levelIndex_ = index;
  if (auto name = imageNameOfLevel(index)) setImage(uikit::Image::named(*name));
}

}  // namespace qf::mine
