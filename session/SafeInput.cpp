/*
 * Tracks a masked entry as a row of boxes, one dot per box, and an index of how many dots show.
 * The secure field reports its length and the app's keyboard calls blocks, but both paths end in
 * inPutIndex and clearIndex, which move the index by one. The text stays with the input source
 * until outString or compareString asks for it. For the page to move with the keyboard,
 * configBgScroll has to set the scroll view and lift before showKeyBoard.
 */
#include "session/SafeInput.h"

#include "network/Functions.h"
#include "network/ZQRNetworkErrorModel.h"
#include "platform/settings/AppSettings.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/ViewAnimation.h"
#include "session/SafeKeyBoard.h"
#include "session/ZQRPassWordFactor.h"
#include "session/ZQRUserSafeNet.h"
#include "session/blackPoint_s.h"
#include "ui/ZQRLoadingView.h"

namespace qf::session {

using platform::partners::SecurePasswordField;
using uikit::Color;
using uikit::Rect;

std::shared_ptr<SafeInput> SafeInput::initWithCount(size_t count, double y, bool loadFactor) {
  auto input = std::make_shared<SafeInput>();
  // Needs the shared pointer made above, because build takes a weak reference to the view through
  // sharedView().
  input->build(count, y);
  std::weak_ptr<SafeInput> weak = input;
  if (ZQRUserSafeNet::secureMode()) {
    if (auto maker = SecurePasswordField::installed()) input->mfield_ = maker(Rect{});
  }
  // Outside secure mode, or when no component yields a field, the app's keyboard takes over and
  // loadFactor has no effect.
  if (input->mfield_) {
    input->mfield_->setChangeDelegate(std::weak_ptr<platform::partners::SecurePasswordFieldDelegate>(input));
    configSafeFiled(input->mfield_, loadFactor);
    input->addSubview(input->mfield_);
    input->mfield_->setFactorObserver([weak] {
      if (auto self = weak.lock()) self->factorChanged();
    });
  } else {
    // The keyboard runs this block before insertBlock or clearBlock, so insertChangeBlock sees the
    // new max while the dots still show the previous state.
    input->keyBoard_ = SafeKeyBoard::initWithInfoBack([weak](SafeKeyBoard& keyboard) {
      auto self = weak.lock();
      if (!self) return;
      self->max_ = keyboard.txtOk();
      self->runInsertChange();
    });
    // Both input sources stop at kKeyboardLength rather than at count, so entry and dots fill
    // together when count is 6.
    input->keyBoard_->configLength(kKeyboardLength);
    input->keyBoard_->insertBlock = [weak](SafeKeyBoard&) {
      if (auto self = weak.lock()) self->inPutIndex();
    };
    input->keyBoard_->clearBlock = [weak](SafeKeyBoard&) {
      if (auto self = weak.lock()) self->clearIndex();
    };
  }
  return input;
}

void SafeInput::build(size_t count, double y) {
  count_ = count;
  const double width = uikit::Screen::width() - 32;
  setFrame({16, y, width, kHeight});
  backgroundColor = Color::rgb(37, 145, 255);
  // The boxes share what is left after count + 1 half-point gaps, through which the blue
  // background shows as grid lines. On a 375-point screen the row is 343 wide, so six boxes get
  // (343 - 3.5) / 6, about 56.58 each, and the last ends at 342.5. A zero count skips the
  // division.
  const double c = count ? (width - static_cast<double>(count + 1) * 0.5) / static_cast<double>(count) : 0;
  for (size_t i = 0; i < count; ++i) {
    auto box = std::make_shared<uikit::Label>(Rect{0.5 + static_cast<double>(i) * (c + 0.5), 0.5, c, 44});
    box->backgroundColor = Color::white();
    box->textAlignment = uikit::TextAlignment::Center;
    box->tag = static_cast<int64_t>(i) + 1;
    addSubview(box);
    auto point = std::make_shared<blackPoint_s>(Rect{0, 0, 10, 10});
    point->setCenter(box->center());
    point->hidden = true;
    point->backgroundColor = Color::clear();
    point->opaque = false;
    // Boxes use tags from 1 and dots from 100, so dot() finds a dot by tag without meeting a box
    // while count stays below 100.
    point->tag = kDotTagBase + static_cast<int64_t>(i);
    addSubview(point);
  }
  auto tap = std::make_shared<uikit::TapGestureRecognizer>();
  std::weak_ptr<SafeInput> weak = std::static_pointer_cast<SafeInput>(sharedView());
  tap->addAction([weak](uikit::GestureRecognizer&) {
    if (auto self = weak.lock()) self->tapAction();
  });
  addGestureRecognizer(tap);
}

void SafeInput::configSafeFiled(const std::shared_ptr<SecurePasswordField>& field, bool loadFactor) {
  if (!field || !ZQRUserSafeNet::secureMode()) return;
  field->setCertificate(platform::AppSettings::shared().secureKeyboardCertificate);
  field->setUsesOwnKeyboard(true);
  field->setMaxLength(static_cast<int>(kKeyboardLength));
  field->setShowsStatus(false);
  field->setKeyOrderType(1);
  if (loadFactor) fetchFactorWithObjcs({field});
}

void SafeInput::fetchFactorWithObjcs(const std::vector<std::shared_ptr<SecurePasswordField>>& fields) {
  if (!ZQRUserSafeNet::secureMode()) return;
  auto loading = ui::ZQRLoadingView::init();
  loading->startLoading();
  // Weak references let a field go away during the fetch; it is then skipped when the factor
  // arrives.
  std::vector<std::weak_ptr<SecurePasswordField>> targets(fields.begin(), fields.end());
  ZQRUserSafeNet::fetchPassWordFactorWithComplete(
      [loading, targets](bool success, std::shared_ptr<model::ZQRNetworkModel> object) {
        loading->endLoading();
        auto factor = std::dynamic_pointer_cast<ZQRPassWordFactor>(object);
        if (success && factor && factor->result) {
          for (const auto& weak : targets) {
            if (auto field = weak.lock()) field->setFactor(*factor->result);
          }
          return;
        }
        auto error = std::dynamic_pointer_cast<network::ZQRNetworkErrorModel>(object);
        // A reply without a text factor is a reply the client cannot use.
        if (success || !error) error = network::ZQRNetworkErrorModel::modelResponseFormatError(std::nullopt);
        network::Functions::errorHandle(error);
      });
}

std::shared_ptr<uikit::View> SafeInput::dot(size_t i) {
  for (const auto& view : subviews()) {
    if (view->tag == kDotTagBase + static_cast<int64_t>(i)) return view;
  }
  return nullptr;
}

void SafeInput::runInsertChange() {
  // The strong reference and the copied block keep both alive if the callback releases this view
  // or replaces insertChangeBlock.
  auto keep = sharedView();
  if (auto block = insertChangeBlock) block(*this);
}

void SafeInput::inPutIndex() {
  if (index_ >= count_) return;
  auto point = dot(index_);
  if (!point || !point->hidden) return;
  point->hidden = false;
  ++index_;
  if (index_ == count_) {
    auto keep = sharedView();
    max_ = true;
    if (auto block = borderBlock) block(*this);
    // Runs after borderBlock, so the keyboard closes even if that block has called reset().
    resignKeyBoard();
  }
}

void SafeInput::clearIndex() {
  if (index_ == 0) return;
  max_ = false;
  // Decrement first: with three dots shown, index_ goes from 3 to 2, and dot(2) is the third one.
  --index_;
  if (auto point = dot(index_)) point->hidden = true;
}

// Turns a length into single steps: 3 to 4 shows a dot, 4 to 3 hides one, and an equal length
// moves none but still runs insertChangeBlock. On the last digit borderBlock therefore runs before
// insertChangeBlock, the reverse of the app keyboard's order.
void SafeInput::secureFieldDidChange(SecurePasswordField& field) {
  const int length = field.inputLength();
  if (length > lastLength_) {
    inPutIndex();
  } else if (length < lastLength_) {
    clearIndex();
  }
  lastLength_ = length;
  runInsertChange();
}

void SafeInput::factorChanged() {
  if (hasNotShow_) showKeyBoard();
}

void SafeInput::showKeyBoard() {
  if (mfield_) {
    if (!mfield_->factor().empty()) {
      mfield_->becomeFirstResponder();
      hasNotShow_ = false;
    } else {
      // Without a factor the focus waits; factorChanged calls showKeyBoard again once one is set.
      // The page lifts on the first call, and upScroll ignores the second.
      hasNotShow_ = true;
    }
  } else if (keyBoard_) {
    keyBoard_->show();
  }
  upScroll(true);
}

void SafeInput::resignKeyBoard() {
  if (mfield_) {
    mfield_->resignFirstResponder();
  } else if (keyBoard_) {
    keyBoard_->hiden();
  }
  upScroll(false);
}

void SafeInput::tapAction() {
  auto keep = sharedView();
  if (!tapClose) showKeyBoard();
  if (auto block = tapBlock) block(*this);
}

void SafeInput::reset() {
  if (mfield_) {
    mfield_->clearInput();
    // The dots follow the field again whether or not it reports its clearing.
    lastLength_ = 0;
  } else if (keyBoard_) {
    // This runs insertChangeBlock with max already false but the dots not yet cleared. It does not
    // run clearBlock, so the loop below has to hide them.
    keyBoard_->reset();
  }
  index_ = 0;
  max_ = false;
  for (size_t i = 0; i < count_; ++i) {
    if (auto point = dot(i)) point->hidden = true;
  }
}

std::string SafeInput::outString() const {
  if (mfield_) return mfield_->encryptedOutput();
  return keyBoard_ ? keyBoard_->string() : std::string();
}

std::string SafeInput::compareString() const {
  if (mfield_) return mfield_->digestOutput();
  return keyBoard_ ? keyBoard_->string() : std::string();
}

double SafeInput::keyBoardHeight() const { return SafeKeyBoard::kHeight; }

void SafeInput::configBgScroll(const std::shared_ptr<uikit::ScrollView>& scroll, double bottom) {
  if (!scroll) return;
  scroll_ = scroll;
  // With content 600 high, offset 0 and bottom 500, this gives 259 - (600 - 500) + 64 = 223. Zero
  // or less means no lift is needed. Set it while the page is down, since lowering subtracts the
  // current lift_.
  lift_ = keyBoardHeight() - (scroll->contentSize().height - (scroll->contentOffset().y + bottom)) + 64;
  auto tap = std::make_shared<uikit::TapGestureRecognizer>();
  std::weak_ptr<SafeInput> weak = std::static_pointer_cast<SafeInput>(sharedView());
  tap->addAction([weak](uikit::GestureRecognizer&) {
    if (auto self = weak.lock()) self->resignKeyBoard();
  });
  scroll->addGestureRecognizer(tap);
}

void SafeInput::contentMore(bool more) {
  auto scroll = scroll_.lock();
  if (lift_ <= 0 || !scroll) return;
  auto size = scroll->contentSize();
  size.height += more ? lift_ : -lift_;
  scroll->setContentSize(size);
}

void SafeInput::upScroll(bool up) {
  // Lifting is idempotent: a second show or resign in the same state moves
  // nothing, so the page never drifts.
  if (lift_ <= 0 || up == lifted_) return;
  lifted_ = up;
  // The content grows before the offset moves up and shrinks after it has come back, so there is
  // room to scroll during both animations. Each raise adds lift_ once and each lowering takes it
  // off once.
  if (up) contentMore(true);
  std::weak_ptr<uikit::ScrollView> weakScroll = scroll_;
  std::weak_ptr<SafeInput> weak = std::static_pointer_cast<SafeInput>(sharedView());
  const double delta = up ? lift_ : -lift_;
  uikit::ViewAnimation::animate(
      kLiftSeconds,
      [weakScroll, delta] {
        auto scroll = weakScroll.lock();
        if (!scroll) return;
        auto offset = scroll->contentOffset();
        offset.y += delta;
        scroll->setContentOffset(offset);
      },
      [weak, up](bool) {
        auto self = weak.lock();
        if (self && !up) self->contentMore(false);
      });
}

}  // namespace qf::session
