#pragma once

#include "accountkit/service/RQASWebScreen.h"

namespace qf::accountkit::ui {

// Opens the service's partner web logins in the kit web screen: pushed onto
// the page's navigation when it has one, else presented in a new plain
// navigation.
class RQASKitWebScreenPresenter : public RQASWebScreenPresenter {
 public:
  void openWebScreen(const platform::HttpRequest& request, std::shared_ptr<RQASWebViewDelegate> delegate,
                     void* viewController) override;

  // Installs this presenter and the kit toast view into the service.
  static void installServicePresenters();
};

}  // namespace qf::accountkit::ui
