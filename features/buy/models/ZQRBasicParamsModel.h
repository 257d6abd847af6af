#pragma once

#include <optional>
#include <string>

#include "model/ZQRNetworkModel.h"

namespace qf::buy {

// The pay service's parameters. In builds with developer tools a value the
// developer page stored in the user defaults ("x_url", "x_partnerId",
// "x_appId") wins over the server's and stays in the model; other builds
// ignore the stored values.
class ZQRBasicParamsModel : public model::ZQRNetworkModel {
 public:
  static constexpr const char* kUrlKey = "x_url";
  static constexpr const char* kPartnerIdKey = "x_partnerId";
  static constexpr const char* kAppIdKey = "x_appId";

  std::string serverURL() const;
  std::string partnerId() const;
  std::string appId() const;
  // The partner id, or none when neither the server nor an override gave one.
  std::optional<std::string> partnerIdIfGiven() const;

  // Set the value and keep it as the override.
  void cacheUrl(const std::string& url);
  void cachePartnerId(const std::string& partnerId);
  void cacheAppId(const std::string& appId);

  // Removes the three overrides.
  static void removeStrs();

 protected:
  void describe(model::ZQRModelMap& map) override;

 private:
  mutable std::optional<std::string> serverURL_;
  mutable std::optional<std::string> partnerId_;
  mutable std::optional<std::string> appId_;
};

}  // namespace qf::buy
