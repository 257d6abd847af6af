/*
 * Slides a three-row sheet up over a dim view, shakes it briefly and closes it after an answer.
 * build makes the dim view the sheet's superview, so show, which must come after it, only puts the
 * dim view in the window. Rows, the dim, the messageShow timer and a logout all end in hiden,
 * where hiding_ lets only the first call through; it is not reset, so a sheet serves one showing.
 * Ownership runs from window to dim view to sheet, and the callbacks hold the sheet weakly.
 */
#include "features/cards/PhotoActionSheet.h"

#include "network/Functions.h"
#include "platform/runtime/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/ViewAnimation.h"
#include "platform/ui/Window.h"
#include "session/SafeHandle.h"

namespace qf::cards {

using uikit::Color;
using uikit::Rect;

void PhotoActionSheet::build(const std::array<std::string, 3>& titles, bool alarm) {
  const double w = uikit::Screen::width();
  const double h = uikit::Screen::height();
  setFrame({0, h, w, kHeight});
  backgroundColor = Color::white();
  // Row 0 ends at 50, where the half-point line lies; row 1 runs from 50.5 to 100.5, the band
  // fills up to 105.5, and row 2 starts there.
  const double tops[3] = {0, 50.5, 105.5};
  std::weak_ptr<PhotoActionSheet> weak = std::static_pointer_cast<PhotoActionSheet>(sharedView());
  for (int i = 0; i < 3; ++i) {
    auto row = std::make_shared<uikit::Button>(Rect{0, tops[i], w, 50});
    row->tag = i;
    row->setTitle(titles[static_cast<size_t>(i)]);
    row->titleLabel()->font = uikit::Font::system(16);
    row->setTitleColor(alarm && i == 1 ? Color::rgb(255, 59, 48) : Color::rgb(83, 83, 83));
    row->addAction(
        [weak](uikit::Control& control) {
          if (auto sheet = weak.lock()) sheet->btnClickName(static_cast<uikit::Button&>(control));
        },
        uikit::TouchUpInside);
    addSubview(row);
    rows[static_cast<size_t>(i)] = row;
  }
  auto line = std::make_shared<uikit::View>(Rect{0, 50, w, 0.5});
  line->backgroundColor = Color::rgb(219, 219, 219);
  addSubview(line);
  auto band = std::make_shared<uikit::View>(Rect{0, 100.5, w, 5});
  band->backgroundColor = Color::black(0.5);
  addSubview(band);

  auto vision = std::make_shared<uikit::View>(Rect{0, 0, w, h});
  // Nothing else owns the dim view before show, so the sheet holds it strongly until the window
  // takes over; after that the weak vision_ is enough.
  pendingVision_ = vision;
  vision_ = vision;
  vision->backgroundColor = Color::black(0.5);
  vision->alpha = 0;
  vision->tag = kVisionTag;
  vision->addSubview(sharedView());
  auto dimTap = std::make_shared<uikit::TapGestureRecognizer>();
  dimTap->addAction([weak](uikit::GestureRecognizer& recognizer) {
    auto sheet = weak.lock();
    if (!sheet) return;
    // Only the dim around the sheet answers; the sheet's own rows are buttons.
    auto at = recognizer.locationIn(sheet.get());
    if (sheet->bounds().contains(at)) return;
    sheet->tap();
  });
  vision->addGestureRecognizer(dimTap);
  session::SafeHandle::share()->addHashVc(sharedView());
}

void PhotoActionSheet::show() {
  auto window = network::Functions::appWindow();
  if (!window) return;
  while (auto old = window->viewWithTag(kVisionTag)) {
    if (old == window) break;
    old->removeFromSuperview();
  }
  auto vision = this->vision();
  if (!vision) return;
  window->addSubview(vision);
  pendingVision_.reset();
  std::weak_ptr<PhotoActionSheet> weak = std::static_pointer_cast<PhotoActionSheet>(sharedView());
  uikit::ViewAnimation::animate(
      kSlideSeconds,
      [weak] {
        if (auto sheet = weak.lock()) sheet->handleFrame(true);
      },
      [weak](bool) {
        auto sheet = weak.lock();
        if (!sheet || sheet->hiding_) return;
        uikit::ViewAnimation::animate(
            kShakeSeconds,
            [weak] {
              if (auto s = weak.lock()) s->shake(true);
            },
            [weak](bool) {
              auto s = weak.lock();
              if (!s || s->hiding_) return;
              uikit::ViewAnimation::animate(kShakeSeconds, [weak] {
                if (auto again = weak.lock()) again->shake(false);
              });
            });
        if (sheet->messageShow) {
          platform::RunLoop::main().postAfter(1.0, [weak] {
            if (auto s = weak.lock()) s->hiden();
          });
        }
      });
}

void PhotoActionSheet::hiden() {
  if (hiding_) return;
  hiding_ = true;
  std::weak_ptr<PhotoActionSheet> weak = std::static_pointer_cast<PhotoActionSheet>(sharedView());
  uikit::ViewAnimation::animate(
      kSlideSeconds,
      [weak] {
        if (auto sheet = weak.lock()) sheet->handleFrame(false);
      },
      [weak](bool) {
        // Removing the dim view can release the last other owner of the sheet, so this locked
        // pointer keeps it alive until hidenBlock has run.
        auto sheet = weak.lock();
        if (!sheet) return;
        auto keep = sheet;
        if (auto vision = sheet->vision()) vision->removeFromSuperview();
        sheet->removeFromSuperview();
        if (sheet->hidenBlock) sheet->hidenBlock();
      });
}

void PhotoActionSheet::btnClickName(uikit::Button& button) {
  if (hiding_) return;
  // Tags 0 to 2 become answers 1 to 3. The action runs before hiding_ is set, so it may call hiden
  // itself, and the call below then returns at once.
  if (action) action(static_cast<int>(button.tag) + 1);
  hiden();
}

void PhotoActionSheet::tap() {
  if (tapDisable || hiding_) return;
  hiden();
  if (action) action(3);
}

void PhotoActionSheet::handleFrame(bool shown) {
  if (auto vision = this->vision()) vision->alpha = shown ? 1 : 0;
  // With messageShow the dim still fades in, but the sheet stays below the screen.
  if (shown && messageShow) return;
  auto f = frame();
  f.origin.y = shown ? uikit::Screen::height() - kHeight : uikit::Screen::height();
  setFrame(f);
}

// On a screen 800 high the sheet rests at 645; shake(true) takes it to 665 and shake(false) back,
// so the calls must come in pairs.
void PhotoActionSheet::shake(bool down) {
  auto f = frame();
  f.origin.y += down ? kShake : -kShake;
  setFrame(f);
}

}  // namespace qf::cards
