#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ImageLoader.h"

namespace qf::network {

// The app's image loader: downloads go out as the request core sends its
// downloads (https and pinning apply), land in the caches folder, and PNG or
// JPEG bytes become images; anything else is no image. Requests for one
// address share one download. Main loop only.
class ZQRImageLoader : public uikit::ImageLoader, public std::enable_shared_from_this<ZQRImageLoader> {
 public:
  static constexpr const char* kCacheFolder = "ImageCache";

  void loadImage(const std::shared_ptr<uikit::ImageView>& view, const std::string& url,
                 std::shared_ptr<uikit::Image> placeholder,
                 std::function<void(std::shared_ptr<uikit::Image>)> completion) override;
  uint64_t diskCacheSize() const override;
  void clearDisk(std::function<void()> done) override;
  void removeExpiredDisk(std::function<void()> done) override;
  void clearMemory() override { memory_.clear(); }

  static std::filesystem::path cacheDirectory();
  static std::filesystem::path cacheFile(const std::string& url);

 private:
  struct Waiter {
    std::weak_ptr<uikit::ImageView> view;
    std::function<void(std::shared_ptr<uikit::Image>)> completion;
  };
  void deliver(const std::string& url, const std::shared_ptr<uikit::Image>& image);

  std::map<std::string, std::shared_ptr<uikit::Image>> memory_;
  std::map<std::string, std::vector<Waiter>> waiting_;
};

}  // namespace qf::network
