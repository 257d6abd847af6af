#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "features/home/client/ZQRMessageNewsCategoryMetaModel.h"
#include "features/home/client/ZQRMessageNewsColumnMetaModel.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace qf::home {

class ZQRFinderNewsHeaderView;

// Hears a tap on a category other than the selected one.
class ZQRFinderNewsHeaderViewDelegate {
 public:
  virtual ~ZQRFinderNewsHeaderViewDelegate() = default;
  virtual void finderNewsHeaderItemTapped(ZQRFinderNewsHeaderView& header, int64_t index) = 0;
};

// The news column's title over its category bar. It never changes its own
// selection: the page builds a new header when the new category's news come.
class ZQRFinderNewsHeaderView : public uikit::View,
                                public uikit::CollectionView::DataSource,
                                public uikit::CollectionView::Delegate {
 public:
  static constexpr const char* kLayoutName = "ZQRFinderNewsHeaderView";
  static double heightForCell() { return 88; }

  ZQRFinderNewsHeaderView();
  // Makes the views its layout holds.
  void buildViews();
  std::string className() const override { return "ZQRFinderNewsHeaderView"; }
  static std::shared_ptr<ZQRFinderNewsHeaderView> loadFromLayout();

  void initWithData(const ZQRMessageNewsColumnMetaModel& meta, std::optional<int64_t> selectedCategory);
  void layoutSubviews() override;

  std::shared_ptr<uikit::Label> columnTitle;
  std::shared_ptr<uikit::CollectionView> categoryView;
  std::optional<ZQRMessageNewsColumnMetaModel> model;
  std::vector<ZQRMessageNewsCategoryMetaModel> categories;
  int64_t categorySelectedIndex = 0;
  std::weak_ptr<ZQRFinderNewsHeaderViewDelegate> delegate;

  int numberOfItems(uikit::CollectionView&, int) override { return static_cast<int>(categories.size()); }
  std::shared_ptr<uikit::CollectionViewCell> cellForItem(uikit::CollectionView& view, uikit::IndexPath indexPath) override;
  uikit::Size sizeForItem(uikit::CollectionView&, uikit::IndexPath indexPath) override;
  void didSelectItem(uikit::CollectionView&, uikit::IndexPath indexPath) override;
};

}  // namespace qf::home
