#pragma once

#include <functional>
#include <memory>
#include <string>

#include "features/mine/SubAccount.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace qf::mine {

// One sub-account row of the Mine tab: icon, name, caption and figure (hidden
// with the amounts), an arrow, and the separator of every row but the last.
class MineItem : public uikit::View {
 public:
  static constexpr double kHeight = 60;
  static constexpr int64_t kLineTag = 7;
  using TapBlock = std::function<void(const SubAccount& sub)>;

  static std::shared_ptr<MineItem> initWithOriginOff(double originOff, TapBlock tapBlock);
  explicit MineItem(uikit::Rect frame) : View(frame) {}
  std::string className() const override { return "MineItem"; }

  // Places the row at its index below `originOff` and fills it.
  void setSub(const SubAccount& sub);
  void loadNumShow();
  void configLineWithNum(bool hasLine);
  void tapAction();

  std::shared_ptr<uikit::ImageView> icon;
  std::shared_ptr<uikit::Label> labTitle;
  std::shared_ptr<uikit::Label> labhas;
  std::shared_ptr<uikit::Label> labNum;
  double originOff = 0;
  TapBlock tapBlock;
  SubAccount sub;

 private:
  void build();
};

}  // namespace qf::mine
