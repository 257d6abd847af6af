/*
 * Stands in for the network and disk side of image loading, so that a test decides when a load
 * ends. A load is noted in a lasting list of requests and in a list of pending ones; deliver()
 * empties the second by URL and leaves the first alone.
 */
#include "tests/support/ui/RecordingImageLoader.h"

#include "platform/runtime/RunLoop.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"

namespace qf::uikit {

void RecordingImageLoader::startLoad(const std::shared_ptr<ImageView>& view, const std::string& url,
                                     std::shared_ptr<Image> placeholder, FailureCompletion completion) {
  // The flag tells a missing placeholder from one whose name is empty.
  requests_.push_back({url, placeholder ? placeholder->name() : "", placeholder != nullptr});
  if (view) showPlaceholder(*view, placeholder);
  pending_.push_back({url, view, std::move(completion)});
}

size_t RecordingImageLoader::deliver(const std::string& url, std::shared_ptr<Image> image, Failure failure) {
  std::vector<Pending> mine;
  // Matches leave `pending_` before a completion runs, so a completion that loads the same URL
  // again queues a new request for the next deliver() and does not disturb the loop below.
  std::erase_if(pending_, [&](Pending& p) {
    if (p.url != url) return false;
    mine.push_back(std::move(p));
    return true;
  });
  for (auto& p : mine) {
    auto v = p.view.lock();
    if (v) deliverTo(*v, url, image);
    // Runs even if the view is gone; with an image, `failure` is ignored.
    if (p.completion) p.completion(image, image ? Failure::kNone : failure);
  }
  return mine.size();
}

void RecordingImageLoader::clearDisk(std::function<void()> done) {
  ++diskClears_;
  diskBytes_ = 0;
  if (done) qf::platform::RunLoop::main().post(std::move(done));
}

void RecordingImageLoader::removeExpiredDisk(std::function<void()> done) {
  ++expiredRemovals_;
  // Posted, so `done` does not run inside this call; the cache size stays as it was.
  if (done) qf::platform::RunLoop::main().post(std::move(done));
}

}  // namespace qf::uikit
