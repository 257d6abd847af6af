#pragma once

#include "accountkit/ui/web/RQASWebViewController.h"

namespace qf::accountkit::ui {

// The user agreement, at the address the account service supplies (fetched
// once per run).
class RQASUserProtocolViewController : public RQASWebViewController {
 public:
  static std::shared_ptr<RQASUserProtocolViewController> make() { return makeScreen<RQASUserProtocolViewController>(); }
  std::string className() const override { return "RQASUserProtocolViewController"; }

  void viewDidLoad() override;
  void requestProtocolURL();
  void loadProtocolURL();
};

}  // namespace qf::accountkit::ui
