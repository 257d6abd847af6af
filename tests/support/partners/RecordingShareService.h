#pragma once

#include <any>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/partners/ShareService.h"
#include "platform/ui/Image.h"

namespace qf::testing {

// The share SDK on a device with every partner app installed: each share is
// recorded and answered at once, with success or, while `fail` is set, a
// refusal.
class RecordingShareService : public platform::partners::ShareService {
 public:
  struct Share {
    int platform;
    platform::partners::ShareWebPage page;
    std::any presenting;

    // The page's thumbnail when it is a picture.
    std::shared_ptr<uikit::Image> image() const {
      auto picture = std::any_cast<std::shared_ptr<uikit::Image>>(&page.thumbnail);
      return picture ? *picture : nullptr;
    }
  };

  void setLogEnabled(bool) override {}
  void setAppKey(const std::string&) override {}
  void setPlatform(int, const std::string&, const std::string&, const std::string&) override {}
  bool handleOpenURL(const std::string&) override { return false; }
  bool isWXAppInstalled() override { return true; }
  bool isQQAppInstalled() override { return true; }
  void shareToPlatform(int platform, const platform::partners::ShareWebPage& page, const std::any& presenting,
                       Completion completion) override {
    shares.push_back({platform, page, presenting});
    completion(fail ? std::optional<std::string>("refused") : std::nullopt);
  }

  std::vector<Share> shares;
  bool fail = false;
};

}  // namespace qf::testing
