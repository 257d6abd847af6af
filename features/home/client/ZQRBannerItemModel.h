#pragma once

#include <memory>
#include <string>

#include "network/ZQRModelMap.h"
#include "network/ZQRNetworkModel.h"

namespace qf::home {

// A banner, function entry or start-up ad: its picture, the "native://" link
// or web address it opens, its texts, and "login" in `require` when it asks
// for a login first.
class ZQRBannerItemModel : public network::ZQRNetworkModel {
 public:
  static std::shared_ptr<ZQRBannerItemModel> modelWithPic(std::string pic, std::string nativeUrl, std::string httpUrl,
                                                          std::string title, std::string subtitle, std::string require);
  std::string className() const { return "ZQRBannerItemModel"; }

  std::string pic;
  std::string nativeUrl;
  std::string httpUrl;
  std::string title;
  std::string subtitle;
  std::string require;

 protected:
  void describe(network::ZQRModelMap& map) override;
};

}  // namespace qf::home
