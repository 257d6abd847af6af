#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/ImageView.h"

namespace qf::mine {

// A member level's badge, 76 points square.
class MemberLogo : public uikit::ImageView {
 public:
  static constexpr double kSide = 76;

  // Top edge at `y`, centred on `centerX`.
  static std::shared_ptr<MemberLogo> initWithCenterX(double centerX, double y);
  using uikit::ImageView::ImageView;
  std::string className() const override { return "MemberLogo"; }

  // Levels 0 to 5 show their badge; any other index keeps the image shown.
  void setLevelIndex(int64_t index);
  int64_t levelIndex() const { return levelIndex_; }
  // The badge image of a level, none outside 0 to 5.
  static std::optional<std::string> imageNameOfLevel(int64_t index);

 private:
  int64_t levelIndex_ = 0;
};

}  // namespace qf::mine
