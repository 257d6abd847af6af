#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/ZQRModelMap.h"
#include "model/ZQRNetworkModel.h"

namespace qf::home {

// One news article: its headline, picture, summary and the web page that
// shows it.
class ZQRMessageNewsRecommendModel : public model::ZQRNetworkModel {
 public:
  // Written and read as "id".
  std::optional<int64_t> identifier;
  std::string title;
  std::string titlePic;
  std::optional<int64_t> categoriesId;
  std::string categoriesName;
  std::string keywords;
  std::string brief;
  std::string url;
  std::optional<foundation::Date> createTime;
  std::optional<int64_t> createUserId;
  std::string createUserName;

 protected:
  void describe(model::ZQRModelMap& map) override;
};

}  // namespace qf::home
