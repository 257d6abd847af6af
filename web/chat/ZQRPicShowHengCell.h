#pragma once

#include <memory>
#include <string>

#include "web/chat/ZQRPicSHowCell.h"

namespace qf::web::chat {

// A picture the user sent that is as wide as high or wider; it behaves as
// the portrait cell in every other respect.
class ZQRPicShowHengCell : public ZQRPicSHowCell {
 public:
  static constexpr const char* kLayoutName = "ZQRPicShowHengCell";
  static constexpr double kRowHeight = 125;

  static std::shared_ptr<ZQRPicShowHengCell> load();

  ZQRPicShowHengCell() : ZQRPicSHowCell(kLayoutName) {}
  std::string className() const override { return "ZQRPicShowHengCell"; }

  std::shared_ptr<uikit::ImageView> imageHeng;
};

}  // namespace qf::web::chat
