#include "network/ZQRImageLoader.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "network/ZQRNetworkManager.h"
#include "platform/crypto/Crypto.h"
#include "platform/media/ImageCodec.h"
#include "platform/runtime/DispatchQueue.h"
#include "platform/runtime/OwnFolder.h"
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

using platform::OwnFolder;

// Below the sandbox's root, where Sandbox::caches() and temporary() are.
fs::path cacheRelative() { return fs::path("Library") / "Caches" / ZQRImageLoader::kCacheFolder; }
constexpr const char* kTemporaryRelative = "tmp";
constexpr size_t kDigestLength = 40;
constexpr std::string_view kPartSuffix = ".part";

// A picture is kept under the digest of its address.
bool isPictureName(std::string_view name) {
  return name.size() == kDigestLength &&
         std::all_of(name.begin(), name.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// What a download of one leaves until it ends: its part file, and the
// transport's temporary of that.
bool isPartName(std::string_view name) {
  const size_t partLength = kDigestLength + kPartSuffix.size();
  if (name.size() < partLength || !isPictureName(name.substr(0, kDigestLength))) return false;
  const std::string_view part = name.substr(0, partLength);
  if (!part.ends_with(kPartSuffix)) return false;
  return name.size() == partLength || platform::isDownloadTemporary(name, part);
}

bool isOwnName(std::string_view name) { return isPictureName(name) || isPartName(name); }

// A link at the cache's own name is replaced by a folder of the client's;
// one above it (Library, Caches) leaves no disk cache.
std::optional<OwnFolder> openDisk() {
  auto folder = OwnFolder::inSandbox(cacheRelative(), OwnFolder::Open::kCreate);
  // Which pictures a user saw is his own: the folder is owner-only.
  if (folder) folder->restrictToOwner();
  return folder;
}

}  // namespace

// Named, not made: the folder is made only through openDisk, never through a link.
fs::path ZQRImageLoader::cacheDirectory() { return platform::Sandbox::shared().root() / cacheRelative(); }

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
  // Without a cache folder of the client's, a picture is still shown, not
  // kept: it lands in the temporary folder and goes once read.
  auto opened = openDisk();
  const bool keep = opened.has_value();
  if (!opened) opened = OwnFolder::inSandbox(kTemporaryRelative, OwnFolder::Open::kCreate);
  if (!opened) {
    deliver(url, nullptr, Failure::kUnreachable);
    return;
  }
  auto folder = std::make_shared<OwnFolder>(std::move(*opened));
  const std::string name = platform::crypto::sha1Hex(url);
  const std::string partName = name + std::string(kPartSuffix);
  std::weak_ptr<ZQRImageLoader> weak = weak_from_this();
  ZQRNetworkManager::downloadFileFromUrl(
      url, nlohmann::json::object(), folder->path() / partName, nullptr,
      [weak, url, folder, name, partName, keep](bool success, const std::string&, const std::string&,
                                                const std::optional<ZQRError>& error) {
        if (!success) {
          folder->removeFile(partName);
          // A body past the limit came and would be too large again.
          const bool tooLarge = error && error->code == platform::kHttpErrorTooLarge;
          if (auto self = weak.lock()) {
            self->deliver(url, nullptr, tooLarge ? Failure::kRefused : Failure::kUnreachable);
          }
          return;
        }
        platform::DispatchQueue::global().async([weak, url, folder, name, partName, keep] {
          auto image = decodeFile(folder->path() / partName);
          // Bytes that are no picture are not kept, so a later request tries again.
          std::error_code ec;
          if (image && keep) fs::rename(folder->path() / partName, folder->path() / name, ec);
          if (!image || !keep || ec) folder->removeFile(partName);
          post([weak, url, image] {
            if (auto self = weak.lock()) self->deliver(url, image, image ? Failure::kNone : Failure::kRefused);
          });
        });
      },
      maxDownloadBytes);
}

size_t ZQRImageLoader::removeLeftoverParts() {
  // A download cut short by the process's end (a kill, a crash) leaves its
  // part file; nothing else would ever remove it. Only the names downloads
  // give go, and nothing in a folder that is not the client's.
  size_t removed = 0;
  for (const fs::path& relative : {cacheRelative(), fs::path(kTemporaryRelative)}) {
    if (auto folder = OwnFolder::inSandbox(relative, OwnFolder::Open::kExisting)) removed += folder->removeFiles(isPartName);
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
    if (!isOwnName(it->path().filename().string())) continue;
    std::error_code sizeError;
    if (it->is_regular_file(sizeError) && !it->is_symlink(sizeError)) total += it->file_size(sizeError);
  }
  return total;
}

void ZQRImageLoader::clearDisk(std::function<void()> done) {
  // The loader's own files, links at their names as links; the folder and
  // whatever else stands in it stay.
  if (auto folder = OwnFolder::inSandbox(cacheRelative(), OwnFolder::Open::kExisting)) folder->removeFiles(isOwnName);
  post(std::move(done));
}

void ZQRImageLoader::removeExpiredDisk(std::function<void()> done) { post(std::move(done)); }

}  // namespace qf::network
