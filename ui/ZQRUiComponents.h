/*
 * Declares the implementation of the component interface through which lower layers obtain views
 * and show messages without depending on the concrete classes.
 */
#pragma once

#include "network/UiComponents.h"

namespace qf::ui {

// The shared components the lower layers reach through UiComponents; the app
// installs one at start-up with network::setUiComponents().
class ZQRUiComponents : public network::UiComponents {
 public:
  std::shared_ptr<uikit::View> makeNetWorkLoadingView() override;
  // Lent as a reference, unlike the results of the make methods, which the caller shares ownership
  // of.
  network::NetWorkLoadingViewing& sharedLoadingView() override;
  std::shared_ptr<network::DefaultViewing> makeDefaultView(uikit::Rect frame) override;
  std::shared_ptr<uikit::View> makeLoadingGif() override;
  void showAlertMessage(const std::shared_ptr<uikit::View>& view, const std::string& message,
                        std::function<void()> callback) override;
  std::shared_ptr<network::TelInfoBoxing> makeTelInfoBox(std::function<void(int index)> action) override;
  // Takes no callback, unlike showAlertMessage, so the caller hears nothing back from the box.
  void showMessage(const std::string& message) override;
  std::shared_ptr<network::MarkLabeling> makeMarkLabel(uikit::Rect frame, uikit::Color color, bool line,
                                                       std::function<void(const std::string& text)> action) override;
};

}  // namespace qf::ui
