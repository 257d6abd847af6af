#include "network/ZQRImageLoader.h"

#include "network/ZQRNetworkManager.h"
#include "platform/crypto/Crypto.h"
#include "platform/media/ImageCodec.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/Sandbox.h"
#include "platform/ui/ImageView.h"

namespace qf::network {
namespace {

namespace fs = std::filesystem;

std::shared_ptr<uikit::Image> decodeFile(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return nullptr;
  return platform::media::ImageCodec::shared().decodeFile(path);
}

void post(std::function<void()> fn) {
  if (fn) platform::RunLoop::main().post(std::move(fn));
}

}  // namespace

fs::path ZQRImageLoader::cacheDirectory() { return platform::Sandbox::shared().caches() / kCacheFolder; }

fs::path ZQRImageLoader::cacheFile(const std::string& url) { return cacheDirectory() / platform::crypto::sha1Hex(url); }

void ZQRImageLoader::loadImage(const std::shared_ptr<uikit::ImageView>& view, const std::string& url,
                               std::shared_ptr<uikit::Image> placeholder,
                               std::function<void(std::shared_ptr<uikit::Image>)> completion) {
  if (view) view->setImage(placeholder);
  if (url.empty()) {
    post(completion ? std::function<void()>([completion] { completion(nullptr); }) : nullptr);
    return;
  }
  auto cached = memory_.find(url);
  std::shared_ptr<uikit::Image> image = cached != memory_.end() ? cached->second : decodeFile(cacheFile(url));
  if (image) {
    memory_[url] = image;
    if (view && view->imageUrl() == url) view->setImage(image);
    post(completion ? std::function<void()>([completion, image] { completion(image); }) : nullptr);
    return;
  }
  auto& waiters = waiting_[url];
  waiters.push_back({view, std::move(completion)});
  if (waiters.size() > 1) return;  // already downloading

  std::error_code ec;
  fs::create_directories(cacheDirectory(), ec);
  const fs::path target = cacheFile(url);
  const fs::path partial = target.string() + ".part";
  std::weak_ptr<ZQRImageLoader> weak = weak_from_this();
  ZQRNetworkManager::downloadFileFromUrl(
      url, nlohmann::json::object(), partial, nullptr,
      [weak, url, target, partial](bool success, const std::string&, const std::string&,
                                   const std::optional<ZQRError>&) {
        std::error_code ec;
        std::shared_ptr<uikit::Image> image;
        if (success) image = decodeFile(partial);
        // Bytes that are no picture are not kept, so a later request tries again.
        if (image) {
          fs::rename(partial, target, ec);
        } else {
          fs::remove(partial, ec);
        }
        if (auto self = weak.lock()) self->deliver(url, image);
      });
}

void ZQRImageLoader::deliver(const std::string& url, const std::shared_ptr<uikit::Image>& image) {
  auto it = waiting_.find(url);
  if (it == waiting_.end()) return;
  auto waiters = std::move(it->second);
  waiting_.erase(it);
  if (image) memory_[url] = image;
  for (auto& waiter : waiters) {
    auto view = waiter.view.lock();
    if (image && view && view->imageUrl() == url) view->setImage(image);
    if (waiter.completion) waiter.completion(image);
  }
}

uint64_t ZQRImageLoader::diskCacheSize() const {
  uint64_t total = 0;
  std::error_code ec;
  for (fs::directory_iterator it(cacheDirectory(), ec), end; !ec && it != end; it.increment(ec)) {
    if (it->is_regular_file(ec)) total += it->file_size(ec);
  }
  return total;
}

void ZQRImageLoader::clearDisk(std::function<void()> done) {
  std::error_code ec;
  fs::remove_all(cacheDirectory(), ec);
  post(std::move(done));
}

void ZQRImageLoader::removeExpiredDisk(std::function<void()> done) { post(std::move(done)); }

}  // namespace qf::network
