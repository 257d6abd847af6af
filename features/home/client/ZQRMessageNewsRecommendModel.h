#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "network/ZQRModelMap.h"
#include "network/ZQRNetworkModel.h"

namespace qf::home {

// One news article: its headline, picture, summary and the web page that
// shows it.
class ZQRMessageNewsRecommendModel : public network::ZQRNetworkModel {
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
  std::optional<network::Date> createTime;
  std::optional<int64_t> createUserId;
  std::string createUserName;

 protected:
  void describe(network::ZQRModelMap& map) override;
};

}  // namespace qf::home
