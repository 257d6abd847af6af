#include "ui/DialogView.h"

#include "platform/runtime/RunLoop.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/Window.h"

namespace qf::ui {

void DialogView::showAlertMessage(const std::shared_ptr<uikit::View>& view, const std::string& message,
                                  std::function<void()> callback) {
  std::weak_ptr<uikit::View> weak = view;
  platform::RunLoop::main().post([weak, message, callback = std::move(callback)] {
    auto over = weak.lock();
    if (!over) {
      if (callback) callback();
      return;
    }
    const auto font = uikit::Font::system(15);
    const double maxWidth = uikit::Screen::width() - 80;
    const auto size = uikit::TextMetrics::measure(message, font, maxWidth - 30);
    const double width = size.width + 30, height = size.height + 20;
    // On the app window the alert sits near the top, elsewhere in the middle.
    const bool onWindow = std::dynamic_pointer_cast<uikit::Window>(over) != nullptr;
    const double y = onWindow ? 80 : (over->bounds().height() - height) / 2;
    auto toast = std::make_shared<uikit::Label>(uikit::Rect{(over->bounds().width() - width) / 2, y, width, height});
    toast->setText(message);
    toast->font = font;
    toast->numberOfLines = 0;
    toast->textAlignment = uikit::TextAlignment::Center;
    toast->textColor = uikit::Color::white();
    toast->backgroundColor = uikit::Color::black(0.8);
    toast->layer()->cornerRadius = 5;
    toast->setClipsToBounds(true);
    toast->userInteractionEnabled = false;
    over->addSubview(toast);
    std::weak_ptr<uikit::View> weakToast = toast;
    platform::RunLoop::main().postAfter(kShowSeconds, [weakToast, callback] {
      if (auto t = weakToast.lock()) t->removeFromSuperview();
      if (callback) callback();
    });
  });
}

}  // namespace qf::ui
