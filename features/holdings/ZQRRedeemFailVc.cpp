/*
 * Builds the failed-redemption page in code and holds popToSecondPage, the shared way out of the
 * redemption pages. The page offers one button, and its tap hands the page to popToSecondPage,
 * which picks the target from the navigation stack.
 */
#include "features/holdings/ZQRRedeemFailVc.h"

#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"

namespace qf::holdings {

using uikit::Color;
using uikit::Rect;

// With a stack of root, account, amount, password and result, stack[1] is the account page and the
// three above it go. With the root alone, or when the page is itself stack[1], it pops to the
// root. Without a navigation controller nothing happens.
void popToSecondPage(uikit::ViewController& page) {
  // Popping can drop the stack's reference to the page, so this one keeps it alive until the
  // function returns.
  auto keep = page.sharedController();
  auto nav = page.navigationController();
  if (!nav) return;
  const auto stack = nav->viewControllers();
  // A page that is itself the second would go nowhere: the root then.
  if (stack.size() >= 2 && stack[1].get() != &page) {
    nav->popTo(stack[1], true);
  } else {
    nav->popToRoot(true);
  }
}

void ZQRRedeemFailVc::viewDidLoad() {
  hidLeftBarButtonItem = true;
  ZQRBaseViewController::viewDidLoad();
  hideBackBtn();
  configNavTitle("赎回结果");
  const double width = view()->bounds().width();
  iconView = std::make_shared<uikit::ImageView>(Rect{(width - 120) / 2, 40, 120, 120});
  iconView->setImage(uikit::Image::named("failIcon"));
  titleLab = std::make_shared<uikit::Label>(Rect{16, 176, width - 32, 26});
  titleLab->setText("赎回失败");
  titleLab->font = uikit::Font::system(22);
  titleLab->textColor = Color::rgb(51, 51, 51);
  titleLab->textAlignment = uikit::TextAlignment::Center;
  messageLab = std::make_shared<uikit::Label>(Rect{16, 210, width - 32, 36});
  messageLab->setText("系统正在为您核算收益，请于明天重新赎回");
  messageLab->font = uikit::Font::system(12);
  messageLab->textColor = Color::rgb(254, 78, 78);
  messageLab->textAlignment = uikit::TextAlignment::Center;
  messageLab->numberOfLines = 2;
  sureButton = std::make_shared<uikit::Button>();
  sureButton->setTitle("确定");
  sureButton->setTitleColor(Color::white());
  sureButton->backgroundColor = Color::rgb(33, 143, 255);
  sureButton->layer()->cornerRadius = 12;
  // The page owns the button and the button owns its action; a strong capture would close that
  // ring and the page would never be freed.
  std::weak_ptr<uikit::ViewController> weak = sharedController();
  sureButton->addAction(
      [weak](uikit::Control&) {
        if (auto page = weak.lock()) popToSecondPage(*page);
      },
      uikit::TouchUpInside);
  for (const auto& v : std::initializer_list<std::shared_ptr<uikit::View>>{iconView, titleLab, messageLab, sureButton}) {
    view()->addSubview(v);
  }
  // Near the bottom of whatever height the page gets under its bar.
  using uikit::LayoutAttribute;
  // The button was made without a frame, so the four constraints below alone give its place and
  // size.
  sureButton->translatesAutoresizingMaskIntoConstraints = false;
  sureButton->pin(LayoutAttribute::Left, view(), LayoutAttribute::Left);
  sureButton->pin(LayoutAttribute::Right, view(), LayoutAttribute::Right);
  sureButton->pin(LayoutAttribute::Bottom, view(), LayoutAttribute::Bottom, -40);
  sureButton->setDimension(LayoutAttribute::Height, 44);
}

void ZQRRedeemFailVc::viewDidAppear(bool animated) {
  ZQRBaseViewController::viewDidAppear(animated);
  hideBackBtn();
}

}  // namespace qf::holdings
