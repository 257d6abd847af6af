#include "ui/ZQRMessageShow.h"

#include "network/Functions.h"
#include "platform/runtime/RunLoop.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/Utf16.h"
#include "platform/ui/Window.h"

namespace qf::ui {

double ZQRMessageShow::showSeconds(const std::string& message) {
  return uikit::utf16::length(message) <= 10 ? 1.5 : 3;
}

void ZQRMessageShow::show() {
  auto window = network::Functions::appWindow();
  if (!window) return;
  const auto font = uikit::Font::system(16);
  const auto size = uikit::TextMetrics::measure(message_, font, uikit::Screen::width() - 100, 3);
  const double width = size.width + 30, height = size.height + 20;
  auto box = std::make_shared<uikit::Label>(
      uikit::Rect{(uikit::Screen::width() - width) / 2, (uikit::Screen::height() - height) / 2, width, height});
  box->setText(message_);
  box->font = font;
  box->numberOfLines = 3;
  box->textAlignment = uikit::TextAlignment::Center;
  box->textColor = uikit::Color::white();
  box->backgroundColor = uikit::Color::black(0.8);
  box->layer()->cornerRadius = 5;
  box->userInteractionEnabled = false;
  window->addSubview(box);
  std::weak_ptr<uikit::View> weak = box;
  platform::RunLoop::main().postAfter(showSeconds(message_), [weak] {
    if (auto b = weak.lock()) b->removeFromSuperview();
  });
}

}  // namespace qf::ui
