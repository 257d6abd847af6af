/*
 * Builds the about page and handles its rows. `viewDidLoad` stacks icon, name, version and three
 * rows in the scroll view, with `off` carrying the next free y from row to row. A tapped row
 * reports its tag to `itemClick`, which replays the welcome page, opens the store or pushes a web
 * page. The welcome page ends in `startUpEndWithUserChoose`, which clears the manager and returns
 * to the root page.
 */
#include "features/mine/ZQRAboutVc.h"

#include "features/mine/base/ItemView.h"
#include "network/Functions.h"
#include "platform/runtime/RunLoop.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Screen.h"
#include "shell/services/ZQRConstant.h"
#include "web/ZQRWebViewUtils.h"
#ifdef QORFINITY_DEVELOPER_TOOLS
#include "shell/startup/ZQRAdsChoseVc.h"
#endif

namespace qf::mine {

using uikit::Color;
using uikit::Rect;

void ZQRAboutVc::viewDidLoad() {
  // The base page loads first, because the lines below use `scroll` without creating it.
  ZQRMineScrollVc::viewDidLoad();
  configNavTitle("关于APP");
  off = 40;
  const double w = uikit::Screen::width();

  auto icon = std::make_shared<uikit::ImageView>(Rect{w / 2 - 30, 40, 60, 60}, uikit::Image::named("appIcon"));
  scroll->addSubview(icon);
  auto name = std::make_shared<uikit::Label>(Rect{0, icon->frame().maxY() + 10, w, 30});
  name->textAlignment = uikit::TextAlignment::Center;
  name->textColor = Color::rgb(51, 51, 51);
  name->font = uikit::Font::system(16);
  name->setText("珂垣金融");
  scroll->addSubview(name);
  auto version = std::make_shared<uikit::Label>(Rect{w / 2 - 60, name->frame().maxY(), 120, 20});
  version->textAlignment = uikit::TextAlignment::Center;
  version->textColor = Color::rgb(51, 51, 51);
  version->font = uikit::Font::system(12);
  version->setText(network::Functions::appVersion());
  scroll->addSubview(version);
  // The icon ends at 100, the name spans 110 to 140 and the version 140 to 160, so the rows start
  // at 170, 10 points below the version.
  off = name->frame().maxY() + 30;

  struct Row {
    int64_t tag;
    const char* title;
    bool line;
  };
  // The page holds the rows through its scroll view, so their tap blocks refer back to it weakly.
  std::weak_ptr<ZQRAboutVc> weak = self();
  for (const Row& row : {Row{kWelcomeTag, "欢迎页", true}, Row{kStoreTag, "评价我们", true},
                         Row{kAboutUsTag, "关于我们", false}}) {
    auto view = ItemView::initWithOff(off, row.tag, row.title, [weak](int64_t tag) {
      if (auto page = weak.lock()) page->itemClick(tag);
    });
    view->setAddLine(row.line);
    scroll->addSubview(view);
    // The next row begins where this one ends, so the order of the list is the order on screen.
    off = view->frame().maxY();
  }
  configFooterWithNavHiden(false);
  // Called last, when the rows and the footer have been added.
  handleContentSize();
}

void ZQRAboutVc::itemClick(int64_t tag) {
  switch (tag) {
    case kWelcomeTag:
      startUpManager = shell::ZQRStartUpManager::make();
      // The delegate is set before `startUp`, so an end reported during the start still reaches
      // this page. The manager is kept in a member because the callback needs it for the clean-up.
      startUpManager->delegate = std::static_pointer_cast<shell::ZQRStartUpManagerDelegate>(self());
      startUpManager->startUp(1);
      break;
    case kStoreTag:
      network::Functions::gotoAppStore();
      break;
    case kAboutUsTag: {
      const std::string url = shell::ZQRConstant::share()->h5_server_base_URL() + "/mquplatform/usercenter/aboutus.html";
      auto page = web::ZQRWebViewUtils().createWebViewWithUrl(url, "关于我们");
      // Without a navigation controller or a web page, the tap does nothing.
      if (auto nav = navigationController(); nav && page) nav->push(page, true);
      break;
    }
    default:
      break;
  }
}

void ZQRAboutVc::startUpEndWithUserChoose(const std::shared_ptr<home::ZQRBannerItemModel>&) {
  // Returning to the root can drop the last outside reference to this page, so this one keeps it
  // alive until the method returns. The chosen banner is not used here.
  auto keep = self();
  // Cleans up before the reset, while the manager can still be reached.
  if (startUpManager) startUpManager->cleanUpWithAnimated(true);
  startUpManager.reset();
  if (auto nav = navigationController()) nav->popToRoot(false);
}

#ifdef QORFINITY_DEVELOPER_TOOLS
void ZQRAboutVc::tapAdrs() {
  auto nav = navigationController();
  if (!nav) return;
  auto page = std::make_shared<shell::ZQRAdsChoseVc>();
  std::weak_ptr<ZQRAboutVc> weak = self();
  // Each time the pushed page runs this block, a new one is opened after `kReopenSeconds`. Both
  // steps hold the about page weakly, so the cycle stops once it is gone, or when it has no
  // navigation controller.
  page->popBlock = [weak] {
    platform::RunLoop::main().postAfter(kReopenSeconds, [weak] {
      if (auto about = weak.lock()) about->tapAdrs();
    });
  };
  nav->push(page, true);
}
#endif

}  // namespace qf::mine
