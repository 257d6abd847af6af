/*
 * Stacks a background, a logo and a ring in one clear container pinned to the view's edges, and
 * spins the ring with an endless layer animation. The pictures are centred by constraints, so they
 * follow the container when the stored top constraint is changed.
 */
#include "ui/ZQRLoadingGif.h"

#include <cfloat>
#include <numbers>

#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"

namespace qf::ui {
namespace {

using uikit::LayoutAttribute;

// The view is added before it is pinned, because a constraint between two views needs a common
// ancestor. A picture that is not found leaves a view of size zero.
std::shared_ptr<uikit::ImageView> centredImage(const std::string& name, const std::shared_ptr<uikit::View>& on,
                                               const std::shared_ptr<uikit::View>& into) {
  auto image = uikit::Image::named(name);
  auto view = std::make_shared<uikit::ImageView>(uikit::Rect{}, image);
  view->translatesAutoresizingMaskIntoConstraints = false;
  into->addSubview(view);
  const auto size = image ? image->size() : uikit::Size{};
  view->setDimension(LayoutAttribute::Width, size.width);
  view->setDimension(LayoutAttribute::Height, size.height);
  view->pin(LayoutAttribute::CenterX, on, LayoutAttribute::CenterX);
  view->pin(LayoutAttribute::CenterY, on, LayoutAttribute::CenterY);
  return view;
}

}  // namespace

std::shared_ptr<ZQRLoadingGif> ZQRLoadingGif::initWithFrame(uikit::Rect frame) {
  auto gif = std::make_shared<ZQRLoadingGif>(frame);
  gif->awakeFromNib();
  return gif;
}

void ZQRLoadingGif::awakeFromNib() {
  // The stored constraint doubles as the mark that the content exists, so a second call adds
  // nothing.
  if (topconstraint) return;
  backgroundColor = uikit::Color::clear();
  auto self = sharedView();
  auto container = std::make_shared<uikit::View>();
  container->backgroundColor = uikit::Color::clear();
  container->translatesAutoresizingMaskIntoConstraints = false;
  addSubview(container);
  topconstraint = container->pinEdges(self).front();
  auto background = centredImage("page_loadin_bg", container, container);
  centredImage("page_loadin_logo", background, container);
  ring = centredImage("circleLoading02", background, container);

  uikit::LayerAnimation turn;
  turn.keyPath = "transform.rotation";
  // One full turn a second, repeated practically without end.
  turn.to = 2 * std::numbers::pi;
  turn.duration = 1.0;
  turn.cumulative = true;
  turn.repeatCount = FLT_MAX;
  ring->layer()->addAnimation(turn, kRotationKey);
}

void ZQRLoadingGif::setTopLayoutConstraint(double offset) {
  // Before awakeFromNib has run there is no constraint to move.
  if (!topconstraint) return;
  topconstraint->setConstant(offset);
  setNeedsLayout();
  layoutIfNeeded();
}

}  // namespace qf::ui
