#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/CollectionView.h"
#include "platform/ui/Geometry.h"
#include "shell/pages/ZQRMyNavigationBarViewController.h"

namespace qf::platform {
class ObserverToken;
}
namespace qf::uikit {
class SegmentedControl;
}

namespace qf::wealth {

// The Wealth tab's root: the wealth list and, for a user on the server's
// white list, the transfer zone beside it, as full-screen pages of a
// horizontally paging collection view under the tab's own bar. In that
// segmented mode a two-segment control is the bar's title view. Children
// are made once, by class name, and told which page is current after each
// change, so that the current one colours the bar.
class ZQRProductViewController : public shell::ZQRMyNavigationBarViewController,
                                 public uikit::CollectionView::DataSource,
                                 public uikit::CollectionView::Delegate {
 public:
  static constexpr const char* kReuseIdentifier = "ZQRProductViewControllerReuseIdentifier";
  static constexpr const char* kWealthListClassName = "ZQRWealthListViewController";
  static constexpr const char* kTransferListClassName = "ZQRTransferListVC";
  static constexpr int64_t kChildViewTag = 1001;
  // The access gate's index value for "no page requested".
  static constexpr int64_t kNoRequestedPage = 1001;
  static constexpr double kSegmentWidth = 152;
  static constexpr double kSegmentHeight = 29;

  ZQRProductViewController();
  ~ZQRProductViewController() override;
  std::string className() const override { return "ZQRProductViewController"; }

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;

  void logInNotification();
  void logOutNotification();
  // The white-list check: YES segmented, NO list only, a failure changes nothing.
  void requestNetwork();
  void loadSegmengedControl();
  void restTitleView();
  // Shows the page at once; an index outside the pages is ignored.
  void scrollToViewIndex(int64_t index);
  void segmengConrolChageVuale(uikit::SegmentedControl& control);
  // 0.05 s later: the children hear the current page and the bar is recoloured.
  void changeNavationBarBankgroudColorCurrentPage();
  void performSelectorForChildViewControllers(int64_t index);

  uikit::Point currentContenOffset() const { return currentContenOffset_; }
  void setCurrentContenOffset(uikit::Point offset) { currentContenOffset_ = offset; }

  // A new page of the class (none when the name is not registered).
  static std::shared_ptr<uikit::ViewController> creatVCWithClassName(const std::string& className);

  const std::vector<std::string>& listClassName() const { return listClassName_; }
  const std::map<std::string, std::shared_ptr<uikit::ViewController>>& storeCreadVC() const { return storeCreadVC_; }
  const std::shared_ptr<uikit::SegmentedControl>& segmengedControl() const { return segmengedControl_; }
  int64_t currentIndex() const { return currentIndex_; }
  const std::shared_ptr<uikit::CollectionView>& collectionView() const { return collectionView_; }

  // --- collection view
  int numberOfItems(uikit::CollectionView&, int section) override;
  std::shared_ptr<uikit::CollectionViewCell> cellForItem(uikit::CollectionView& view, uikit::IndexPath indexPath) override;
  uikit::Size sizeForItem(uikit::CollectionView&, uikit::IndexPath) override;
  void scrollViewDidEndDecelerating(uikit::ScrollView& scrollView) override;

 private:
  std::shared_ptr<ZQRProductViewController> self() {
    return std::static_pointer_cast<ZQRProductViewController>(sharedController());
  }
  void selectedIndexChanged(uikit::SegmentedControl& control);

  std::vector<std::string> listClassName_;
  std::map<std::string, std::shared_ptr<uikit::ViewController>> storeCreadVC_;
  std::shared_ptr<uikit::SegmentedControl> segmengedControl_;
  int64_t currentIndex_ = 0;
  uikit::Point currentContenOffset_;
  std::shared_ptr<uikit::CollectionView> collectionView_;
  std::vector<std::shared_ptr<platform::ObserverToken>> observers_;
};

}  // namespace qf::wealth
