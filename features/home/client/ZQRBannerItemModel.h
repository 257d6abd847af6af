#pragma once

#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::home {

// A banner, function entry, activity tile or start-up ad: its picture, the
// "native://" link or web address it opens, its texts, "login" in `require`
// when it asks for a login first, and the activity's `code` for statistics.
class ZQRBannerItemModel : public model::ZQRNetworkModel {
 public:
  // Maps the six texts as a dictionary would ("" for an absent one); `code`
  // stays absent.
  static std::shared_ptr<ZQRBannerItemModel> modelWithPic(std::string pic, std::string nativeUrl, std::string httpUrl,
                                                          std::string title, std::string subtitle, std::string require);
  // None for anything that is not a dictionary or does not map.
  static std::shared_ptr<ZQRBannerItemModel> convertModelWithDict(const nlohmann::json& dictionary);
  std::string className() const { return "ZQRBannerItemModel"; }

  // A field by its name; an absent text answers "", a name that is no
  // field answers none.
  std::optional<nlohmann::json> valueForKey(const std::string& key) const;

  std::string pic;
  std::string nativeUrl;
  std::string httpUrl;
  std::string title;
  std::string subtitle;
  std::string require;
  std::string code;

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::home
