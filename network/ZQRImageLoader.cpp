#include "network/ZQRImageLoader.h"

#include "network/ZQRNetworkManager.h"
#include "platform/crypto/Crypto.h"
#include "platform/media/ImageCodec.h"
#include "platform/runtime/DispatchQueue.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/Sandbox.h"
#include "platform/ui/ImageView.h"

namespace qf::network {
namespace {

namespace fs = std::filesystem;

static_assert(ZQRImageLoader::kDefaultMaxDownloadBytes == platform::media::ImageCodec::kMaxInputBytes);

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

void ZQRImageLoader::startLoad(const std::shared_ptr<uikit::ImageView>& view, const std::string& url,
                               std::shared_ptr<uikit::Image> placeholder, FailureCompletion completion) {
  if (view) showPlaceholder(*view, placeholder);
  if (url.empty()) {
    post(completion ? std::function<void()>([completion] { completion(nullptr, Failure::kUnreachable); }) : nullptr);
    return;
  }
  if (auto image = remembered(url)) {
    if (view) deliverTo(*view, url, image);
    post(completion ? std::function<void()>([completion, image] { completion(image, Failure::kNone); }) : nullptr);
    return;
  }
  auto& waiters = waiting_[url];
  waiters.push_back({view, std::move(completion)});
  if (waiters.size() > 1) return;  // already on its way
  if (!diskOpened_) {
    // Here, before this loader's first download can start one of its own.
    diskOpened_ = true;
    removeLeftoverParts();
  }

  // A picture on disk is decoded off the main loop too: a hostile one may
  // take long, and it would do so at every start.
  std::weak_ptr<ZQRImageLoader> weak = weak_from_this();
  const fs::path file = cacheFile(url);
  platform::DispatchQueue::global().async([weak, url, file] {
    auto image = decodeFile(file);
    post([weak, url, image] {
      auto self = weak.lock();
      if (!self) return;
      if (image) {
        self->deliver(url, image, Failure::kNone);
      } else {
        self->download(url);
      }
    });
  });
}

void ZQRImageLoader::download(const std::string& url) {
  std::error_code ec;
  fs::create_directories(cacheDirectory(), ec);
  // Which pictures a user saw is his own: the folder is owner-only.
  fs::permissions(cacheDirectory(), fs::perms::owner_all, ec);
  const fs::path target = cacheFile(url);
  const fs::path partial = target.string() + ".part";
  std::weak_ptr<ZQRImageLoader> weak = weak_from_this();
  ZQRNetworkManager::downloadFileFromUrl(
      url, nlohmann::json::object(), partial, nullptr,
      [weak, url, target, partial](bool success, const std::string&, const std::string&,
                                   const std::optional<ZQRError>& error) {
        if (!success) {
          std::error_code ec;
          fs::remove(partial, ec);
          // A body past the limit came and would be too large again.
          const bool tooLarge = error && error->code == platform::kHttpErrorTooLarge;
          if (auto self = weak.lock()) {
            self->deliver(url, nullptr, tooLarge ? Failure::kRefused : Failure::kUnreachable);
          }
          return;
        }
        platform::DispatchQueue::global().async([weak, url, target, partial] {
          std::error_code ec;
          auto image = decodeFile(partial);
          // Bytes that are no picture are not kept, so a later request tries again.
          if (image) {
            fs::rename(partial, target, ec);
          } else {
            fs::remove(partial, ec);
          }
          post([weak, url, image] {
            if (auto self = weak.lock()) self->deliver(url, image, image ? Failure::kNone : Failure::kRefused);
          });
        });
      },
      maxDownloadBytes);
}

size_t ZQRImageLoader::removeLeftoverParts() {
  // A download cut short by the process's end (a kill, a crash) leaves its
  // part file; nothing else would ever remove it.
  size_t removed = 0;
  std::error_code ec;
  for (fs::directory_iterator it(cacheDirectory(), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.find(".part") == std::string::npos) continue;
    std::error_code removeError;
    removed += fs::remove(it->path(), removeError) ? 1 : 0;
  }
  return removed;
}

void ZQRImageLoader::deliver(const std::string& url, const std::shared_ptr<uikit::Image>& image, Failure failure) {
  auto it = waiting_.find(url);
  if (it == waiting_.end()) return;
  auto waiters = std::move(it->second);
  waiting_.erase(it);
  if (image) remember(url, image);
  for (auto& waiter : waiters) {
    auto view = waiter.view.lock();
    if (view) deliverTo(*view, url, image);
    if (waiter.completion) waiter.completion(image, failure);
  }
}

std::shared_ptr<uikit::Image> ZQRImageLoader::remembered(const std::string& url) {
  auto it = memory_.find(url);
  if (it == memory_.end()) return nullptr;
  uses_.splice(uses_.begin(), uses_, it->second.use);
  return it->second.image;
}

void ZQRImageLoader::remember(const std::string& url, const std::shared_ptr<uikit::Image>& image) {
  const size_t bytes = static_cast<size_t>(image->pixelWidth()) * static_cast<size_t>(image->pixelHeight()) * 4;
  // One picture larger than the whole budget is shown, never kept.
  if (bytes > memoryBudgetBytes || memory_.count(url)) return;
  while (memoryBytes_ + bytes > memoryBudgetBytes && !uses_.empty()) {
    auto oldest = memory_.find(uses_.back());
    memoryBytes_ -= oldest->second.bytes;
    memory_.erase(oldest);
    uses_.pop_back();
  }
  uses_.push_front(url);
  memory_[url] = Kept{image, bytes, uses_.begin()};
  memoryBytes_ += bytes;
}

void ZQRImageLoader::clearMemory() {
  memory_.clear();
  uses_.clear();
  memoryBytes_ = 0;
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
