#pragma once

#include <memory>

#include "platform/ui/ImageView.h"
#include "platform/ui/View.h"

namespace qf::session {

// The member-level badge under the avatar of the verify page: hidden until
// the user info is known, then shown for members only.
class MemberGradeView : public uikit::View {
 public:
  static constexpr double kWidth = 87;
  static constexpr double kHeight = 25;

  // `topCenter`: the middle of the badge's top edge.
  static std::shared_ptr<MemberGradeView> initWithTopCenter(uikit::Point topCenter);
  using uikit::View::View;
  std::string className() const override { return "MemberGradeView"; }

  void configWithMember(bool isMember, unsigned long memberLevel);
  std::shared_ptr<uikit::ImageView> imageView;
};

}  // namespace qf::session
