#pragma once

#include <memory>
#include <string>

#include "shell/pages/ZQRMineScrollVc.h"
#include "ui/ZQRPlRefreshNormalHeader.h"

namespace qf::uikit {
class AttributedString;
class ImageView;
class View;
}  // namespace qf::uikit
namespace qf::ui {
class RichLabel;
}

namespace qf::mine {

class MemberLogo;
class ZQRMemberLevel;

// "会员中心": the user's badge, name and growth value over the ladder of
// member levels, three tiles a row. Only the tiles follow the level reply;
// the header shows the user as at loading.
class ZQRMemberCenterVc : public shell::ZQRMineScrollVc {
 public:
  static constexpr double kHeaderHeight = 216;
  static constexpr int64_t kLogoTag = 123;
  // Tiles are tagged from here by their position; nothing else on the page is.
  static constexpr int64_t kFirstTileTag = 1000;
  static constexpr double kTileHeight = 160;

  std::string className() const override { return "ZQRMemberCenterVc"; }
  void viewDidLoad() override;

  void config();
  // "<name>   <growth text>": the name in dark grey, the growth text in
  // underlined blue.
  uikit::AttributedString makeAtrStr(const std::string& growText) const;
  void request();
  void loadItems();

  std::shared_ptr<uikit::ImageView> headImage;
  std::shared_ptr<MemberLogo> logo;
  std::shared_ptr<ui::RichLabel> titleLab;
  std::shared_ptr<ui::ZQRRefreshHeader> refreshHeader;
  std::shared_ptr<ZQRMemberLevel> memberLevel;

 private:
  std::shared_ptr<ZQRMemberCenterVc> self() {
    return std::static_pointer_cast<ZQRMemberCenterVc>(sharedController());
  }
  std::string userName_;
  // One closing line under the tiles, moved by each rebuild.
  std::shared_ptr<uikit::View> closingLine_;
};

}  // namespace qf::mine
