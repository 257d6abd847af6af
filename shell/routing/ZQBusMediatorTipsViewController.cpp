/*
 * Builds a plain white page with one centred line of text; the type given when the page is made
 * turns into words once the view has loaded.
 */
#include "shell/routing/ZQBusMediatorTipsViewController.h"

#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"

namespace qf::shell {
namespace {

std::shared_ptr<ZQBusMediatorTipsViewController> tipOfType(long long type) {
  auto page = std::make_shared<ZQBusMediatorTipsViewController>();
  // Set before the page is handed out, because viewDidLoad reads the type once and a later change
  // leaves the label as it was.
  page->tipsType = type;
  return page;
}

}  // namespace

std::shared_ptr<ZQBusMediatorTipsViewController> ZQBusMediatorTipsViewController::notFoundTipController() {
  return tipOfType(0);
}
std::shared_ptr<ZQBusMediatorTipsViewController> ZQBusMediatorTipsViewController::notSupportTipController() {
  return tipOfType(1);
}
std::shared_ptr<ZQBusMediatorTipsViewController> ZQBusMediatorTipsViewController::errorParamsTipController() {
  return tipOfType(2);
}

std::string ZQBusMediatorTipsViewController::tipsText(long long type) {
  switch (type) {
    case 0:
      return "未找到对应的Controller    ";
    case 1:
      return "不支持的URL";
    case 2:
      return "参数不符合要求";
    default:
      return "";
  }
}

void ZQBusMediatorTipsViewController::loadView() {
  auto root = std::make_shared<uikit::View>(uikit::Screen::bounds());
  root->backgroundColor = uikit::Color::white();
  // On a 375 by 800 screen the label is 335 wide and runs from y 380 to 420, centred on 400.
  auto label = std::make_shared<uikit::Label>(
      uikit::Rect{20, uikit::Screen::height() / 2 - 20, uikit::Screen::width() - 40, 40});
  label->textAlignment = uikit::TextAlignment::Center;
  root->addSubview(label);
  // Held weakly, so viewDidLoad has to lock it first.
  tipsLabel = label;
  setView(root);
}

void ZQBusMediatorTipsViewController::viewDidLoad() {
  if (auto label = tipsLabel.lock()) label->setText(tipsText(tipsType));
}

}  // namespace qf::shell
