/*
 * Builds the view for an empty transfer list, with a title, a text label that can act as a link,
 * and a button. Loading wires the button to popTo; config is a separate step that gives the label
 * its tap and its link styling. Both taps end in callbacks that the owner puts on the view. They
 * are looked up at the moment of the tap, so they may be set after loading, and an unset one makes
 * the tap do nothing.
 */
#include "features/holdings/ZQRTransferListNoDataView.h"

#include "features/holdings/TransferText.h"

#include "platform/ui/LayoutResources.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace qf::holdings {
namespace {

using uikit::Color;
using uikit::Rect;

constexpr double kNoDataSmallScreenHeight = 568;

uikit::LayoutLoad buildView(const std::shared_ptr<uikit::Responder>&) {
  const double w = uikit::Screen::width();
  auto view = std::make_shared<ZQRTransferListNoDataView>(Rect{0, 0, w, 400});
  view->backgroundColor = Color::rgb(245, 245, 245);
  auto title = std::make_shared<uikit::Label>(Rect{0, 120, w, 20});
  title->font = uikit::Font::system(15);
  title->textColor = Color::rgb(102, 102, 102);
  title->textAlignment = uikit::TextAlignment::Center;
  title->setText("暂无转让项目");
  view->addSubview(title);
  view->financialLabel = std::make_shared<uikit::Label>(Rect{0, 150, w, 18});
  view->financialLabel->font = uikit::Font::system(13);
  view->financialLabel->textColor = Color::rgb(153, 153, 153);
  view->financialLabel->textAlignment = uikit::TextAlignment::Center;
  view->financialLabel->setText("去看看其他理财产品");
  view->addSubview(view->financialLabel);
  view->popBtn = std::make_shared<uikit::Button>(Rect{(w - 200) / 2, 300, 200, 44});
  view->popBtn->setTitle("返回首页");
  view->addSubview(view->popBtn);
  // Ties the button to the bottom edge, so it follows when the owner gives the view another height
  // than the 400 it is built with. In a view 504 high its bottom edge lies at 424 and its top at
  // 380.
  view->popBtnBottonCons = uikit::LayoutConstraint::make(view->popBtn, uikit::LayoutAttribute::Bottom,
                                                         uikit::LayoutRelation::Equal, view,
                                                         uikit::LayoutAttribute::Bottom, 1, -80);
  // The view holds the button and the button holds this action, so a strong pointer here would
  // keep the view alive in a cycle.
  std::weak_ptr<ZQRTransferListNoDataView> weak = view;
  view->popBtn->addAction(
      [weak](uikit::Control&) {
        if (auto alive = weak.lock()) alive->popTo();
      },
      uikit::TouchUpInside);
  // What loading the view does on the phone.
  view->popBtn->layer()->cornerRadius = 6;
  if (uikit::Screen::height() <= kNoDataSmallScreenHeight) view->popBtnBottonCons->setConstant(-50);
  view->popBtnBottonCons->activate();
  // The bottom constraint settles the vertical place alone; centre, width and height have to be
  // given too, and they repeat what the frame above says.
  view->popBtn->pin(uikit::LayoutAttribute::CenterX, view, uikit::LayoutAttribute::CenterX);
  view->popBtn->setDimension(uikit::LayoutAttribute::Width, 200);
  view->popBtn->setDimension(uikit::LayoutAttribute::Height, 44);
  uikit::LayoutLoad load;
  load.topLevelObjects.push_back(view);
  return load;
}

}  // namespace

// Gives null if the layout's first object is not this view type, so callers should check the
// result.
std::shared_ptr<ZQRTransferListNoDataView> ZQRTransferListNoDataView::loadFromLayout() {
  if (!uikit::LayoutResources::hasLayout(kLayoutName)) uikit::LayoutResources::registerLayout(kLayoutName, buildView);
  return std::dynamic_pointer_cast<ZQRTransferListNoDataView>(uikit::LayoutResources::load(kLayoutName).first());
}

// Run it once on a loaded view: each call adds another tap recogniser to the label. Without a
// label it does nothing.
void ZQRTransferListNoDataView::config() {
  if (!financialLabel) return;
  financialLabel->userInteractionEnabled = true;
  // Weak for the same reason as the button's action: view, label, recogniser and closure would
  // otherwise hold each other in a ring.
  std::weak_ptr<ZQRTransferListNoDataView> weak =
      std::static_pointer_cast<ZQRTransferListNoDataView>(sharedView());
  auto tap = std::make_shared<uikit::TapGestureRecognizer>();
  tap->addAction([weak](uikit::GestureRecognizer&) {
    if (auto alive = weak.lock(); alive && alive->showFinancialVC) alive->showFinancialVC();
  });
  financialLabel->addGestureRecognizer(tap);
  // Starts from the label's current text, colour and font, so the ranges below change just what
  // they name. A text set after this call would need the styling again.
  uikit::AttributedString text(financialLabel->text(), textAttributes(financialLabel->textColor, financialLabel->font));
  if (text.length() > 0) text.addAttributes({0, 1}, textAttributes(Color::black()));
  // The guard keeps the range length above zero. The nine characters set by the layout give {2,
  // 7}, which underlines from the third character to the end.
  if (text.length() > 2) {
    uikit::TextAttributes underline;
    underline.underline = true;
    text.addAttributes({2, text.length() - 2}, underline);
  }
  financialLabel->setAttributedText(text);
}

void ZQRTransferListNoDataView::popTo() {
  if (showHomePage) showHomePage();
}

}  // namespace qf::holdings
