/*
 * Gives the page a clear view the size of the screen, so what lies behind shows through.
 */
#include "ui/MCAlertContainerViewController.h"

#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

namespace qf::ui {

void MCAlertContainerViewController::loadView() {
  auto v = std::make_shared<uikit::View>(uikit::Screen::bounds());
  v->backgroundColor = uikit::Color::clear();
  setView(v);
}

}  // namespace qf::ui
