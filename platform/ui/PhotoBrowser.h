#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"

namespace qf::platform {
class Timer;
}

namespace qf::uikit {

// Full-screen pictures on black, one page per photo, swiped sideways. The
// photos come from a data source asked on every reload. Controls on top: a
// counter "i / n" and a "完成" (done) button, with "‹" and "›" arrows below
// when there is more than one photo and arrows are on. Unless they are
// always shown, the controls hide once `delayToHideElements` seconds have
// passed after the browser appeared or after its last page change.
class PhotoBrowser : public ViewController, public ScrollView::Delegate {
 public:
  static constexpr const char* kDoneTitle = "完成";
  static constexpr const char* kPreviousTitle = "‹";
  static constexpr const char* kNextTitle = "›";

  class DataSource {
   public:
    virtual ~DataSource() = default;
    virtual size_t numberOfPhotosInPhotoBrowser(PhotoBrowser&) = 0;
    // None for an index it cannot give; the page stays empty.
    virtual std::shared_ptr<Image> photoAtIndex(PhotoBrowser&, size_t index) = 0;
    virtual std::shared_ptr<Image> thumbPhotoAtIndex(PhotoBrowser&, size_t) { return nullptr; }
    virtual void didDisplayPhotoAtIndex(PhotoBrowser&, size_t) {}
    // The done button was tapped; the presenter decides how the browser
    // goes. Without an answer of its own, it dismisses the browser, animated.
    virtual void photoBrowserDidFinishModalPresentation(PhotoBrowser& browser);
  };

  explicit PhotoBrowser(std::weak_ptr<DataSource> dataSource);
  ~PhotoBrowser() override;
  std::string className() const override { return "PhotoBrowser"; }

  bool displayNavArrows = true;
  bool alwaysShowControls = false;
  double delayToHideElements = 5;

  void viewDidLoad() override;
  void viewDidAppear(bool animated) override;

  void reloadData();
  size_t numberOfPhotos() const { return pages_.size(); }
  size_t currentIndex() const { return current_; }
  // Clamped to the photos.
  void setCurrentPhotoIndex(size_t index);
  void showPreviousPhoto();
  void showNextPhoto();
  bool controlsHidden() const;
  void setControlsHidden(bool hidden);

  // The page of each photo, and the controls.
  const std::vector<std::shared_ptr<ImageView>>& pages() const { return pages_; }
  const std::shared_ptr<Label>& counter() const { return counter_; }
  const std::shared_ptr<Button>& doneButton() const { return done_; }
  const std::shared_ptr<Button>& previousButton() const { return previous_; }
  const std::shared_ptr<Button>& nextButton() const { return next_; }

  void scrollViewDidEndDecelerating(ScrollView& scrollView) override;

 private:
  void updateControls();
  void restartHideTimer();

  std::weak_ptr<DataSource> dataSource_;
  std::shared_ptr<ScrollView> pager_;
  std::vector<std::shared_ptr<ImageView>> pages_;
  std::shared_ptr<Label> counter_;
  std::shared_ptr<Button> done_;
  std::shared_ptr<Button> previous_;
  std::shared_ptr<Button> next_;
  std::shared_ptr<platform::Timer> hideTimer_;
  size_t current_ = 0;
};

}  // namespace qf::uikit
