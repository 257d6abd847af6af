/*
 * Builds the tappable link and passes its tap on to `action`. The label takes the view's full
 * width, and the handler is read at tap time, so it may be set after the view is made.
 */
#include "session/BotomView.h"

#include "platform/ui/Label.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace qf::session {

std::shared_ptr<BotomView> BotomView::initWithFrame(uikit::Rect frame) {
  auto view = std::make_shared<BotomView>(frame);
  auto label = std::make_shared<uikit::Label>(uikit::Rect{0, 0, frame.width(), 30});
  label->setText("忘记手势密码，重新登录");
  label->textAlignment = uikit::TextAlignment::Center;
  label->font = uikit::Font::system(16);
  label->textColor = uikit::Color::rgb(83, 83, 83);
  label->tag = kLabelTag;
  label->userInteractionEnabled = true;
  auto tap = std::make_shared<uikit::TapGestureRecognizer>();
  // Held weakly: the view reaches this closure through its own label, so a strong capture would
  // keep the view alive.
  std::weak_ptr<BotomView> weak = view;
  tap->addAction([weak](uikit::GestureRecognizer&) {
    auto self = weak.lock();
    if (!self) return;
    // Run from a copy, so the handler may replace `action` meanwhile.
    if (auto block = self->action) block(1);
  });
  label->addGestureRecognizer(tap);
  view->addSubview(label);
  return view;
}

}  // namespace qf::session
