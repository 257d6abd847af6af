/*
 * Connects the component interface of the lower layers to the concrete views of this one. The
 * methods pass their arguments on to the view classes and return base or interface types, so
 * callers need none of the headers included here. The class keeps no state of its own between
 * calls.
 */
#include "ui/ZQRUiComponents.h"

#include "ui/DialogView.h"
#include "ui/MarkLabel.h"
#include "ui/TelInfoBox.h"
#include "ui/ZQRDefaultView.h"
#include "ui/ZQRLoadingGif.h"
#include "ui/ZQRMessageShow.h"
#include "ui/ZQRNetWorkLoadingView.h"

namespace qf::ui {

std::shared_ptr<uikit::View> ZQRUiComponents::makeNetWorkLoadingView() { return ZQRNetWorkLoadingView::load(); }

// The caller gets a reference without ownership, so the view behind sharedView() has to outlive
// its use.
network::NetWorkLoadingViewing& ZQRUiComponents::sharedLoadingView() { return *ZQRNetWorkLoadingView::sharedView(); }

std::shared_ptr<network::DefaultViewing> ZQRUiComponents::makeDefaultView(uikit::Rect frame) {
  return std::make_shared<ZQRDefaultView>(frame);
}

std::shared_ptr<uikit::View> ZQRUiComponents::makeLoadingGif() { return ZQRLoadingGif::initWithFrame(); }

void ZQRUiComponents::showAlertMessage(const std::shared_ptr<uikit::View>& view, const std::string& message,
                                       std::function<void()> callback) {
  DialogView::showAlertMessage(view, message, std::move(callback));
}

std::shared_ptr<network::TelInfoBoxing> ZQRUiComponents::makeTelInfoBox(std::function<void(int index)> action) {
  return TelInfoBox::initWithAction(std::move(action));
}

void ZQRUiComponents::showMessage(const std::string& message) {
  // No action is passed, as showMessage has no callback to hand on.
  auto box = ZQRMessageShow::initWithAction(nullptr);
  box->configMessage(message);
  box->show();
}

std::shared_ptr<network::MarkLabeling> ZQRUiComponents::makeMarkLabel(
    uikit::Rect frame, uikit::Color color, bool line, std::function<void(const std::string& text)> action) {
  return MarkLabel::initWithFrame(frame, color, line, std::move(action));
}

}  // namespace qf::ui
