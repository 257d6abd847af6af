#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/runtime/Bundle.h"
#include "platform/runtime/Runtime.h"
#include "platform/ui/Image.h"
#include "tests/platform/ui/UiFixture.h"

namespace qf::uikit::test {
namespace {

namespace fs = std::filesystem;

void appendBig(std::string& bytes, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>((v >> shift) & 0xFF);
}

// The head of a PNG as a tool writes it: the signature, then the IHDR chunk
// (8 bits, truecolour with alpha unless told).
std::string pngHead(uint32_t width, uint32_t height, char colourType = 6) {
  std::string bytes("\x89PNG\r\n\x1a\n", 8);
  appendBig(bytes, 13);
  bytes += "IHDR";
  appendBig(bytes, width);
  appendBig(bytes, height);
  bytes += '\x08';
  bytes += colourType;
  bytes += std::string("\x00\x00\x00", 3);
  appendBig(bytes, 0);  // the checksum is not what the size is read from
  return bytes;
}

// A chunk of that type with `data`, its checksum left 0.
std::string pngChunk(const std::string& type, const std::string& data) {
  std::string bytes;
  appendBig(bytes, static_cast<uint32_t>(data.size()));
  bytes += type + data;
  appendBig(bytes, 0);
  return bytes;
}

class ResourceImagesTest : public UiFixture {
 protected:
  void SetUp() override {
    UiFixture::SetUp();
    saved_ = platform::Bundle::main().root();
    root_ = sandboxRoot() / "bundle";
    fs::create_directories(root_ / "Images" / "Wallet.bundle");
    platform::Bundle::main().setRoot(root_);
    platform::Runtime::clearReports();
  }
  void TearDown() override {
    platform::Bundle::main().setRoot(saved_);
    UiFixture::TearDown();
  }
  void write(const std::string& file, const std::string& bytes) {
    std::ofstream(root_ / "Images" / file, std::ios::binary) << bytes;
  }
  size_t warningsNaming(const std::string& text) const {
    size_t n = 0;
    for (const auto& r : platform::Runtime::reports())
      if (r.severity == platform::Runtime::Severity::Warning && r.message.find(text) != std::string::npos) ++n;
    return n;
  }

  fs::path root_;
  fs::path saved_;
};

TEST_F(ResourceImagesTest, ANamedImageHasTheSizeItsFileGivesOverTheScaleOfItsName) {
  struct Case {
    const char* file;
    std::string bytes;
    const char* name;
    Size size;
    double scale;
  } cases[] = {
      {"arrow@2x.png", pngHead(16, 26), "arrow", {8, 13}, 2},
      {"plain.png", pngHead(10, 4), "plain", {10, 4}, 1},
      {"big@3x.png", pngHead(30, 9), "big", {10, 3}, 3},
      {"odd@2x.png", pngHead(3, 5), "odd", {1.5, 2.5}, 2},
      {"Wallet.bundle/ABC@2x.png", pngHead(90, 64), "Wallet.bundle/ABC", {45, 32}, 2},
      // Unreadable: no size, and one warning for it however often it is asked.
      {"text.png", "<html>not a picture</html>", "text", {0, 0}, 1},
      {"short@2x.png", pngHead(8, 8).substr(0, 20), "short", {0, 0}, 2},
      {"empty.png", "", "empty", {0, 0}, 1},
      {"zero@2x.png", pngHead(0, 12), "zero", {0, 0}, 2},
      // A header claiming more pixels than the decoder takes is as unreadable.
      {"lying@2x.png", pngHead(12000, 12000), "lying", {0, 0}, 2},
      {"huge@2x.png", pngHead(100000, 100000), "huge", {0, 0}, 2},
      {"overflow.png", pngHead(0xFFFFFFFFu, 0xFFFFFFFFu), "overflow", {0, 0}, 1},
      {"at the bound@2x.png", pngHead(8000, 5000), "at the bound", {4000, 2500}, 2},
  };
  for (const auto& c : cases) write(c.file, c.bytes);
  for (int round = 0; round < 2; ++round) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.file);
      auto image = Image::named(c.name);
      ASSERT_TRUE(image);
      EXPECT_EQ(image->name(), c.name);
      EXPECT_EQ(image->size(), c.size);
      EXPECT_EQ(image->scale(), c.scale);
      EXPECT_FALSE(image->hasPixels());
      EXPECT_EQ(warningsNaming(c.file), c.size.width > 0 ? 0u : 1u);
    }
  }
  // Read once: a file changed later keeps the size first read.
  write("arrow@2x.png", pngHead(40, 40));
  EXPECT_EQ(Image::named("arrow")->size(), (Size{8, 13}));
  EXPECT_FALSE(Image::named("missing"));
  // A registered image still wins over the file.
  Image::registerNamed("arrow", Image::solid(Color::white(), {3, 3}));
  EXPECT_EQ(Image::named("arrow")->size(), (Size{3, 3}));
}

// A file known only by its head hides what is behind it when its colour
// type has no alpha and no chunk before the data gives a transparent colour.
TEST_F(ResourceImagesTest, AFilesHeadTellsWhetherItsPictureIsOpaque) {
  const std::string data = pngChunk("IDAT", "x");
  struct Case {
    const char* name;
    std::string bytes;
    bool opaque;
  } cases[] = {
      {"truecolour", pngHead(4, 4, 2) + pngChunk("gAMA", "abcd") + data, true},
      {"grey", pngHead(4, 4, 0) + data, true},
      {"palette", pngHead(4, 4, 3) + pngChunk("PLTE", "abc") + data, true},
      {"with alpha", pngHead(4, 4, 6) + data, false},
      {"grey with alpha", pngHead(4, 4, 4) + data, false},
      {"a transparent colour", pngHead(4, 4, 2) + pngChunk("tRNS", "abcdef") + data, false},
      {"a palette entry clear", pngHead(4, 4, 3) + pngChunk("PLTE", "abc") + pngChunk("tRNS", "a") + data, false},
      {"cut after its head", pngHead(4, 4, 2), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    write(std::string(c.name) + ".png", c.bytes);
    auto image = Image::named(c.name);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), (Size{4, 4}));
    EXPECT_EQ(image->drawsOpaque(), c.opaque);
  }
  // Pixels held speak for themselves.
  EXPECT_TRUE(Image::solid(Color::white(), {2, 2})->drawsOpaque());
  EXPECT_FALSE(Image::solid(Color::white(0.99), {2, 2})->drawsOpaque());
}

TEST_F(ResourceImagesTest, AnImageKnownOnlyByItsSizeTintsWithoutPixels) {
  write("arrow@2x.png", pngHead(8000, 5000));
  auto image = Image::named("arrow");
  ASSERT_TRUE(image);
  image->capInsets = {1, 2, 3, 4};
  auto tinted = image->tinted(Color::white());
  ASSERT_TRUE(tinted);
  EXPECT_EQ(tinted->size(), (Size{4000, 2500}));
  EXPECT_EQ(tinted->scale(), 2);
  EXPECT_FALSE(tinted->hasPixels()) << "no bitmap of that size";
  EXPECT_EQ(tinted->capInsets, image->capInsets);
  // An image with pixels is tinted pixel by pixel, its alpha kept.
  auto solid = Image::solid(Color{0, 0, 0, 0.5}, {2, 1}, 1)->tinted(Color::white());
  ASSERT_TRUE(solid->hasPixels());
  EXPECT_EQ(solid->bitmap().pixel(1, 0), (std::array<uint8_t, 4>{255, 255, 255, 128}));
}

// The app's own resources and the account kit's: each image there has a
// size, so no view sized by its image is invisible for want of one.
TEST_F(ResourceImagesTest, EveryImageOfTheAppsResourcesHasASize) {
  platform::Bundle::main().setRoot(saved_);
  size_t seen = 0;
  for (const char* folder : {"Images", "QuorLoginSDKResources"}) {
    const fs::path images = saved_ / folder;
    ASSERT_TRUE(fs::is_directory(images)) << images;
    for (const auto& entry : fs::recursive_directory_iterator(images)) {
      if (!entry.is_regular_file() || entry.path().extension() != ".png") continue;
      const std::string relative = fs::relative(entry.path(), saved_).generic_string();
      SCOPED_TRACE(relative);
      auto image = Image::resourceFile(relative, entry.path());
      ASSERT_TRUE(image);
      EXPECT_GE(image->size().width, 1) << "a placeholder of one pixel is no phone image";
      EXPECT_GE(image->size().height, 1);
      ++seen;
    }
  }
  EXPECT_GT(seen, 100u);
  EXPECT_EQ(platform::Runtime::reports().size(), 0u);
  struct Named {
    const char* name;
    Size size;
  } named[] = {{"disclosure-indicator", {8, 13}}, {"arrow1", {8, 13}}, {"home_nav_logo", {100, 24}},
               {"image_coupon_used", {60, 60}},   {"feedBack", {120, 100}}};
  for (const auto& n : named) EXPECT_EQ(Image::named(n.name)->size(), n.size) << n.name;
}

}  // namespace
}  // namespace qf::uikit::test
