#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "network/ServerConfig.h"
#include "platform/settings/AppSettings.h"

namespace qf::shell {

// The server environment of the run: which backend, its REST and web hosts,
// and the switches. Every start begins from the settings' values; what the
// developer page changed or stored is wiped when the instance loads.
class ZQRConstant : public network::ServerConfig {
 public:
  // User-defaults keys.
  static constexpr const char* kAdrsConfig = "adrsConfig";
  static constexpr const char* kSslAds = "ssl_ads";

  // Made once; a new process start loads it again.
  static std::shared_ptr<ZQRConstant> share();

  ZQRConstant();

  void load();
  void clear();
  void reloadTxts();
  void cache();
  static std::optional<std::string> readTxtWithKey(const std::string& key);

  std::string rest_server_URL() const;
  std::string h5_server_URL() const;
  std::string h5_server_base_URL(bool developerToolsBuild = platform::AppSettings::kDeveloperToolsBuild) const;
  bool usingWKWebView() const;

  int config() const override;
  bool bool_auth_ssl_certificate() const;
  bool bool_safe() const;
  bool bool_wkwebview() const;
  bool bool_chat_wkwebview() const;
  // Overrides of environment 0 to 3 (REST, then web) and the "SSL" row.
  std::optional<std::string> ads(int environment) const;
  std::optional<std::string> h5(int environment) const;
  std::optional<std::string> ads_ssl() const;

#ifdef QORFINITY_DEVELOPER_TOOLS
  // Switches that weaken the client: for the running process only, and only
  // in developer builds.
  void setConfig(int config);
  void setBool_auth_ssl_certificate(bool on);
  void setBool_safe(bool on);
  void setBool_wkwebview(bool on);
  void setBool_chat_wkwebview(bool on);
  void setAds(int environment, std::optional<std::string> host);
  void setH5(int environment, std::optional<std::string> host);
  void setAds_ssl(std::optional<std::string> text);
  // Stores `text` as the override of the current environment (or the "SSL"
  // row) and takes it into effect.
  void cacheTxt(const std::string& text, bool ssl, bool h5);
#endif

  // network::ServerConfig
  std::string restServerURL() const override { return rest_server_URL(); }
  std::string h5ServerURL() const override { return h5_server_URL(); }
  bool boolAuthSslCertificate() const override { return bool_auth_ssl_certificate(); }

 private:
  struct Fields {
    int config = 3;
    bool certificate = true;
    bool safe = false;
    bool wkwebview = true;
    bool chatWkwebview = true;
    std::optional<std::string> ads[4];
    std::optional<std::string> h5[4];
    std::optional<std::string> ssl;
  };
  std::string hostOf(bool web) const;
  template <class T>
  T read(T Fields::*field) const {
    std::lock_guard lock(mutex_);
    return f_.*field;
  }
  template <class T>
  void write(T Fields::*field, T value) {
    std::lock_guard lock(mutex_);
    f_.*field = value;
  }

  mutable std::mutex mutex_;
  Fields f_;
};

}  // namespace qf::shell
