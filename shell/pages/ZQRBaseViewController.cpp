#include "shell/pages/ZQRBaseViewController.h"

namespace qf::shell {

void ZQRBaseViewController::viewDidLoad() {
  ViewController::viewDidLoad();
  privateMark_ = true;
}

void ZQRBaseViewController::hideNavBar() {
  navHiden_ = true;
  statusLight_ = true;
}

}  // namespace qf::shell
