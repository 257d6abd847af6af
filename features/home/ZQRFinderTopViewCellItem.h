#pragma once

#include <memory>
#include <optional>
#include <string>

#include "features/home/client/ZQRFinderTopItemModel.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/Label.h"

namespace qf::home {

// One shortcut tile of the Discover tab: its caption on a colour of its kind.
class ZQRFinderTopViewCellItem : public uikit::CollectionViewCell {
 public:
  static constexpr const char* kIdentifier = "ZQRFinderTopViewCellItem";
  static constexpr double kHeight = 70;

  ZQRFinderTopViewCellItem();
  // Makes the views its layout holds.
  void buildViews();
  std::string className() const override { return "ZQRFinderTopViewCellItem"; }
  // A tile from its layout.
  static std::shared_ptr<ZQRFinderTopViewCellItem> loadFromLayout();

  void initWithData(const ZQRFinderTopItemModel& data, uikit::IndexPath indexPath);
  void updateDisplay();
  void layoutSubviews() override;
  static uikit::Color colorOfType(int64_t type);

  std::optional<ZQRFinderTopItemModel> dataInfo;
  std::optional<uikit::IndexPath> indexPath;
  std::shared_ptr<uikit::Label> cellTitle;
  std::shared_ptr<uikit::View> cellBack;
};

}  // namespace qf::home
