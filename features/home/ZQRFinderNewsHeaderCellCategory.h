#pragma once

#include <memory>
#include <optional>
#include <string>

#include "features/home/client/ZQRMessageNewsCategoryMetaModel.h"
#include "platform/ui/CollectionViewCell.h"
#include "platform/ui/IndexPath.h"
#include "platform/ui/Label.h"

namespace qf::home {

// One category of the news header: its name, blue with a sign under it when
// selected.
class ZQRFinderNewsHeaderCellCategory : public uikit::CollectionViewCell {
 public:
  static constexpr const char* kIdentifier = "ZQRFinderNewsHeaderCellCategory";

  ZQRFinderNewsHeaderCellCategory();
  // Makes the views its layout holds.
  void buildViews();
  std::string className() const override { return "ZQRFinderNewsHeaderCellCategory"; }
  static std::shared_ptr<ZQRFinderNewsHeaderCellCategory> loadFromLayout();

  void initWithData(const ZQRMessageNewsCategoryMetaModel& data, uikit::IndexPath indexPath);
  void updateDisplay();
  void layoutSubviews() override;

  std::optional<ZQRMessageNewsCategoryMetaModel> dataInfo;
  std::optional<uikit::IndexPath> indexPath;
  std::shared_ptr<uikit::Label> categoryTitle;
  std::shared_ptr<uikit::View> selectedSign;
};

}  // namespace qf::home
