/*
 * Stacks two rows and a button and runs the actions behind them. The cache size is measured on a
 * background queue and posted back to the main run loop. Cleaning starts two disk jobs and a web
 * clear, each with its own flag, and discCleanOk finishes only when all three are set. Callbacks
 * that need the page hold it weakly and skip it once it is gone.
 */
#include "features/mine/ZQRSetViewController.h"

#include <cstdio>

#include "features/mine/ZQRAboutVc.h"
#include "features/mine/base/ItemView.h"
#include "network/Functions.h"
#include "platform/runtime/DispatchQueue.h"
#include "platform/runtime/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "session/SafeHandle.h"
#include "shell/services/ZQRStatistic.h"
#include "ui/TelInfoBox.h"
#include "ui/ZQRLoadingView.h"
#include "ui/categories/UIButtonConfig.h"
#include "ui/categories/UIViewCorner.h"
#include "web/ZQRWebViewUtils.h"

namespace qf::mine {

using uikit::Color;
using uikit::Rect;

namespace {

// A cache that cannot be measured counts as empty.
uint64_t measuredCacheBytes() {
  uint64_t bytes = 0;
  try {
    bytes += uikit::ImageLoader::shared().diskCacheSize();
  } catch (const std::exception&) {
  }
  // The separate try blocks keep the sources apart: if the image cache throws, the web cache's
  // size is still added.
  try {
    bytes += web::ZQRWebViewUtils::getWebViewCacheSize();
  } catch (const std::exception&) {
  }
  return bytes;
}

}  // namespace

// Each element is placed from the bottom edge of the one above, so the creation order is fixed.
// item must also exist before readCacheSize, whose result is written into it.
void ZQRSetViewController::viewDidLoad() {
  ZQRBaseViewController::viewDidLoad();
  configNavTitle("设置");
  const double w = uikit::Screen::width();
  std::weak_ptr<ZQRSetViewController> weak = self();

  item = ItemView::initWithOff(10, kCacheRowTag, "清理缓存", [weak](int64_t) {
    if (auto page = weak.lock()) page->confirmCleaning();
  });
  uikit::addTop(*item);
  item->setAddLine(true);
  view()->addSubview(item);
  readCacheSize();

  aboutItem = ItemView::initWithOff(item->frame().maxY(), kAboutRowTag, "关于我们", [weak](int64_t) {
    if (auto page = weak.lock()) page->goToAboutUs();
  });
  aboutItem->configRightTitle(network::Functions::appVersion());
  aboutItem->setHasArrow(false);
  uikit::addBotom(*aboutItem);
  view()->addSubview(aboutItem);

  outButton = std::make_shared<uikit::Button>(Rect{0, aboutItem->frame().maxY() + 10, w, 50});
  uikit::configBgImageWithColor(*outButton, Color::white(), std::string("安全退出"), uikit::Normal, false);
  uikit::configBgImageWithColor(*outButton, Color::rgb(230, 230, 230), std::nullopt, uikit::Highlighted, false);
  outButton->setTitleColor(Color::rgb(51, 51, 51));
  outButton->titleLabel()->font = uikit::Font::system(16);
  uikit::addTop(*outButton);
  uikit::addBotom(*outButton);
  outButton->addAction(
      [weak](uikit::Control&) {
        if (auto page = weak.lock()) page->goToSafeOut();
      },
      uikit::TouchUpInside);
  view()->addSubview(outButton);
}

void ZQRSetViewController::readCacheSize() {
  std::weak_ptr<ZQRSetViewController> weak = self();
  auto queue = platform::DispatchQueue::makeSerial("fifo_queue");
  // The block carries a copy of the queue handle, since the local one goes away when this method
  // returns.
  queue->async([weak, queue] {
    // Integer division drops the remainder: 5,000,000 bytes / 1,024,000 gives 4, shown as "4M",
    // and anything under 1,024,000 shows "0M".
    const uint64_t megabytes = measuredCacheBytes() / kBytesPerMegabyte;
    platform::RunLoop::main().post([weak, megabytes] {
      auto page = weak.lock();
      if (!page || !page->item) return;
      char text[32];
      std::snprintf(text, sizeof text, "%luM", static_cast<unsigned long>(megabytes));
      page->item->configRightTitle(text);
    });
  });
}

// Only action 1 starts the cleaning; any other answer leaves the caches alone.
void ZQRSetViewController::confirmCleaning() {
  std::weak_ptr<ZQRSetViewController> weak = self();
  auto box = ui::TelInfoBox::initWithAction([weak](int action) {
    auto page = weak.lock();
    if (page && action == 1) page->cleanCache();
  });
  box->configShure("清理");
  box->configTitle("确认是否清理？");
  box->show();
}

void ZQRSetViewController::cleanCache() {
  // A page closed meanwhile still takes the overlay off the window.
  auto loading = ui::ZQRLoadingView::init();
  loading->startLoading();
  std::weak_ptr<ZQRSetViewController> weak = self();
  auto& loader = uikit::ImageLoader::shared();
  loader.clearDisk([weak, loading] {
    if (auto page = weak.lock()) {
      page->clearOk = true;
      page->discCleanOk(loading);
    } else {
      loading->endLoading();
    }
  });
  loader.removeExpiredDisk([weak, loading] {
    if (auto page = weak.lock()) {
      page->cleanOk = true;
      page->discCleanOk(loading);
    } else {
      loading->endLoading();
    }
  });
  web::ZQRWebViewUtils::clearWebViewCache();
  // The web clear reports through no callback, so its flag is set right after the call.
  // discCleanOk then runs here as well, in case both disk jobs have already reported.
  webCleanOk = true;
  discCleanOk(loading);
  // The cookies went with the web data: the web login is set up again.
  web::ZQRWebViewUtils().updateUserStatusForWebView();
}

// Called after each step, in whatever order they end; the last one passes the test. Resetting the
// flags makes the next cleaning wait for all three again. The row is set to "0M" without
// measuring.
void ZQRSetViewController::discCleanOk(const std::shared_ptr<ui::ZQRLoadingView>& loading) {
  if (!cleanOk || !clearOk || !webCleanOk) return;
  item->configRightTitle("0M");
  loading->endLoading();
  cleanOk = clearOk = webCleanOk = false;
}

void ZQRSetViewController::goToAboutUs() {
  if (auto nav = navigationController()) nav->push(std::make_shared<ZQRAboutVc>(), true);
}

// Action 1 logs out and any other answer only sends the statistic. The block uses no member, so it
// captures no page.
void ZQRSetViewController::goToSafeOut() {
  auto box = ui::TelInfoBox::initWithAction([](int action) {
    if (action == 1) {
      session::SafeHandle::share()->logOutWithStopLogoutShow(true);
    } else {
      shell::ZQRStatistic::zqr_login_uid();
    }
  });
  box->configShure("退出");
  box->configTitle("确认是否退出？");
  box->show();
}

}  // namespace qf::mine
