#include "platform/ui/ImageLoader.h"

#include <atomic>

#include "platform/runtime/Runtime.h"
#include "platform/ui/ImageView.h"

namespace qf::uikit {
namespace {

// What a page gets when no network loader is installed: the placeholder,
// and nothing after it. It says so once, so a missing wiring is seen.
class PlaceholderImageLoader : public ImageLoader {
 public:
  uint64_t diskCacheSize() const override { return 0; }
  void clearDisk(std::function<void()> done) override { finish(std::move(done)); }
  void removeExpiredDisk(std::function<void()> done) override { finish(std::move(done)); }
  void clearMemory() override {}

 protected:
  void startLoad(const std::shared_ptr<ImageView>& view, const std::string& url, std::shared_ptr<Image> placeholder,
                 FailureCompletion) override {
    if (view) showPlaceholder(*view, std::move(placeholder));
    // The exchange reads and sets the flag in one step, so two loads at the same moment still give
    // one report.
    if (!warned_.exchange(true)) {
      qf::platform::Runtime::report(qf::platform::Runtime::Severity::Warning,
                                    "no network image loader is installed: images from URLs show their placeholder");
    }
  }

 private:
  static void finish(std::function<void()> done) {
    // Posted to the main loop rather than called here, so the caller gets its completion the same
    // way as from a loader that has real work to do.
    if (done) qf::platform::RunLoop::main().post(std::move(done));
  }
  std::atomic<bool> warned_{false};
};

std::shared_ptr<ImageLoader>& slot() {
  static std::shared_ptr<ImageLoader> loader = std::make_shared<PlaceholderImageLoader>();
  return loader;
}

}  // namespace

void ImageLoader::loadImage(const std::shared_ptr<ImageView>& view, const std::string& url,
                            std::shared_ptr<Image> placeholder, std::function<void(std::shared_ptr<Image>)> completion) {
  FailureCompletion told;
  if (completion) {
    // The wrapper drops the failure reason. With no completion given, told stays empty, so a
    // loader must test it before calling.
    told = [completion = std::move(completion)](std::shared_ptr<Image> image, Failure) { completion(image); };
  }
  loadImageTellingFailure(view, url, std::move(placeholder), std::move(told));
}

void ImageLoader::loadImageTellingFailure(const std::shared_ptr<ImageView>& view, const std::string& url,
                                          std::shared_ptr<Image> placeholder, FailureCompletion completion) {
  // Must come before startLoad(): a loader that delivers at once from its cache goes through
  // deliverTo(), which refuses a view not yet marked with this address.
  if (view) view->markWaitingFor(url);
  startLoad(view, url, std::move(placeholder), std::move(completion));
}

void ImageLoader::showPlaceholder(ImageView& view, std::shared_ptr<Image> placeholder) {
  view.show(std::move(placeholder));
}

bool ImageLoader::deliverTo(ImageView& view, const std::string& url, std::shared_ptr<Image> image) {
  // The empty address is turned down by itself because a view that waits for nothing also holds an
  // empty one, and the two would match. A view that asked for A and then B refuses A's late
  // picture here.
  if (!image || url.empty() || view.imageUrl() != url) return false;
  view.show(std::move(image));
  return true;
}

ImageLoader& ImageLoader::shared() { return *slot(); }

void ImageLoader::setShared(std::shared_ptr<ImageLoader> loader) {
  // Null puts back a fresh placeholder loader, so the slot is never empty and shared() can
  // dereference it. The fresh one has its own flag and will report again.
  slot() = loader ? std::move(loader) : std::make_shared<PlaceholderImageLoader>();
}

}  // namespace qf::uikit
