#pragma once

#include <memory>
#include <string>

namespace qf::home {
class ZQRBannerItemModel;
}
namespace qf::uikit {
class NavigationController;
class ViewController;
}  // namespace qf::uikit

namespace qf::shell {

// What a tapped banner, entry, activity or start-up ad does: a login first
// when the item asks for it, then its "native://" link or its web page. One
// handler per tap; the gate's callbacks keep it alive until they ran.
class ZQRBannerClickHandler : public std::enable_shared_from_this<ZQRBannerClickHandler> {
 public:
  static constexpr const char* kSelectTabNotification = "NoticeFicationSelectIndePushName";
  static constexpr const char* kTestPage = "html5_test";

  std::string className() const { return "ZQRBannerClickHandler"; }

  void handleClick(const std::shared_ptr<home::ZQRBannerItemModel>& item,
                   const std::shared_ptr<uikit::NavigationController>& nav);
  void pushVcWithUrl(const std::shared_ptr<home::ZQRBannerItemModel>& item,
                     const std::shared_ptr<uikit::NavigationController>& nav);
  void staffChannel(const std::shared_ptr<uikit::NavigationController>& nav);
  void chackPushWithUser(const std::shared_ptr<uikit::NavigationController>& nav);
  void pushStaffInspection(const std::shared_ptr<uikit::NavigationController>& nav);
  void pushStaffList(const std::shared_ptr<uikit::NavigationController>& nav);
  void pushNewerVC(const std::shared_ptr<uikit::NavigationController>& nav,
                   const std::shared_ptr<home::ZQRBannerItemModel>& item);
  void changeTabbarPage(const std::shared_ptr<uikit::NavigationController>& nav, size_t index);

  // The address a web item opens: the bundled test page for "html5_test",
  // an http(s) address with its variables filled, else nothing.
  static std::string webAddress(const std::string& httpUrl);
  // Whether the address is http or https (any case): the only addresses
  // outside input may open in a web page.
  static bool isWebAddress(const std::string& url);
  // Pushes the page, animated, with the tab bar hidden; nothing for none.
  static void pushHidingTabBar(const std::shared_ptr<uikit::NavigationController>& nav,
                               const std::shared_ptr<uikit::ViewController>& page);

 private:
  void pushMoreList(const std::shared_ptr<home::ZQRBannerItemModel>& item,
                    const std::shared_ptr<uikit::NavigationController>& nav, long long wealthType);
  void pushWebPage(const std::shared_ptr<home::ZQRBannerItemModel>& item,
                   const std::shared_ptr<uikit::NavigationController>& nav);
};

}  // namespace qf::shell
