/*
 * Checks that pictures survive encoding and decoding, that a redraw gives the size asked for, and
 * that damaged, oversized or foreign input yields a null image. Most tests build a small synthetic
 * bitmap, encode it with the codec and decode the bytes again, so no sample pictures are needed.
 * The limits on progressive JPEGs need an exact number of scans, so those inputs are written with
 * libjpeg directly. Each test makes its own codec; the one thing set outside it is the runtime's
 * report sink, which a single test installs and takes out again.
 */
#include <gtest/gtest.h>

// jpeglib.h needs size_t and FILE declared first.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <jpeglib.h>
#include <vector>

#include "platform/media/ImageCodec.h"
#include "platform/runtime/Runtime.h"

namespace qf::platform::media {
namespace {

// Red follows x and green follows y, so a swapped axis or channel shows up in a comparison. The
// division is by the size, not by the size less one, so the ramp stops short of 255: for a width
// of 37 the last column holds 36 * 255 / 37 = 248.
uikit::Bitmap gradient(int w, int h, bool alpha) {
  uikit::Bitmap b(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      b.setPixel(x, y, {static_cast<uint8_t>(x * 255 / w), static_cast<uint8_t>(y * 255 / h), 128,
                        static_cast<uint8_t>(alpha ? (x + y) % 256 : 255)});
  return b;
}

TEST(ImageCodecTest, PngRoundTripsPixelsExactly) {
  ImageCodec codec;
  auto image = uikit::Image::fromBitmap(gradient(37, 21, true));
  // Alpha runs from 0 in the corner to 36 + 20 = 56 here, so even nearly transparent pixels have
  // to come back unchanged.
  auto bytes = codec.encodePNG(*image);
  ASSERT_GT(bytes.size(), 8u);
  auto back = codec.decode(bytes, 2);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->bitmap(), image->bitmap());
  // 37 pixels at scale 2 make 18.5 points: the point size keeps its fraction.
  EXPECT_EQ(back->size().width, 18.5);
  EXPECT_EQ(back->scale(), 2);
}

TEST(ImageCodecTest, JpegRoundTripsCloselyAndFlattensAlpha) {
  ImageCodec codec;
  auto image = uikit::Image::fromBitmap(gradient(64, 48, false));
  auto bytes = codec.encodeJPEG(*image, 1.0);
  // Stops the test before the marker bytes are indexed. 0xFF 0xD8 opens every JPEG stream.
  ASSERT_GE(bytes.size(), 3u);
  EXPECT_EQ(bytes[0], 0xFF);
  EXPECT_EQ(bytes[1], 0xD8);
  auto back = codec.decode(bytes);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->pixelWidth(), 64);
  ASSERT_EQ(back->pixelHeight(), 48);
  EXPECT_TRUE(back->isOpaque());
  auto a = image->bitmap().pixel(40, 30), b = back->bitmap().pixel(40, 30);
  // JPEG is lossy even at quality 1.0, hence the tolerance. The source pixel is 40 * 255 / 64 =
  // 159 red, 30 * 255 / 48 = 159 green and 128 blue; alpha is left out, as the opacity check
  // covers it.
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(a[k], b[k], 8);
  EXPECT_LT(codec.encodeJPEG(*image, 0.1).size(), bytes.size());
}

TEST(ImageCodecTest, RedrawMakesAScaleOneBitmapOfThePointSize) {
  ImageCodec codec;
  auto image = uikit::Image::fromBitmap(gradient(200, 100, false), 2);  // 100 x 50 points
  // 0.3f is slightly above 0.3, so the products land just over 30 and 15. A redraw that rounded up
  // would give 31 x 16.
  auto small = codec.redraw(*image, {image->size().width * 0.3f, image->size().height * 0.3f});
  ASSERT_TRUE(small);
  EXPECT_EQ(small->pixelWidth(), 30);
  EXPECT_EQ(small->pixelHeight(), 15);
  EXPECT_EQ(small->scale(), 1);
  auto solid = uikit::Image::solid(uikit::Color::rgb(10, 200, 30), {9, 9});
  auto shrunk = codec.redraw(*solid, {3, 3});
  // The centre of the 3 x 3 result: scaling a single colour must not blend in anything from
  // outside the picture.
  EXPECT_EQ(shrunk->bitmap().pixel(1, 1), (std::array<uint8_t, 4>{10, 200, 30, 255}));
  EXPECT_FALSE(codec.redraw(*image, {0, 10}));
  EXPECT_FALSE(codec.redraw(*image, {1e9, 1e9}));
}

// A valid progressive grey JPEG of exactly `scans` scans: the DC scan, then
// one coefficient band after another sent in two successive-approximation
// passes, as far as the count asks.
std::vector<uint8_t> progressiveJpeg(int scans, unsigned width = 32, unsigned height = 32) {
  // One DC scan and two passes for each of the 63 AC coefficients allow 127 scans at most; a
  // higher count still gives 127. For 10, the DC scan and bands 1 to 4 make 9, and the first pass
  // of band 5 is the tenth.
  std::vector<jpeg_scan_info> script;
  script.push_back({1, {0}, 0, 0, 0, 0});
  for (int band = 1; band <= 63 && static_cast<int>(script.size()) < scans; ++band) {
    // The first pass holds back the lowest bit and the second sends it. A script ending between
    // the two is still valid, only less precise, which is what allows even counts.
    script.push_back({1, {0}, band, band, 0, 1});
    if (static_cast<int>(script.size()) < scans) script.push_back({1, {0}, band, band, 1, 0});
  }
  jpeg_compress_struct cinfo;
  jpeg_error_mgr err;
  // The error manager has to be in place before the create call, which may already report through
  // it.
  cinfo.err = jpeg_std_error(&err);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = width;
  cinfo.image_height = height;
  cinfo.input_components = 1;
  cinfo.in_color_space = JCS_GRAYSCALE;
  // The defaults depend on the input colour space set above and also clear any scan script, so the
  // script is assigned only afterwards. It must stay alive until compression finishes.
  jpeg_set_defaults(&cinfo);
  cinfo.scan_info = script.data();
  cinfo.num_scans = static_cast<int>(script.size());
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<uint8_t> row(width);
  while (cinfo.next_scanline < cinfo.image_height) {
    for (unsigned x = 0; x < width; ++x) row[x] = static_cast<uint8_t>((x * 7 + cinfo.next_scanline * 3) % 256);
    JSAMPROW p = row.data();
    jpeg_write_scanlines(&cinfo, &p, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  // The buffer and size are final only once compression has finished. libjpeg allocated the memory
  // with malloc and destroying the compressor does not release it, so it is copied and then freed
  // here.
  std::vector<uint8_t> out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

TEST(ImageCodecTest, AProgressiveJpegOfTooManyScansIsRefused) {
  ImageCodec codec;
  struct Case {
    // The cap is tested on both sides, then with the longest script the helper can write.
    int scans;
    bool decodes;
  } cases[] = {{10, true}, {ImageCodec::kMaxJpegScans, true}, {ImageCodec::kMaxJpegScans + 1, false}, {127, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scans);
    auto image = codec.decode(progressiveJpeg(c.scans));
    EXPECT_EQ(image != nullptr, c.decodes);
    if (image) {
      EXPECT_EQ(image->pixelWidth(), 32);
    }
  }
}

TEST(ImageCodecTest, AProgressiveJpegIsBoundedByPixelsTimesScans) {
  // Under the scan cap, but each scan passes over the whole picture: a large
  // picture of many scans once cost every start seconds and hundreds of
  // megabytes. 4096 x 1024 pixels: 95 scans stay under the ceiling, 96 pass it.
  ImageCodec codec;
  const uint64_t pixels = 4096 * 1024;
  // These two pin the ceiling between 398,458,880 and 402,653,184 pixel passes. If the constant
  // moves out of that range, the test stops here and the cases below need new counts.
  ASSERT_LE(pixels * 95, ImageCodec::kMaxJpegPixelScans);
  ASSERT_GT(pixels * 96, ImageCodec::kMaxJpegPixelScans);
  struct Case {
    int scans;
    unsigned width;
    unsigned height;
    bool decodes;
  } cases[] = {
      {ImageCodec::kMaxJpegScans, 32, 32, true},
      {10, 4096, 1024, true},
      {95, 4096, 1024, true},
      {96, 4096, 1024, false},
      {ImageCodec::kMaxJpegScans, 4096, 1024, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.scans) + " scans of " + std::to_string(c.width) + "x" + std::to_string(c.height));
    auto image = codec.decode(progressiveJpeg(c.scans, c.width, c.height));
    EXPECT_EQ(image != nullptr, c.decodes);
    if (image) {
      EXPECT_EQ(image->pixelWidth(), static_cast<int>(c.width));
    }
  }
}

TEST(ImageCodecTest, DamagedOrForeignBytesGiveNothing) {
  ImageCodec codec;
  auto png = codec.encodePNG(*uikit::Image::fromBitmap(gradient(16, 16, false)));
  auto jpeg = codec.encodeJPEG(*uikit::Image::fromBitmap(gradient(16, 16, false)), 0.8);
  // A PNG header claiming 100000 x 100000 pixels.
  std::vector<uint8_t> huge(png.begin(), png.begin() + 33);
  // Width sits at offset 16 and height at 20, both big-endian: 0x000186A0 is 65536 + 34464 =
  // 100000.
  huge[16] = 0, huge[17] = 1, huge[18] = 0x86, huge[19] = 0xA0;
  huge[20] = 0, huge[21] = 1, huge[22] = 0x86, huge[23] = 0xA0;
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
  } cases[] = {{"empty", {}},
               {"text", {'h', 'e', 'l', 'l', 'o'}},
               {"png cut", std::vector<uint8_t>(png.begin(), png.begin() + static_cast<long>(png.size() / 2))},
               {"jpeg cut", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + 20)},
               {"huge", huge}};
  for (const auto& c : cases) EXPECT_FALSE(codec.decode(c.bytes)) << c.name;
  // The bytes are good, so only the zero scale can be the cause of the refusal.
  EXPECT_FALSE(codec.decode(png, 0));
}

// A damaged picture is an everyday input: the decoder's complaint goes to
// the reports, never straight to the terminal.
TEST(ImageCodecTest, PngErrorsGoToTheReportsNotStandardError) {
  ImageCodec codec;
  auto png = codec.encodePNG(*uikit::Image::fromBitmap(gradient(16, 16, false)));
  std::vector<uint8_t> badCrc = png;
  // Offset 29 follows the 8-byte signature, the chunk's length and type (8) and its 13 data bytes.
  badCrc[29] ^= 0xFF;  // the header chunk's checksum
  std::vector<Runtime::Report> reports;
  Runtime::setReportSink([&](const Runtime::Report& r) { reports.push_back(r); });
  for (const auto& bytes : {std::vector<uint8_t>(png.begin(), png.begin() + static_cast<long>(png.size() / 2)), badCrc}) {
    // Emptied for each input, so that the count of one below belongs to this decode alone.
    reports.clear();
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(codec.decode(bytes));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].severity, Runtime::Severity::Warning);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(reports[0].message.rfind("PNG: ", 0), 0u) << reports[0].message;
  }
  Runtime::setReportSink(nullptr);
}

TEST(ImageCodecTest, FilesAreReadOnlyWhenRegular) {
  ImageCodec codec;
  // The process id keeps test programs running at the same time out of each other's folder.
  auto dir = std::filesystem::temp_directory_path() / ("qf-codec-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  auto bytes = codec.encodePNG(*uikit::Image::fromBitmap(gradient(5, 4, false)));
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before it is read back.
  std::ofstream(dir / "a.png", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                        static_cast<std::streamsize>(bytes.size()));
  auto image = codec.decodeFile(dir / "a.png");
  ASSERT_TRUE(image);
  EXPECT_EQ(image->pixelWidth(), 5);
  // The folder exists but is not a regular file, a different refusal from the missing path below.
  EXPECT_FALSE(codec.decodeFile(dir));
  EXPECT_FALSE(codec.decodeFile(dir / "missing.png"));
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace qf::platform::media
