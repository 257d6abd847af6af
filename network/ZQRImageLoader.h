#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ImageLoader.h"

namespace qf::network {

// The app's image loader: downloads go out as the request core sends its
// downloads (https and pinning apply), land in the caches folder (or, when a
// link above it leaves the client no cache folder of its own, in the
// temporary folder, removed once read), and PNG or JPEG bytes become images;
// anything else is no image, told as refused (as is a download past its
// limit), unlike a download that failed. Requests for one address share one
// download. Pictures are decoded on a background queue and handed over on the
// main loop; a download stops at `maxDownloadBytes`; decoded pictures are
// kept in memory up to `memoryBudgetBytes`, the least recently used going
// first. Called on the main loop only.
class ZQRImageLoader : public uikit::ImageLoader, public std::enable_shared_from_this<ZQRImageLoader> {
 public:
  static constexpr const char* kCacheFolder = "ImageCache";
  static constexpr size_t kDefaultMemoryBudgetBytes = size_t{96} << 20;

  // The codec's own input limit: it would refuse anything larger anyway.
  static constexpr size_t kDefaultMaxDownloadBytes = size_t{64} << 20;

  size_t maxDownloadBytes = kDefaultMaxDownloadBytes;
  size_t memoryBudgetBytes = kDefaultMemoryBudgetBytes;

  uint64_t diskCacheSize() const override;
  void clearDisk(std::function<void()> done) override;
  void removeExpiredDisk(std::function<void()> done) override;
  void clearMemory() override;
  // Bytes of the decoded pictures kept in memory.
  size_t memoryBytes() const { return memoryBytes_; }

  static std::filesystem::path cacheDirectory();
  static std::filesystem::path cacheFile(const std::string& url);
  // Removes the part files downloads of an earlier run left in the cache
  // and temporary folders, by the names downloads give them; a loader does
  // it when it first opens its disk cache (its first look there for a
  // picture). How many went.
  static size_t removeLeftoverParts();

 protected:
  void startLoad(const std::shared_ptr<uikit::ImageView>& view, const std::string& url,
                 std::shared_ptr<uikit::Image> placeholder, FailureCompletion completion) override;

 private:
  struct Waiter {
    std::weak_ptr<uikit::ImageView> view;
    FailureCompletion completion;
  };
  struct Kept {
    std::shared_ptr<uikit::Image> image;
    size_t bytes = 0;
    std::list<std::string>::iterator use;
  };
  void download(const std::string& url);
  void deliver(const std::string& url, const std::shared_ptr<uikit::Image>& image, Failure failure);
  std::shared_ptr<uikit::Image> remembered(const std::string& url);
  void remember(const std::string& url, const std::shared_ptr<uikit::Image>& image);

  std::map<std::string, Kept> memory_;
  std::list<std::string> uses_;  // most recent first
  size_t memoryBytes_ = 0;
  std::map<std::string, std::vector<Waiter>> waiting_;
  bool diskOpened_ = false;
};

}  // namespace qf::network
