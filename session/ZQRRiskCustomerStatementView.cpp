/*
 * Builds the risk declaration in code, registers that builder as a named layout and shows the view
 * over the key window. showUp stores the caller's action and only confirmButtonClick runs it; a
 * tap elsewhere reaches close through the tap recognizer and leaves the action unrun.
 * registerLayout must run before loadFromLayout can find the builder.
 */
#include "session/ZQRRiskCustomerStatementView.h"

#include "platform/runtime/ClassRegistry.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/LayoutResources.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Touch.h"
#include "platform/ui/Window.h"
#include "shell/services/ZQRStatistic.h"

namespace qf::session {
namespace {

using uikit::Color;
using uikit::Font;
using uikit::Rect;

uikit::LayoutLoad buildStatementView(const std::shared_ptr<uikit::Responder>&) {
  const double w = uikit::Screen::width();
  const double h = uikit::Screen::height();
  auto view = std::make_shared<ZQRRiskCustomerStatementView>(Rect{0, 0, w, h});
  view->backgroundColor = Color::black(0.5);
  // The card is 300 high and centred: on a screen 800 high it starts at 250. Inside it the title
  // takes 0 to 50, the text 50 to 240 and the button 250 to 300, so a taller text means moving the
  // rest.
  auto white = std::make_shared<uikit::View>(Rect{30, (h - 300) / 2, w - 60, 300});
  white->backgroundColor = Color::white();
  auto title = std::make_shared<uikit::Label>(Rect{0, 0, w - 60, 50});
  title->setText("风险声明");
  title->font = Font::system(18);
  title->textColor = Color::rgb(83, 83, 83);
  title->textAlignment = uikit::TextAlignment::Center;
  auto text = std::make_shared<uikit::Label>(Rect{16, 50, w - 92, 190});
  text->numberOfLines = 0;
  text->font = Font::system(14);
  text->textColor = Color::rgb(102, 102, 102);
  text->setText(
      "本人已知晓所购产品的风险等级高于本人的风险承受能力，本人已充分了解并愿意承担该产品的投资风险，"
      "自愿购买该产品。");
  auto confirm = std::make_shared<uikit::Button>(Rect{0, 250, w - 60, 50});
  confirm->setTitle("确认");
  confirm->setTitleColor(Color::rgb(37, 145, 255));
  white->addSubview(title);
  white->addSubview(text);
  white->addSubview(confirm);
  view->addSubview(white);
  view->whiteView = white;
  view->confirmButton = confirm;
  // The button lives inside the view, so a strong capture would form a cycle that keeps the view
  // alive for good.
  std::weak_ptr<ZQRRiskCustomerStatementView> weak = view;
  confirm->addAction(
      [weak](uikit::Control&) {
        if (auto self = weak.lock()) self->confirmButtonClick();
      },
      uikit::TouchUpInside);
  uikit::LayoutLoad load;
  load.topLevelObjects.push_back(view);
  return load;
}


}  // namespace

void ZQRRiskCustomerStatementView::registerLayout() {
  uikit::LayoutResources::registerLayout(kLayoutName, buildStatementView);
}

std::shared_ptr<ZQRRiskCustomerStatementView> ZQRRiskCustomerStatementView::loadFromLayout() {
  // The cast gives null if the layout's first object has another type.
  return std::dynamic_pointer_cast<ZQRRiskCustomerStatementView>(uikit::LayoutResources::load(kLayoutName).first());
}

void ZQRRiskCustomerStatementView::showUp(std::function<void()> action) {
  confirmAction = std::move(action);
  shell::ZQRStatistic::zqr_exposeName("IdRiskDeclareShow");
  auto window = uikit::Application::shared().keyWindow();
  // Without a key window nothing is shown, and the action stored above stays unrun.
  if (!window) return;
  setFrame(uikit::Screen::bounds());
  window->addSubview(sharedView());
  window->bringSubviewToFront(sharedView());
  auto tap = std::make_shared<uikit::TapGestureRecognizer>();
  std::weak_ptr<ZQRRiskCustomerStatementView> weak =
      std::static_pointer_cast<ZQRRiskCustomerStatementView>(sharedView());
  tap->addAction([weak](uikit::GestureRecognizer& g) {
    auto self = weak.lock();
    if (self && g.state() == uikit::GestureRecognizer::State::Ended) self->close();
  });
  tap->setDelegate(weak);
  addGestureRecognizer(tap);
}

// Refuses touches on the confirm button or inside it, so that the closing tap cannot compete with
// the button's click. If either weak pointer is empty, the touch is accepted.
bool ZQRRiskCustomerStatementView::gestureRecognizerShouldReceiveTouch(uikit::GestureRecognizer&,
                                                                       const uikit::Touch& touch) {
  auto button = confirmButton.lock();
  auto touched = touch.view.lock();
  return !(button && touched && (touched == button || touched->isDescendantOf(button.get())));
}

void ZQRRiskCustomerStatementView::confirmButtonClick() {
  close();
  shell::ZQRStatistic::zqr_clickName("IdRiskDeclareClick", std::nullopt);
  // Runs a copy, so the callable stays valid even if the action calls showUp again and replaces
  // confirmAction.
  if (auto action = confirmAction) action();
}

void ZQRRiskCustomerStatementView::close() { removeFromSuperview(); }

}  // namespace qf::session
