#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/ui/ImageLoader.h"

namespace qf::uikit {

// A test's image loader: it records what was asked, shows the placeholder,
// and delivers an image only when the test calls deliver(). Disk operations change a settable cache size and report
// their end on the main loop.
class RecordingImageLoader : public ImageLoader {
 public:
  struct Request {
    std::string url;
    std::string placeholderName;
    bool hadPlaceholder = false;
  };

  uint64_t diskCacheSize() const override { return diskBytes_; }
  void clearDisk(std::function<void()> done) override;
  void removeExpiredDisk(std::function<void()> done) override;
  void clearMemory() override { ++memoryClears_; }

  const std::vector<Request>& requests() const { return requests_; }
  // Completes every pending request for the URL (absent image = failure,
  // unreachable unless told otherwise). Returns how many were completed.
  size_t deliver(const std::string& url, std::shared_ptr<Image> image, Failure failure = Failure::kUnreachable);
  size_t pendingCount() const { return pending_.size(); }
  void setDiskCacheSize(uint64_t bytes) { diskBytes_ = bytes; }
  int diskClears() const { return diskClears_; }
  int expiredRemovals() const { return expiredRemovals_; }
  int memoryClears() const { return memoryClears_; }

 protected:
  void startLoad(const std::shared_ptr<ImageView>& view, const std::string& url, std::shared_ptr<Image> placeholder,
                 FailureCompletion completion) override;

 private:
  struct Pending {
    std::string url;
    std::weak_ptr<ImageView> view;
    FailureCompletion completion;
  };
  std::vector<Request> requests_;
  std::vector<Pending> pending_;
  uint64_t diskBytes_ = 0;
  int diskClears_ = 0;
  int expiredRemovals_ = 0;
  int memoryClears_ = 0;
};

}  // namespace qf::uikit
