/*
 * Runs ZQRImageLoader against a local test server and checks what reaches the view, the callback,
 * memory and the disk cache. A picture in memory is shown inside the call; otherwise the loader
 * looks on disk and then downloads, and the result arrives later, so the tests start a load and
 * pump until an Outcome has counted its callback. The fixture makes its loader the shared
 * uikit::ImageLoader, which is how ImageView::setImageUrl reaches it. Tests that need empty
 * memory, as after a restart, make a second loader over the same cache folder.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "network/ZQRImageLoader.h"
#include "platform/media/ImageCodec.h"
#include "platform/runtime/DispatchQueue.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "tests/support/net/NetworkCoreFixture.h"
#include "tests/support/net/ScopedTransportTimeout.h"
#include "tests/support/net/ServedPictures.h"
#include "tests/support/runtime/PersonFolder.h"

namespace qf::network {
namespace {

using testing::NetworkCoreFixture;

// A PNG the codec itself wrote, so the server serves real picture bytes.
std::string pngBytes() {
  // Other tests rely on the 4 x 3 size: the first checks the width, and the memory budget counts 4
  // * 3 * 4 = 48 bytes for it.
  auto image = uikit::Image::solid(uikit::Color::rgb(10, 20, 30), {4, 3});
  auto bytes = platform::media::ImageCodec::shared().encodePNG(*image);
  return std::string(bytes.begin(), bytes.end());
}

namespace fs = std::filesystem;

using qf::testing::PersonFolder;

// Names of the direct entries, folders included but not entered. Errors go to ec and end the loop,
// so a folder that does not exist gives an empty set, the same as an empty folder.
std::set<std::string> namesIn(const fs::path& folder) {
  std::set<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    names.insert(it->path().filename().string());
  }
  return names;
}

class ZQRImageLoaderTest : public NetworkCoreFixture {
 protected:
  // What a load's callback delivered. calls tells a callback that came with a null image from one
  // that has not come yet. The callbacks hold this by reference, so it has to outlive the load:
  // wait for it before it leaves scope.
  struct Outcome {
    int calls = 0;
    std::shared_ptr<uikit::Image> image;
    std::optional<uikit::ImageLoader::Failure> failure;  // only from loadTellingFailure
  };
  // Goes through the view, and so through the shared loader set in SetUp.
  void load(const std::shared_ptr<uikit::ImageView>& view, const std::string& url, Outcome& outcome) {
    view->setImageUrl(url, nullptr, [&outcome](std::shared_ptr<uikit::Image> image) {
      ++outcome.calls;
      outcome.image = std::move(image);
    });
  }
  // Asks the loader itself, because the callback given to setImageUrl carries no failure.
  void loadTellingFailure(const std::shared_ptr<uikit::ImageView>& view, const std::string& url,
                          std::shared_ptr<uikit::Image> placeholder, Outcome& outcome) {
    loader->loadImageTellingFailure(
        view, url, std::move(placeholder),
        [&outcome](std::shared_ptr<uikit::Image> image, uikit::ImageLoader::Failure failure) {
          ++outcome.calls;
          outcome.image = std::move(image);
          outcome.failure = failure;
        });
  }
  // True once the callback has come, with or without an image; callers check the image separately.
  // Pumping is what lets a callback due on the main queue run.
  bool wait(const Outcome& outcome) {
    return qf::testing::pumpUntil([&] { return outcome.calls > 0; });
  }
  void SetUp() override {
    NetworkCoreFixture::SetUp();
    uikit::ImageLoader::setShared(loader);
  }
  void TearDown() override {
    uikit::ImageLoader::setShared(nullptr);
    NetworkCoreFixture::TearDown();
  }
  // Built with the fixture object, before SetUp runs, and new for each test, so no picture in
  // memory passes from one test to the next.
  std::shared_ptr<ZQRImageLoader> loader = std::make_shared<ZQRImageLoader>();
};

// Two views ask for one address before the download has ended. They share a single request and end
// up with the same Image object, and a second loader then takes the picture from disk without
// asking the server again.
TEST_F(ZQRImageLoaderTest, PictureBytesBecomeAnImageOnceAndAreCached) {
  restServer().route("/ad.png", qf::testing::Reply::text(pngBytes(), "image/png"));
  const std::string url = restServer().baseUrl() + "/ad.png";
  // With 022 a plainly created file would be readable by group and others, so the 0600 and 0700
  // checks below show that the loader narrows the modes itself. The mask belongs to the whole
  // process, hence the restore.
  const mode_t previousMask = ::umask(022);
  // Handed straight to the loader, as the pages do, the view gets its picture.
  auto view = std::make_shared<uikit::ImageView>();
  loader->loadImage(view, url, nullptr, nullptr);
  // The address is set inside the call, before any bytes have come.
  EXPECT_EQ(view->imageUrl(), url);
  Outcome shared;
  auto other = std::make_shared<uikit::ImageView>();
  load(other, url, shared);
  ASSERT_TRUE(wait(shared));
  ASSERT_TRUE(shared.image);
  EXPECT_EQ(shared.image->size().width, 4);
  // Pointer comparison: both views hold the very object the callback received, not equal copies.
  EXPECT_EQ(view->image(), shared.image);
  EXPECT_EQ(other->image(), shared.image);
  EXPECT_NE(view->describeContent().find("image=4x3px url=\"" + url + "\""), std::string::npos)
      << view->describeContent();
  EXPECT_EQ(restServer().requestCount(), 1u) << "one download for both";
  EXPECT_TRUE(std::filesystem::exists(ZQRImageLoader::cacheFile(url)));
  EXPECT_GT(loader->diskCacheSize(), 0u);
  ::umask(previousMask);
  // Under a common umask, the owner's alone all the same.
  EXPECT_EQ(fs::status(ZQRImageLoader::cacheFile(url)).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(fs::status(ZQRImageLoader::cacheFile(url).parent_path()).permissions() & fs::perms::all,
            fs::perms::owner_all);

  // A fresh loader (a later start) finds it on disk.
  auto later = std::make_shared<ZQRImageLoader>();
  Outcome cached;
  later->loadImage(std::make_shared<uikit::ImageView>(), url, nullptr,
                   [&](std::shared_ptr<uikit::Image> image) {
                     ++cached.calls;
                     cached.image = image;
                   });
  ASSERT_TRUE(wait(cached));
  EXPECT_TRUE(cached.image);
  // The new loader's memory was empty, so an unchanged count means the picture came from the file.
  EXPECT_EQ(restServer().requestCount(), 1u);
}

TEST_F(ZQRImageLoaderTest, OpeningTheCacheRemovesThePartFilesOfAnEarlierRunAndKeepsItsPictures) {
  // A run killed during downloads leaves part files that nothing else removes.
  fs::create_directories(ZQRImageLoader::cacheDirectory());
  // Swept as well as the cache folder: a picture that cannot be kept on disk is downloaded here.
  const fs::path temporary = sandboxRoot() / "tmp";
  fs::create_directories(temporary);
  // Written by hand under the name the loader derives from the address, which makes it a disk hit;
  // img.example is never contacted.
  const fs::path kept = ZQRImageLoader::cacheFile("https://img.example/kept.png");
  std::ofstream(kept, std::ios::binary) << pngBytes();
  // A download in progress is named after its finished file plus ".part"; the transport may add a
  // ".part-N" of its own, as in the second row below.
  const auto part = [](const char* url) { return ZQRImageLoader::cacheFile(url).string() + ".part"; };
  struct Leftover {
    const char* name;
    fs::path path;
    const char* content;
  } leftovers[] = {
      {"a part file", part("https://img.example/a.png"), "x"},
      {"the transport's temporary of one", part("https://img.example/b.png") + ".part-7", "x"},
      {"an empty one", part("https://img.example/c.png"), ""},
      {"one of a picture not kept", temporary / fs::path(part("https://img.example/d.png")).filename(), "x"},
  };
  for (const auto& l : leftovers) std::ofstream(l.path, std::ios::binary) << l.content;
  // Names no download of the loader's gives stay, wherever they stand.
  const std::string notAPartName = fs::path(part("https://img.example/e.png") + ".tmp1").filename().string();
  const std::set<std::string> others = {"x.part", "film.part1.mkv", notAPartName};
  for (const auto& name : others) {
    std::ofstream(ZQRImageLoader::cacheDirectory() / name) << "mine";
    std::ofstream(temporary / name) << "mine";
  }

  // Made after the leftovers are in place, so that it meets them when it opens the cache. Its
  // first load is a disk hit, which rules out a download as the cause of the removal.
  auto later = std::make_shared<ZQRImageLoader>();
  Outcome cached;
  later->loadImage(std::make_shared<uikit::ImageView>(), "https://img.example/kept.png", nullptr,
                   [&](std::shared_ptr<uikit::Image> image) {
                     ++cached.calls;
                     cached.image = image;
                   });
  ASSERT_TRUE(wait(cached));
  EXPECT_TRUE(cached.image);
  for (const auto& l : leftovers)
    EXPECT_FALSE(fs::exists(l.path)) << l.name << ": gone when the cache opened, though nothing was downloaded";
  EXPECT_EQ(restServer().requestCount(), 0u);

  // Now a real download. Exact sets of names are compared below, so a part file it left behind
  // would show up too.
  restServer().route("/new.png", qf::testing::Reply::text(pngBytes(), "image/png"));
  Outcome fetched;
  later->loadImage(std::make_shared<uikit::ImageView>(), restServer().baseUrl() + "/new.png", nullptr,
                   [&](std::shared_ptr<uikit::Image> image) {
                     ++fetched.calls;
                     fetched.image = image;
                   });
  ASSERT_TRUE(wait(fetched));
  EXPECT_TRUE(fetched.image);
  std::set<std::string> expected = others;
  expected.insert(kept.filename().string());
  expected.insert(ZQRImageLoader::cacheFile(restServer().baseUrl() + "/new.png").filename().string());
  EXPECT_EQ(namesIn(ZQRImageLoader::cacheDirectory()), expected) << "finished pictures and others' files stay";
  EXPECT_EQ(namesIn(temporary), others);
}

// The cache folder is the client's own: a link at its name is replaced by a
// folder of the client's, one above it leaves no disk cache; either way the
// picture is shown and the person's folder is never changed or re-moded.
TEST_F(ZQRImageLoaderTest, ALinkAtOrAboveTheCacheFolderIsNeverFollowed) {
  restServer().route("/ad.png", qf::testing::Reply::text(pngBytes(), "image/png"));
  const std::string url = restServer().baseUrl() + "/ad.png";
  struct Case {
    const char* link;  // below the sandbox's root, to the person's folder
    // Whether the picture's file is in the cache afterwards: true only where the link stands at
    // the cache folder itself and can be replaced.
    bool kept;
  } cases[] = {{"Library/Caches/ImageCache", true}, {"Library/Caches", false}, {"Library", false}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    // Each case needs these names free for its own link. remove_all takes away a link without
    // following it, so the folder from the case before is not emptied through it.
    fs::remove_all(sandboxRoot() / "Library");
    fs::remove_all(sandboxRoot() / "tmp");
    PersonFolder person(sandboxRoot() / ("person" + std::to_string(++n)));
    // Only the parents are made; the last part of the path must be the link itself.
    fs::create_directories((sandboxRoot() / c.link).parent_path());
    fs::create_directory_symlink(person.path(), sandboxRoot() / c.link);
    const size_t asked = restServer().requestCount();

    // A new loader has nothing in memory, so each case goes through the disk check and the
    // download again.
    auto fresh = std::make_shared<ZQRImageLoader>();
    auto view = std::make_shared<uikit::ImageView>();
    Outcome outcome;
    fresh->loadImage(view, url, nullptr, [&](std::shared_ptr<uikit::Image> image) {
      ++outcome.calls;
      outcome.image = std::move(image);
    });
    ASSERT_TRUE(wait(outcome));
    ASSERT_TRUE(outcome.image);
    EXPECT_EQ(view->image(), outcome.image);
    EXPECT_EQ(restServer().requestCount(), asked + 1);
    person.expectUntouched();
    // symlink_status does not follow a link at the file's own name, but links higher up are still
    // resolved. For the two false cases the path therefore leads into the person's folder, and
    // nothing may have been written there.
    EXPECT_EQ(fs::is_regular_file(fs::symlink_status(ZQRImageLoader::cacheFile(url))), c.kept);
    if (c.kept) {
      EXPECT_FALSE(fs::is_symlink(ZQRImageLoader::cacheDirectory()));
      EXPECT_EQ(fs::status(ZQRImageLoader::cacheDirectory()).permissions() & fs::perms::all, fs::perms::owner_all);
    } else {
      // With no cache folder to use, the download lands in tmp and has to be gone once it is
      // decoded.
      EXPECT_EQ(namesIn(sandboxRoot() / "tmp"), std::set<std::string>{}) << "read, then removed";
    }
  }
}

// Clearing removes the loader's own names only, a link at one as a link;
// the folder and whatever else stands in it stay.
TEST_F(ZQRImageLoaderTest, ClearingTheDiskRemovesOnlyTheLoadersOwnFiles) {
  // Gives the file name the loader would use, so the entries below count as its own although no
  // download made them.
  const auto name = [](const char* url) { return ZQRImageLoader::cacheFile(url).filename().string(); };
  const std::string picture = name("https://img.example/a.png");
  const std::string part = name("https://img.example/b.png") + ".part";
  const std::string temporary = part + ".part-3";
  const std::string linkToFile = name("https://img.example/c.png");
  const std::string linkToFolder = name("https://img.example/d.png") + ".part";
  // A folder standing at one of the loader's names: it is neither removed nor emptied.
  const std::string folderAtOwnName = name("https://img.example/e.png");
  struct Case {
    const char* name;
    bool cacheIsLink;
  } cases[] = {{"links and a person's files inside", false}, {"the cache folder itself a link", true}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(ZQRImageLoader::cacheDirectory());
    PersonFolder person(sandboxRoot() / ("person" + std::to_string(++n)));
    const fs::path cache = ZQRImageLoader::cacheDirectory();
    fs::create_directories(cache.parent_path());
    if (c.cacheIsLink) {
      fs::create_directory_symlink(person.path(), cache);
    } else {
      fs::create_directories(cache / folderAtOwnName);
      std::ofstream(cache / folderAtOwnName / "inside") << "mine";
      std::ofstream(cache / picture, std::ios::binary) << pngBytes();
      std::ofstream(cache / part) << "12";
      std::ofstream(cache / temporary) << "345";
      std::ofstream(cache / "notes.txt") << "a person's file";
      std::ofstream(cache / "x.part") << "a person's file";
      // Two links at the loader's own names, one to a file and one to a folder. Clearing has to
      // remove the links and leave what they point to.
      fs::create_symlink(person.path() / "x.part", cache / linkToFile);
      fs::create_directory_symlink(person.path(), cache / linkToFolder);
      // The 5 is "12" plus "345", the part file and the temporary. Links, the folder and the
      // person's files add nothing.
      EXPECT_EQ(loader->diskCacheSize(), pngBytes().size() + 5) << "only the loader's own files count";
    }
    bool done = false;
    // Clearing ends after the call returns and reports through the callback, so the folder may
    // only be checked once done is set.
    loader->clearDisk([&] { done = true; });
    ASSERT_TRUE(qf::testing::pumpUntil([&] { return done; }));
    person.expectUntouched();
    if (c.cacheIsLink) {
      EXPECT_TRUE(fs::is_symlink(cache)) << "left, never followed";
    } else {
      // Picture, part file, temporary and both links are gone; the two foreign files and the
      // folder remain.
      EXPECT_EQ(namesIn(cache), (std::set<std::string>{"notes.txt", "x.part", folderAtOwnName}));
      EXPECT_TRUE(fs::exists(cache / folderAtOwnName / "inside"));
      EXPECT_EQ(loader->diskCacheSize(), 0u);
    }
  }
}

// One view asks for two addresses in turn. Both callbacks must come with their pictures, but the
// view may show only the second, whichever arrives first.
TEST_F(ZQRImageLoaderTest, TheLastAddressAskedForAViewWins) {
  restServer().route("/first.png", qf::testing::Reply::text(pngBytes(), "image/png"));
  // 2 x 5 against the first picture's 4 x 3, so a height of 5 identifies the second one.
  auto second = uikit::Image::solid(uikit::Color::white(), {2, 5});
  const auto bytes = platform::media::ImageCodec::shared().encodePNG(*second);
  restServer().route("/second.png", qf::testing::Reply::text(std::string(bytes.begin(), bytes.end()), "image/png"));
  const std::string first = restServer().baseUrl() + "/first.png";
  const std::string later = restServer().baseUrl() + "/second.png";
  struct Case {
    const char* name;
    bool firstArrivesFirst;  // the first picture is in memory before the second is asked
  } cases[] = {{"both on their way", false}, {"the first one kept", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each round starts with neither picture kept. clearDisk gets no callback here, so
    // runUntilIdle is what waits for it to finish.
    loader->clearMemory();
    loader->clearDisk(nullptr);
    runUntilIdle();
    auto view = std::make_shared<uikit::ImageView>();
    Outcome one, two;
    if (c.firstArrivesFirst) {
      // Loaded through another view, which puts the first picture in memory without touching the
      // view under test.
      load(std::make_shared<uikit::ImageView>(), first, one);
      ASSERT_TRUE(wait(one));
      // Reset, so that the wait below is for the load made for the view under test and not for
      // this one.
      one = {};
    }
    load(view, first, one);
    loader->loadImage(view, later, nullptr, [&two](std::shared_ptr<uikit::Image> image) {
      ++two.calls;
      two.image = std::move(image);
    });
    ASSERT_TRUE(qf::testing::pumpUntil([&] { return one.calls > 0 && two.calls > 0; }));
    ASSERT_TRUE(one.image && two.image);
    EXPECT_EQ(view->imageUrl(), later);
    // The image is dereferenced on the next line; being equal to two.image, which was checked
    // above, it cannot be null there.
    ASSERT_EQ(view->image(), two.image);
    EXPECT_EQ(view->image()->pixelHeight(), 5);
  }
}

// A view given a picture of its own (or none) while its download is on its
// way has stopped waiting: the late picture goes to those still waiting.
TEST_F(ZQRImageLoaderTest, APictureSetOrClearedWhileTheDownloadIsOnItsWayStays) {
  restServer().route("/late.png", qf::testing::Reply::text(pngBytes(), "image/png"));
  const std::string url = restServer().baseUrl() + "/late.png";
  struct Case {
    const char* name;
    std::shared_ptr<uikit::Image> own;
  } cases[] = {{"a local picture", uikit::Image::solid(uikit::Color::white(), {7, 7})}, {"cleared", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both rounds use the same address. Were it still kept in memory or on disk, the second round
    // would send no request and the wait for one below would fail.
    loader->clearMemory();
    loader->clearDisk(nullptr);
    runUntilIdle();
    auto view = std::make_shared<uikit::ImageView>();
    auto waiting = std::make_shared<uikit::ImageView>();
    Outcome mine, theirs;
    const size_t asked = restServer().requestCount();
    // The reply is held back, so the view can be changed at a known moment: after the request has
    // gone out and before the picture comes.
    restServer().hold();
    load(view, url, mine);
    load(waiting, url, theirs);
    // The loader looks on disk first, then downloads: the request is held.
    ASSERT_TRUE(qf::testing::pumpUntil([&] { return restServer().requestCount() > asked; }));
    view->setImage(c.own);
    // Setting a picture, or null, also empties the view's address, so it no longer names the
    // picture on its way.
    EXPECT_EQ(view->imageUrl(), "");
    restServer().release();
    ASSERT_TRUE(qf::testing::pumpUntil([&] { return mine.calls > 0 && theirs.calls > 0; }));
    ASSERT_TRUE(theirs.image);
    EXPECT_EQ(mine.image, theirs.image) << "the asker still hears how its download ended";
    // In the second case own is null: a cleared view has to stay empty.
    EXPECT_EQ(view->image(), c.own);
    EXPECT_EQ(waiting->image(), theirs.image);
  }
}

// What gives no image, and whether it is told as refused (it came and will
// be refused again) or as not had (it may come another time).
TEST_F(ZQRImageLoaderTest, WhatGivesNoImage) {
  using Failure = uikit::ImageLoader::Failure;
  struct Case {
    const char* name;
    qf::testing::Reply reply;
    Failure failure;
  };
  // The status decides before the content does: a 500 is kUnreachable although its body is a good
  // picture, while a reply that came through but cannot be decoded, an empty one included, is
  // kRefused.
  const std::vector<Case> cases = {
      {"not a picture", qf::testing::Reply::text("<html>", "text/html"), Failure::kRefused},
      {"server error", qf::testing::Reply::text(pngBytes(), "image/png", 500), Failure::kUnreachable},
      {"empty", qf::testing::Reply::text("", "image/png"), Failure::kRefused},
      {"past the decoder's bounds", qf::testing::Reply::text(qf::testing::lyingPng(12000, 12000), "image/png"),
       Failure::kRefused},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A path of its own for each case, so that no earlier reply or kept picture can answer for it.
    const std::string path = "/p" + std::to_string(++n);
    restServer().route(path, c.reply);
    const std::string url = restServer().baseUrl() + path;
    Outcome outcome;
    auto placeholder = uikit::Image::solid(uikit::Color::black(), {1, 1});
    auto view = std::make_shared<uikit::ImageView>();
    loadTellingFailure(view, url, placeholder, outcome);
    ASSERT_TRUE(wait(outcome));
    EXPECT_FALSE(outcome.image);
    EXPECT_EQ(outcome.failure, c.failure);
    // On failure the placeholder stays as the view's picture and is not handed to the callback,
    // which gets null.
    EXPECT_EQ(view->image(), placeholder);
    EXPECT_FALSE(std::filesystem::exists(ZQRImageLoader::cacheFile(url)));
  }
}

// A picture whose server accepts and never answers is not waited for for
// ever: the transport's default ends it, and the view keeps its placeholder
// as for any picture that could not be had.
TEST_F(ZQRImageLoaderTest, APictureWhoseServerNeverAnswersFailsAtTheTransportsDefault) {
  // Shortens the transport's default for this test, which would otherwise last as long as the
  // normal one.
  qf::testing::ScopedTransportTimeout quiet(1);
  // No route is set, since a held server never gets as far as answering.
  restServer().hold();
  const std::string url = restServer().baseUrl() + "/silent.png";
  Outcome outcome;
  auto placeholder = uikit::Image::solid(uikit::Color::black(), {1, 1});
  auto view = std::make_shared<uikit::ImageView>();
  loadTellingFailure(view, url, placeholder, outcome);
  ASSERT_TRUE(wait(outcome));
  // The load has already ended by itself; this lets the server finish with the request it still
  // holds.
  restServer().release();
  EXPECT_FALSE(outcome.image);
  EXPECT_EQ(outcome.failure, uikit::ImageLoader::Failure::kUnreachable) << "tried again another time";
  EXPECT_EQ(view->image(), placeholder);
  EXPECT_FALSE(std::filesystem::exists(ZQRImageLoader::cacheFile(url)));
}

TEST_F(ZQRImageLoaderTest, ADownloadStopsAtItsLimitAndLeavesNothing) {
  // Set before any load. The small picture has to fit within 1000 bytes and the 5000-byte body
  // must not.
  loader->maxDownloadBytes = 1000;
  struct Case {
    const char* path;
    // The least size of the body: 0 leaves the PNG as it is, 5000 pads it. The padded body would
    // still decode if it came whole, so only the limit can explain a refusal.
    size_t bytes;
    bool image;
  } cases[] = {{"/small.png", 0, true}, {"/large.png", 5000, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    std::string body = pngBytes();
    // Trailing bytes after the picture's end are ignored by the decoder.
    if (c.bytes > body.size()) body.append(c.bytes - body.size(), '\0');
    restServer().route(c.path, qf::testing::Reply::text(body, "image/png"));
    const std::string url = restServer().baseUrl() + c.path;
    Outcome outcome;
    loadTellingFailure(std::make_shared<uikit::ImageView>(), url, nullptr, outcome);
    ASSERT_TRUE(wait(outcome));
    // Image and failure go together: kNone comes with a picture, any other value with null.
    EXPECT_EQ(outcome.image != nullptr, c.image);
    // Past the limit it came, and would be too large again.
    EXPECT_EQ(outcome.failure, c.image ? uikit::ImageLoader::Failure::kNone : uikit::ImageLoader::Failure::kRefused);
    EXPECT_EQ(std::filesystem::exists(ZQRImageLoader::cacheFile(url)), c.image);
    // Checked in both cases: the part file is gone after a finished download as well as after one
    // that was stopped.
    EXPECT_FALSE(std::filesystem::exists(ZQRImageLoader::cacheFile(url).string() + ".part"));
  }
}

// A codec that notes where it decodes.
class WhereCodec : public platform::media::ImageCodec {
 public:
  // Counts, then leaves the work to the real codec, so the pictures stay usable and the loader
  // behaves as it does without this class.
  std::shared_ptr<uikit::Image> decode(const std::vector<uint8_t>& bytes, double scale) override {
    ++decodes;
    if (platform::DispatchQueue::isMainQueue()) ++onMainQueue;
    return ImageCodec::decode(bytes, scale);
  }
  // Written wherever the decoding happens, so the test reads them only after the callbacks of both
  // loads have come.
  int decodes = 0;
  int onMainQueue = 0;
};

TEST_F(ZQRImageLoaderTest, PicturesAreDecodedOffTheMainQueueAndHandedOverOnIt) {
  auto codec = std::make_shared<WhereCodec>();
  // Replaces the codec for the whole process, so pngBytes() on the next line encodes through it
  // too. Only decode is counted.
  platform::media::ImageCodec::setShared(codec);
  restServer().route("/a.png", qf::testing::Reply::text(pngBytes(), "image/png"));
  const std::string url = restServer().baseUrl() + "/a.png";
  bool deliveredOnMain = false;
  Outcome fetched;
  loader->loadImage(std::make_shared<uikit::ImageView>(), url, nullptr, [&](std::shared_ptr<uikit::Image> image) {
    // Noted inside the callback, the one place where the delivering queue can be seen.
    deliveredOnMain = platform::DispatchQueue::isMainQueue();
    ++fetched.calls;
    fetched.image = image;
  });
  ASSERT_TRUE(wait(fetched));
  EXPECT_TRUE(fetched.image);
  EXPECT_TRUE(deliveredOnMain);

  // From disk, at a later start.
  auto later = std::make_shared<ZQRImageLoader>();
  Outcome cached;
  later->loadImage(std::make_shared<uikit::ImageView>(), url, nullptr, [&](std::shared_ptr<uikit::Image> image) {
    ++cached.calls;
    cached.image = image;
  });
  // Nothing has been pumped since the call, so a count above 0 could only come from a callback run
  // inside it.
  EXPECT_EQ(cached.calls, 0) << "a disk hit is not decoded inside the call";
  ASSERT_TRUE(wait(cached));
  EXPECT_TRUE(cached.image);
  // The shared codec is reset before the counters are checked; the local pointer keeps this one
  // alive for reading them.
  platform::media::ImageCodec::setShared(nullptr);
  // At least one decode for the download and one for the disk hit, so the check below cannot pass
  // merely because nothing was decoded.
  EXPECT_GE(codec->decodes, 2);
  EXPECT_EQ(codec->onMainQueue, 0);
}

// The budget holds two pictures of 48 bytes. a and b fill its 96 bytes, showing a again makes b
// the oldest, and c would bring the total to 144, so b is dropped while a and c stay.
TEST_F(ZQRImageLoaderTest, MemoryKeepsPicturesWithinItsBudgetDroppingTheLeastRecentlyUsed) {
  const size_t onePicture = 4 * 3 * 4;  // pngBytes() decodes to 4 x 3 pixels
  loader->memoryBudgetBytes = 2 * onePicture;
  auto urlOf = [&](const std::string& name) { return restServer().baseUrl() + "/" + name + ".png"; };
  for (const char* name : {"a", "b", "c"}) restServer().route(std::string("/") + name + ".png",
                                                              qf::testing::Reply::text(pngBytes(), "image/png"));
  // An ASSERT that fails in here leaves only the lambda; the test itself goes on.
  auto fetch = [&](const std::string& name) {
    Outcome outcome;
    load(std::make_shared<uikit::ImageView>(), urlOf(name), outcome);
    ASSERT_TRUE(wait(outcome));
    ASSERT_TRUE(outcome.image);
  };
  // A picture kept in memory is shown inside the call; any other arrives later.
  auto shownAtOnce = [&](const std::string& name) {
    auto view = std::make_shared<uikit::ImageView>();
    view->setImageUrl(urlOf(name), nullptr, nullptr);
    return view->image() != nullptr;
  };
  fetch("a");
  fetch("b");
  EXPECT_TRUE(shownAtOnce("a"));  // now the most recent
  fetch("c");
  EXPECT_EQ(loader->memoryBytes(), 2 * onePicture);
  EXPECT_TRUE(shownAtOnce("a"));
  EXPECT_TRUE(shownAtOnce("c"));
  // Asked last, because the miss starts loading b again, and b coming back could push out one of
  // the pictures checked above.
  EXPECT_FALSE(shownAtOnce("b"));

  // A picture larger than the whole budget is delivered but not kept.
  loader->memoryBudgetBytes = onePicture - 1;
  // Empties memory so that a has to be loaded again under the smaller budget of 47 bytes. The load
  // of b started above may still end in the meantime, but it does not fit either.
  loader->clearMemory();
  // fetch itself checks that a picture is delivered; the next line checks that it was not kept.
  fetch("a");
  EXPECT_EQ(loader->memoryBytes(), 0u);
}

}  // namespace
}  // namespace qf::network
