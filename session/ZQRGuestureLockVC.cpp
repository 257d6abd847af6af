/*
 * Sets, changes or verifies the gesture password on one page. pathKind picks the layout once, when
 * the view loads, and later the handler for each finished drawing, so the opener must set it
 * beforehand. The lock view reports points and paths to this page as its delegate;
 * gestureLockDidFinishPath compares the path with the cached digest and passes it to handleSet,
 * handleChange or handleVerify. A first new pattern waits in the lock view's firstPattern until it
 * is repeated. Exits go through leave or forgetAction, where left_ lets just the first one act, or
 * through the logout after too many misses.
 */
#include "session/ZQRGuestureLockVC.h"

#include "foundation/NSStringMD5.h"
#include "network/Functions.h"
#include "network/SessionSource.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/UserDefaults.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/Touch.h"
#include "session/BotomView.h"
#include "session/MemberGradeView.h"
#include "session/PathView.h"
#include "session/SafeHandle.h"
#include "session/ZQRGuestureCache.h"
#include "session/ZQRUserInfoCenter.h"
#include "session/ZQRUserInfoModel.h"
#include "shell/services/ZQRStatistic.h"
#include "ui/AnimationLabel.h"

namespace qf::session {

using uikit::Color;
using uikit::Rect;

namespace {
// The page's tap exit leaves the link below the grid to its own tap.
class TapBesideLink : public uikit::GestureRecognizer::Delegate {
 public:
  explicit TapBesideLink(std::weak_ptr<uikit::View> root) : root_(std::move(root)) {}
  // Refuses a touch that lands on the link or inside it. If the page's view or the link is gone,
  // the tap gets every touch.
  bool gestureRecognizerShouldReceiveTouch(uikit::GestureRecognizer&, const uikit::Touch& touch) override {
    auto root = root_.lock();
    auto link = root ? root->viewWithTag(ZQRGuestureLockVC::kBottomTag) : nullptr;
    auto view = touch.view.lock();
    return !(link && view && view->isDescendantOf(link.get()));
  }

 private:
  // Weak, because the page owns this delegate as well as the view.
  std::weak_ptr<uikit::View> root_;
};

const Color kGrey = Color::rgb(163, 176, 186);
const Color kGestureBlue = Color::rgb(37, 145, 255);
const Color kRed = Color::rgb(237, 66, 66);
const Color kText = Color::rgb(83, 83, 83);
}  // namespace

void ZQRGuestureLockVC::registerPage() {
  platform::ClassRegistry::shared().registerClass<uikit::ViewController>(
      kClassName, "", [] { return std::static_pointer_cast<uikit::ViewController>(std::make_shared<ZQRGuestureLockVC>()); });
}

std::weak_ptr<ZQRGuestureLockVC> ZQRGuestureLockVC::weakSelf() {
  return std::static_pointer_cast<ZQRGuestureLockVC>(sharedController());
}

void ZQRGuestureLockVC::viewDidLoad() {
  ZQRBaseViewController::viewDidLoad();
  view()->backgroundColor = Color::white();

  backButton_ = std::make_shared<uikit::Button>(Rect{0, 0, 44, 44});
  backButton_->setImage(uikit::Image::named("nav_back"));
  backButton_->accessibilityLabel = "返回";
  auto weak = weakSelf();
  backButton_->addAction(
      [weak](uikit::Control&) {
        if (auto self = weak.lock()) self->backAction();
      },
      uikit::TouchUpInside);
  navigationItem().setLeftBarButtonItem(uikit::BarButtonItem::withCustomView(backButton_));
  navigationItem().hidesBackButton = true;
  // A page that has to set a gesture offers no way back until a first pattern is drawn; showCancel
  // ignores this when the page comes from the safe page.
  if (pathKind == kSet) showCancel(false);

  // Read before layout, because layout makes the page the lock view's delegate and
  // gestureLockStyle uses this value.
  hidenPath_ = platform::UserDefaults::standard().boolForKey("hidenPath").value_or(false);
  layout();
  mlock_->clearOwnPassword();

  if (pathKind == kVerify) {
    hideNavBar();
    setStatusLight(false);
    if (!stopTap) {
      auto tap = std::make_shared<uikit::TapGestureRecognizer>();
      tap->addAction([weak](uikit::GestureRecognizer&) {
        if (auto self = weak.lock()) self->leave(0);
      });
      // Held in a member so that the delegate lives as long as the page.
      tapDelegate_ = std::make_shared<TapBesideLink>(view());
      tap->setDelegate(tapDelegate_);
      view()->addGestureRecognizer(tap);
    }
  }

  errorCount_ = ZQRGuestureCache::wrongGesCount();
  // A negative count would grant more than the allowed number of tries, so it is reset here and in
  // the store. A positive one carries on from the last time: after four misses, the next one is
  // the fifth.
  if (errorCount_ < 0) {
    errorCount_ = 0;
    ZQRGuestureCache::clearErrorCount();
  }
  // No fingerprint button: the checker is never available.
  if (finger_.canFingerCheck()) finger_.checkFingerWithCall(nullptr);
}

void ZQRGuestureLockVC::viewWillAppear(bool animated) {
  ZQRBaseViewController::viewWillAppear(animated);
  // The verify page draws no bar, also as the first page of its navigation controller.
  if (auto nav = navigationController(); nav && pathKind == kVerify) nav->setNavigationBarHidden(true, false);
}

void ZQRGuestureLockVC::viewDidAppear(bool animated) {
  ZQRBaseViewController::viewDidAppear(animated);
  if (auto name = exposeName(); !name.empty()) shell::ZQRStatistic::zqr_exposeName(name);
}

// Builds one of two heads: the avatar with the member grade for verifying, the small path preview
// for setting and changing. So pathView_ is null on the verify page, and avatar_ and gradeView_
// are null on the others.
void ZQRGuestureLockVC::layout() {
  const double width = uikit::Screen::width();
  const bool small = uikit::Screen::height() <= 480;
  const double o = pathKind == kVerify ? 30 : 0;
  const char* title = pathKind == kSet ? "设置手势密码" : (pathKind == kChange ? "更改手势密码" : "验证手势");
  setTitle(title);
  navigationItem().title = title;

  if (pathKind == kVerify) {
    // The verify page has no bar and starts 30 lower: the avatar's top is at 50, or at 30 on
    // screens up to 480 high.
    const double top = o + 20 - (small ? 20 : 0);
    avatar_ = network::Functions::headImgWithLoc({(width - 67.5) / 2, top});
    network::Functions::configIcon(avatar_);
    view()->addSubview(avatar_);
    gradeView_ = MemberGradeView::initWithTopCenter({width / 2, avatar_->frame().maxY() + 10});
    view()->addSubview(gradeView_);
    // Weak, so that user data arriving after the page has closed finds no view and is dropped.
    std::weak_ptr<MemberGradeView> grade = gradeView_;
    SafeHandle::configUserInfoBlock([grade](const std::shared_ptr<ZQRUserInfoModel>& model) {
      auto view = grade.lock();
      if (view && model) view->configWithMember(model->isMember(), static_cast<unsigned long>(model->memberLevel));
    });
  } else {
    pathView_ = PathView::initWithFrame({(width - PathView::kWidth) / 2, o + 20, PathView::kWidth, PathView::kHeight});
    view()->addSubview(pathView_);
  }

  // The text's top on a tall screen is 40 + 70 + 20 = 130 for setting and changing, 160 for
  // verifying; on a small one it is 105 and 135.
  const double m = small ? o + 20 : o + 40;
  infoLabel_ = std::make_shared<ui::AnimationLabel>(Rect{0, m + 70 + (small ? 15 : 20), width, 25});
  infoLabel_->textAlignment = uikit::TextAlignment::Center;
  infoLabel_->font = uikit::Font::system(17);
  infoLabel_->textColor = kText;
  view()->addSubview(infoLabel_);
  setInfo(pathKind == kSet ? "为了您的帐户安全，请设置手势密码"
                           : (pathKind == kChange ? "请输入原手势密码" : "请输入手势密码"));

  // The grid is a square with 60 free on both sides: 200 by 200 on a screen 320 wide.
  const double side = width - 120;
  mlock_ = GestureLockView::initWithFrame({60, infoLabel_->frame().maxY() + (small ? 10 : 25), side, side});
  mlock_->setDelegate(std::weak_ptr<GestureLockViewDelegate>(std::static_pointer_cast<ZQRGuestureLockVC>(sharedController())));
  view()->addSubview(mlock_);

  if (pathKind != kSet) {
    const double height = view()->bounds().height();
    // In a view 568 high the link starts at 518 for verifying and, 64 higher, at 454 for changing.
    auto bottom = BotomView::initWithFrame({0, height - 50 - (pathKind == kChange ? 64 : 0), width, 30});
    bottom->tag = kBottomTag;
    auto weak = weakSelf();
    bottom->action = [weak](int) {
      if (auto self = weak.lock()) self->forgetAction();
    };
    view()->addSubview(bottom);
  }
}

void ZQRGuestureLockVC::setInfo(const std::string& text) { infoLabel_->setText(text); }

// Coming from the safe page, the back button stays visible all the time, so calls to hide it have
// no effect there.
void ZQRGuestureLockVC::showCancel(bool show) {
  if (fromSafe || !backButton_) return;
  backButton_->hidden = !show;
}

GestureLockStyle ZQRGuestureLockVC::gestureLockStyle(int state) {
  GestureLockStyle style;
  style.fill = Color::white();
  style.dotRadius = 10;
  style.lineWidth = 1;
  switch (state) {
    case GestureLockView::kSelected:
      style.ring = kGestureBlue;
      style.dot = kGestureBlue;
      style.line = kGestureBlue;
      break;
    case GestureLockView::kError:
      style.ring = kRed;
      style.dot = kRed;
      style.line = kRed;
      break;
    default:
      style.ring = kGrey;
      style.dot = Color::white();
      style.line = kRed;
      break;
  }
  // Only the connecting line disappears, in the error state too; rings and dots still show their
  // colours.
  if (pathKind == kVerify && hidenPath_) style.line = Color::clear();
  return style;
}

void ZQRGuestureLockVC::gestureLockDidReachPoint(int point) {
  if (pathView_) pathView_->addPoint(point);
}

void ZQRGuestureLockVC::gestureLockDidEndTouch() {
  // Weak and possibly empty: the verify page has no preview, and the page may close before the
  // delay ends.
  std::weak_ptr<PathView> preview = pathView_;
  platform::RunLoop::main().postAfter(kClearDelay, [preview] {
    if (auto view = preview.lock()) view->clearPath();
  });
}

// A drawing of fewer than four points is rejected before any handler sees it, so it does not count
// as a wrong try. With no stored digest, matches is false and verification cannot succeed.
void ZQRGuestureLockVC::gestureLockDidFinishPath(const std::string& path) {
  if (left_) return;
  if (path.size() < 4) {
    mlock_->showError();
    setInfo("请至少滑动4个点");
    return;
  }
  const auto stored = ZQRGuestureCache::getPath();
  const bool matches = stored && *stored == foundation::md532BitUpper(path);
  switch (pathKind) {
    case kSet:
      handleSet(path);
      break;
    case kChange:
      handleChange(path, matches);
      break;
    default:
      handleVerify(matches);
      break;
  }
}

// Takes two equal drawings. The first is kept, and from then on the back button starts over
// instead of leaving. A repeat that differs keeps the first pattern, so the user goes on trying to
// match that one.
void ZQRGuestureLockVC::handleSet(const std::string& path) {
  auto& first = mlock_->firstPattern;
  if (!first) {
    first = path;
    pathView_->stopPath = true;
    setInfo("请再次绘制手势密码");
    clearBack_ = true;
    showCancel(true);
    return;
  }
  if (*first != path) {
    setInfo("手势密码不一致，请重新绘制");
    countWrong();
    return;
  }
  pathView_->stopPath = false;
  mlock_->resetNormal();
  setInfo("手势密码设置成功!");
  // Cached before the delayed exit, so the new gesture is stored even if the page closes early.
  ZQRGuestureCache::cachePath(path);
  first.reset();
  leaveAfter(kLeaveDelay, 1);
  shell::ZQRStatistic::zqr_pwSetWithName("IdGesSetSuccess");
}

// Runs in three steps. With newSet_ false and no first pattern, the drawing must match the stored
// gesture; that sets newSet_. The next drawing becomes the first pattern and clears newSet_. The
// one after must equal it and is then cached. matches matters in the first step only.
void ZQRGuestureLockVC::handleChange(const std::string& path, bool matches) {
  auto& first = mlock_->firstPattern;
  if (newSet_) {
    setInfo("请再次绘制新手势密码");
    first = path;
    mlock_->resetNormal();
    newSet_ = false;
    pathView_->stopPath = true;
    clearBack_ = true;
    return;
  }
  if (!first) {
    if (!matches) {
      setInfo("手势密码错误");
      countWrong();
      return;
    }
    // Once the old gesture is proven, the forgotten-gesture link has no more use. The tag search
    // may return the page's own view, which must not be removed.
    if (auto link = view()->viewWithTag(kBottomTag); link && link != view()) link->removeFromSuperview();
    setInfo("请绘制新的手势密码");
    mlock_->resetNormal();
    newSet_ = true;
    return;
  }
  if (*first != path) {
    setInfo("手势密码不一致，请重新绘制");
    countWrong();
    return;
  }
  pathView_->stopPath = false;
  setInfo("手势密码已修改!");
  ZQRGuestureCache::cachePath(path);
  first.reset();
  leaveAfter(kLeaveDelay, 1);
  mlock_->resetNormal();
}

void ZQRGuestureLockVC::handleVerify(bool matches) {
  if (matches) {
    errorCount_ = 0;
    ZQRGuestureCache::clearErrorCount();
    mlock_->resetNormal();
    leave(1);
    return;
  }
  // The text is chosen before countWrong adds this miss, hence the extra 1. With five tries, the
  // first miss finds errorCount_ 0 and announces 5 - 1 - 0 = 4 left; the fifth finds 4 and asks
  // for a new login.
  if (errorCount_ < kMaxWrong - 1) {
    setInfo("手势密码错误，您还可以输入" + std::to_string(kMaxWrong - 1 - errorCount_) + "次");
  } else {
    setInfo("您已输错5次，请重新登录");
  }
  countWrong();
}

// Only the verify page counts misses and can end in a logout; for setting and changing this just
// shows the error. The count is stored on each miss, so reopening the page does not give new
// tries.
void ZQRGuestureLockVC::countWrong() {
  if (pathKind == kVerify) {
    ++errorCount_;
    ZQRGuestureCache::cacheCount(errorCount_);
  }
  mlock_->showError();
  if (pathKind != kVerify || errorCount_ < kMaxWrong) return;
  // No sixth drawing can pass while the logout is pending.
  mlock_->setLocked(true);
  logOutLater();
}

// The logout must happen even if the page is gone when the timer fires, so that case logs out
// directly. From the safe page there is no dismissal either; otherwise the page is dismissed
// first, and disMissBlock runs after the logout.
void ZQRGuestureLockVC::logOutLater() {
  auto weak = weakSelf();
  platform::RunLoop::main().postAfter(kLogoutDelay, [weak] {
    auto self = weak.lock();
    if (!self) {
      SafeHandle::share()->logOut();
      return;
    }
    if (self->fromSafe) {
      SafeHandle::share()->logOut();
      return;
    }
    self->dismissThen(true, [weak] {
      SafeHandle::share()->logOut();
      auto page = weak.lock();
      if (page && page->disMissBlock) page->disMissBlock(*page);
    });
  });
}

// clearBack_ is set only while setting or changing, so pathView_ exists below the first return.
// Going back drops the first pattern and stays on the page.
void ZQRGuestureLockVC::backAction() {
  if (!clearBack_) {
    leave(0);
    return;
  }
  clearBack_ = false;
  if (pathKind == kSet) showCancel(false);
  pathView_->stopPath = false;
  pathView_->clearPath();
  mlock_->firstPattern.reset();
  mlock_->resetNormal();
  if (pathKind == kChange) {
    // The old gesture was already proven, so the user returns to drawing the new one and is not
    // asked for the old one again.
    newSet_ = true;
    setInfo("请输入新的手势密码");
  } else {
    setInfo("为了您的帐户安全，请设置手势密码");
  }
}

void ZQRGuestureLockVC::forgetAction() {
  if (left_) return;
  left_ = true;
  // Has to come before the logout, since the entry is found by the uid of the logged-in user.
  ZQRGuestureCache::removePath();
  auto center = ZQRUserInfoCenter::share();
  const bool eye = center->eyeClose;
  // Taken now, because the session may belong to nobody or to someone else when the timer restores
  // the eye setting for this user. The timer does not need the page.
  const std::string uid = network::sessionSource().userId();
  center->setEyeClose(true);
  platform::RunLoop::main().postAfter(kEyeRestoreDelay, [eye, uid] { ZQRUserInfoCenter::share()->setEyeClose(eye, uid); });
  if (fromSafe) {
    SafeHandle::share()->logOut();
    return;
  }
  auto weak = weakSelf();
  dismissThen(true, [weak] {
    // The page may be freed once dismissed, so the block is optional, but the logout runs in
    // either case. Here disMissBlock comes before the logout, unlike in logOutLater.
    auto page = weak.lock();
    if (page && page->disMissBlock) page->disMissBlock(*page);
    SafeHandle::share()->logOut();
  });
}

// The page may close during the delay; then nothing happens. If another exit came first, leave
// ignores this one.
void ZQRGuestureLockVC::leaveAfter(double seconds, int result) {
  auto weak = weakSelf();
  platform::RunLoop::main().postAfter(seconds, [weak, result] {
    if (auto self = weak.lock()) self->leave(result);
  });
}

void ZQRGuestureLockVC::dismissThen(bool animated, std::function<void()> after) {
  auto nav = navigationController();
  // When the page sits in a navigation controller, that controller is what gets dismissed, not the
  // page. If nothing was presented, the follow-up runs at once, so callers can rely on it in both
  // cases.
  std::shared_ptr<uikit::ViewController> presented = nav ? std::static_pointer_cast<uikit::ViewController>(nav)
                                                         : sharedController();
  if (!presented->presentingViewController()) {
    if (after) after();
    return;
  }
  presented->dismiss(animated, std::move(after));
}

void ZQRGuestureLockVC::leave(int result) {
  if (left_) return;
  left_ = true;
  // The change page is popped, not dismissed, and reports through neither successHandle nor
  // disMissBlock.
  if (pathKind == kChange) {
    auto nav = navigationController();
    if (!nav) return;
    // After a successful change, everything above the safe page is popped in one go; a cancelled
    // change goes back by just one page.
    if (fromSafe && result == 1) {
      for (const auto& page : nav->viewControllers()) {
        if (page->className() == "ZQRSafeVC") {
          nav->popTo(page, true);
          return;
        }
      }
      return;
    }
    nav->pop(true);
    return;
  }
  auto weak = weakSelf();
  dismissThen(dismisAnimation, [weak, result] {
    auto self = weak.lock();
    if (!self) return;
    // Called through a copy, so the handler may replace successHandle while it runs. It gets the
    // result first, then disMissBlock gets the page.
    if (auto handle = self->successHandle) handle(result);
    if (auto block = self->disMissBlock) block(*self);
  });
}

}  // namespace qf::session
