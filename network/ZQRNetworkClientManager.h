#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "network/ZQRNetworkManager.h"
#include "network/ZQRNetworkShowStateDelegate.h"

namespace qf::uikit {
class View;
class Window;
}  // namespace qf::uikit
namespace qf::network {

class DefaultViewing;

// The facade pages send through: it tells the page's presenter before the
// request and after it, ahead of the caller's completion, with the same two
// values. The presenter is held until the request ends.
class ZQRNetworkClientManager {
 public:
  ZQRNetworkClientManager() = delete;

  // Option bits of the older form.
  static constexpr uint64_t kShowLoading = 1;
  static constexpr uint64_t kShowErrorView = 2;
  static constexpr uint64_t kSilent = 4;
  static constexpr uint64_t kLoadingOverWindow = 8;
  // Tag of the facade's no-network view.
  static constexpr int64_t kErrorViewTag = 10001;

  using Presenter = std::shared_ptr<ZQRNetworkShowStateDelegate>;

  // `secretElements`: path elements that logs and statistics hide like the token.
  static std::shared_ptr<ZQRNetworkTask> restGetRequestWithUrl(const std::string& url, const nlohmann::json& parameters,
                                                               const model::ZQRModelClass& modelClass,
                                                               const Presenter& statePresenter,
                                                               ZQRCompletion complete,
                                                               const std::vector<std::string>& secretElements = {});
  static std::shared_ptr<ZQRNetworkTask> postRequestWithUrl(const std::string& url, const nlohmann::json& parameters,
                                                            bool sign, const model::ZQRModelClass& modelClass,
                                                            const Presenter& statePresenter, ZQRCompletion complete);
  // Always signed, whatever `sign` says.
  static std::shared_ptr<ZQRNetworkTask> getRequestWithUrl(const std::string& url, const nlohmann::json& parameters,
                                                           bool sign, const model::ZQRModelClass& modelClass,
                                                           const Presenter& statePresenter, ZQRCompletion complete);

  // The older form with option bits: 1 a delayed loading view (over the
  // window with 8), 2 the no-network view, 4 silent, none an alert on
  // failure. Without a network it fails at once, with no task.
  static std::shared_ptr<ZQRNetworkTask> restGetRequestWithUrl(const std::string& url, const nlohmann::json& parameters,
                                                               const model::ZQRModelClass& modelClass, uint64_t showNetwork,
                                                               const std::shared_ptr<uikit::View>& cureeView,
                                                               ZQRCompletion complete);

  // Lays the no-network view (tag 10001) over the view; a tap runs the
  // view's page's retry hook with the view.
  static std::shared_ptr<DefaultViewing> networkErrorViewSuperView(const std::shared_ptr<uikit::View>& view,
                                                                       bool noNetwork);
  static void deleNetworkErrorViewFormSupView(const std::shared_ptr<uikit::View>& view);
  static std::shared_ptr<uikit::Window> getWindow();
};

}  // namespace qf::network
