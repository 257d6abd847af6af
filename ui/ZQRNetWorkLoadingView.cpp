/*
 * Provides one shared white loading page that can be laid over any view and faded away later. The
 * page comes from a layout registered under a name, whose builder is in this code, and the shared
 * instance is loaded on first use. Showing it moves it to the given view and replaces its edge
 * constraints; dismissal is scheduled on the main run loop.
 */
#include "ui/ZQRNetWorkLoadingView.h"

#include <mutex>

#include "platform/runtime/RunLoop.h"
#include "platform/ui/LayoutResources.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewAnimation.h"
#include "ui/ZQRLoadingGif.h"

namespace qf::ui {
namespace {

constexpr double kSpinnerSize = 100;

// Stands in for a layout resource: it returns the page as the top-level object, which load() picks
// up with first().
uikit::LayoutLoad buildLoadingLayout(const std::shared_ptr<uikit::Responder>&) {
  auto view = std::make_shared<ZQRNetWorkLoadingView>();
  view->setFrame(uikit::Screen::bounds());
  view->backgroundColor = uikit::Color::white();
  auto gif = std::make_shared<ZQRLoadingGif>();
  gif->translatesAutoresizingMaskIntoConstraints = false;
  view->addSubview(gif);
  // Called by hand because the spinner is made directly here and would otherwise have no content.
  gif->awakeFromNib();
  gif->setDimension(uikit::LayoutAttribute::Width, kSpinnerSize);
  gif->setDimension(uikit::LayoutAttribute::Height, kSpinnerSize);
  gif->pin(uikit::LayoutAttribute::CenterX, view, uikit::LayoutAttribute::CenterX);
  gif->pin(uikit::LayoutAttribute::CenterY, view, uikit::LayoutAttribute::CenterY);
  view->LoadingGif = gif;
  uikit::LayoutLoad load;
  load.topLevelObjects = {view};
  load.connect("LoadingGif", gif);
  return load;
}

}  // namespace

void ZQRNetWorkLoadingView::registerLayout() {
  // Registration happens once, however often and from whichever thread load() is called.
  static std::once_flag once;
  std::call_once(once, [] { uikit::LayoutResources::registerLayout(kLayoutName, buildLoadingLayout); });
}

std::shared_ptr<ZQRNetWorkLoadingView> ZQRNetWorkLoadingView::load() {
  registerLayout();
  auto view = std::dynamic_pointer_cast<ZQRNetWorkLoadingView>(uikit::LayoutResources::load(kLayoutName).first());
  // A layout replaced by one that yields something else still gives a view.
  return view ? view : std::make_shared<ZQRNetWorkLoadingView>();
}

// Hides the base class's sharedView(), which gives a view its own pointer. Methods here that need
// that pointer must therefore write uikit::View::sharedView().
std::shared_ptr<ZQRNetWorkLoadingView> ZQRNetWorkLoadingView::sharedView() {
  static std::shared_ptr<ZQRNetWorkLoadingView> shared = load();
  return shared;
}

void ZQRNetWorkLoadingView::showLoadingViewForSuperView(const std::shared_ptr<uikit::View>& superview,
                                                        uikit::EdgeInsets inset) {
  if (!superview) return;
  auto self = uikit::View::sharedView();
  // The old constraints tie the page to its former place and would compete with the new ones, so
  // they go first.
  for (const auto& c : pins_) c->deactivate();
  pins_.clear();
  if (this->superview() != superview) superview->addSubview(self);
  superview->bringSubviewToFront(self);
  translatesAutoresizingMaskIntoConstraints = false;
  // Needs the page to be inside the superview already; the result is kept for the next call to
  // deactivate.
  pins_ = pinEdges(superview, inset);
  alpha = 0;
  uikit::ViewAnimation::animate(kFadeSeconds, [self] { self->alpha = 1; });
}

void ZQRNetWorkLoadingView::dissSharViewDelay(double seconds) {
  // Weak, so a waiting dismissal does not keep the page alive; if it is gone or off screen by
  // then, nothing happens.
  std::weak_ptr<uikit::View> weak = uikit::View::sharedView();
  platform::RunLoop::main().postAfter(seconds, [weak] {
    auto self = weak.lock();
    if (!self || !self->superview()) return;
    uikit::ViewAnimation::animate(
        kFadeSeconds, [self] { self->alpha = 0; },
        [weak](bool) {
          if (auto view = weak.lock()) view->removeFromSuperview();
        });
  });
}

}  // namespace qf::ui
