#pragma once

#include <memory>
#include <string>

#include "shell/pages/ZQRBaseViewController.h"

namespace qf::uikit {
class Button;
}  // namespace qf::uikit

namespace qf::ui {
class ZQRLoadingView;
}  // namespace qf::ui

namespace qf::mine {

class ItemView;

// "设置": the size of the image and web caches with their clearing, the
// version with the way to the about page, and the logout.
class ZQRSetViewController : public shell::ZQRBaseViewController {
 public:
  static constexpr int64_t kCacheRowTag = 1;
  static constexpr int64_t kAboutRowTag = 2;
  // Bytes per "M" of the cache size.
  static constexpr uint64_t kBytesPerMegabyte = 1024000;

  std::string className() const override { return "ZQRSetViewController"; }
  void viewDidLoad() override;

  void readCacheSize();
  void cleanCache();
  void discCleanOk(const std::shared_ptr<ui::ZQRLoadingView>& loading);
  void goToAboutUs();
  void goToSafeOut();

  std::shared_ptr<ItemView> item;
  std::shared_ptr<ItemView> aboutItem;
  std::shared_ptr<uikit::Button> outButton;
  bool clearOk = false;
  bool cleanOk = false;
  bool webCleanOk = false;

 private:
  std::shared_ptr<ZQRSetViewController> self() {
    return std::static_pointer_cast<ZQRSetViewController>(sharedController());
  }
  void confirmCleaning();
};

}  // namespace qf::mine
