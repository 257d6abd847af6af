/*
 * Turns PNG and JPEG bytes into RGBA bitmaps and back through libpng and libjpeg, and scales
 * images by averaging. The public methods check sizes and signatures, then hand over to one
 * function per format and direction. Both libraries report fatal errors by a long jump to the
 * setjmp of the running function, which frees the library's state and returns nothing. Callers
 * reach the codec through a replaceable shared slot guarded by a mutex.
 */
#include "platform/media/ImageCodec.h"

#include <png.h>
// jpeglib.h needs size_t and FILE declared first.
#include <cstdio>
#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstring>
#include <fstream>
#include <mutex>

#include "platform/runtime/Runtime.h"

namespace qf::platform::media {
namespace {

std::mutex& slotMutex() {
  static std::mutex m;
  return m;
}
// Never holds null, since setShared swaps a null for a new codec; shared() can therefore
// dereference it unchecked.
std::shared_ptr<ImageCodec>& slot() {
  static std::shared_ptr<ImageCodec> codec = std::make_shared<ImageCodec>();
  return codec;
}

// The decoders pass sides of 32 bits, whose product fits in 64. A zero side is refused here,
// before a bitmap is made.
bool sizeAllowed(uint64_t w, uint64_t h) { return w > 0 && h > 0 && w * h <= ImageCodec::kMaxPixels; }

// PNG.

struct PngReader {
  // Borrowed: the vector must outlive the reading.
  const std::vector<uint8_t>* bytes;
  size_t pos = 0;
};

void pngRead(png_structp png, png_bytep out, png_size_t n) {
  auto* r = static_cast<PngReader*>(png_get_io_ptr(png));
  // png_error does not return; it ends in pngFail, so the copy below never runs past the end of
  // the input.
  if (r->pos + n > r->bytes->size()) png_error(png, "truncated");
  std::memcpy(out, r->bytes->data() + r->pos, n);
  r->pos += n;
}

// Warnings are dropped and the work goes on; only errors are reported.
void pngWarn(png_structp, png_const_charp) {}
// libpng would print its error on standard error and end the process on
// return: ours goes to the reports, then back to the decoder's setjmp.
[[noreturn]] void pngFail(png_structp png, png_const_charp message) {
  Runtime::report(Runtime::Severity::Warning, std::string("PNG: ") + (message ? message : "unknown error"));
  png_longjmp(png, 1);
}

std::optional<uikit::Bitmap> decodePng(const std::vector<uint8_t>& bytes) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngFail, pngWarn);
  if (!png) return std::nullopt;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return std::nullopt;
  }
  PngReader reader{&bytes};

  // Both are declared ahead of setjmp, so a jump back does not leave their scope and the ordinary
  // return releases them.
  std::optional<uikit::Bitmap> result;
  std::vector<png_bytep> rows;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return std::nullopt;
  }
  png_set_read_fn(png, &reader, pngRead);
  png_read_info(png, info);
  png_uint_32 w = png_get_image_width(png, info), h = png_get_image_height(png, info);
  // Refused from the header alone, before memory for the pixels is taken. The jump lands in the
  // setjmp branch above, which frees both structs.
  if (!sizeAllowed(w, h)) png_error(png, "size");
  // These settings bring palette, grey and 16-bit pictures to one layout, four bytes of RGBA, with
  // 0xFF as alpha where the file has none. They must stand before png_read_update_info, which
  // works them into the row size checked next.
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  // The row pointers below assume exactly four bytes a pixel, 400 for a row of 100; longer rows
  // would run into the next one and, at the last, past the bitmap.
  if (png_get_rowbytes(png, info) != static_cast<size_t>(w) * 4) png_error(png, "layout");
  result.emplace(static_cast<int>(w), static_cast<int>(h));
  uikit::Bitmap* out = &*result;
  rows.resize(h);
  // libpng writes straight into the bitmap, without a copy: with a width of 100, row 2 starts at
  // byte 800.
  for (png_uint_32 y = 0; y < h; ++y) rows[y] = out->rgba.data() + static_cast<size_t>(y) * w * 4;
  png_read_image(png, rows.data());
  // Reads on to the end of the file, so one cut off after its pixels still fails as a whole.
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return result;
}

void pngWrite(png_structp png, png_bytep data, png_size_t n) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}
// Does nothing, as the bytes are already in the vector, but must be given: without it libpng's
// default flush would treat the vector as a FILE.
void pngFlush(png_structp) {}

std::vector<uint8_t> encodePngBitmap(const uikit::Bitmap& bitmap) {
  std::vector<uint8_t> out;
  if (!bitmap.valid()) return out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngFail, pngWarn);
  if (!png) return out;
  png_infop info = png_create_info_struct(png);
  // With no info struct the test stops before setjmp, and only the write struct is freed. After an
  // error an empty vector is returned, not the part written so far.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    return {};
  }
  png_set_write_fn(png, &out, pngWrite, pngFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(bitmap.width), static_cast<png_uint_32>(bitmap.height), 8,
               PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < bitmap.height; ++y)
    png_write_row(png, const_cast<png_bytep>(bitmap.rgba.data() + static_cast<size_t>(y) * bitmap.width * 4));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// JPEG.

struct JpegError {
  // Must stay the first member: jpegFail casts the library's pointer to `mgr` back to the whole
  // struct.
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

// The library requires that this never returns. Unlike pngFail it reports nothing; the caller sees
// only the empty result.
void jpegFail(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<JpegError*>(cinfo->err)->jump, 1); }
void jpegMessage(j_common_ptr) {}

// The library reports its progress as it reads; past either limit the
// decode ends the way any damaged picture does.
void jpegProgress(j_common_ptr cinfo) {
  if (!cinfo->is_decompressor) return;
  auto* decompress = reinterpret_cast<j_decompress_ptr>(cinfo);
  // Counts as one scan before the first has begun, as a factor of zero would let a picture of any
  // size pass. For 4000 by 3000 pixels, 33 scans make 396 million and pass; the 34th makes 408
  // million and ends the decode.
  const uint64_t scans = static_cast<uint64_t>(std::max(decompress->input_scan_number, 1));
  const uint64_t pixels = static_cast<uint64_t>(decompress->image_width) * decompress->image_height;
  if (decompress->input_scan_number > ImageCodec::kMaxJpegScans || pixels * scans > ImageCodec::kMaxJpegPixelScans)
    jpegFail(cinfo);
}

std::optional<uikit::Bitmap> decodeJpeg(const std::vector<uint8_t>& bytes) {
  jpeg_decompress_struct cinfo;
  JpegError err;
  // Fills in every handler, so our two replacements must come after it.
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = jpegFail;
  err.mgr.output_message = jpegMessage;
  std::optional<uikit::Bitmap> result;
  std::vector<uint8_t> row;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return std::nullopt;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_progress_mgr progress{};
  progress.progress_monitor = jpegProgress;
  // Must follow jpeg_create_decompress, which clears the struct apart from a few fields such as
  // `err`.
  cinfo.progress = &progress;
  jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
  // The size is judged before jpeg_start_decompress, where the library takes its working memory
  // and reads the scans of a progressive file.
  if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK || !sizeAllowed(cinfo.image_width, cinfo.image_height)) {
    jpeg_destroy_decompress(&cinfo);
    return std::nullopt;
  }
  // Set after the header is read, as that call chooses its own default. Grey is widened to RGB; a
  // picture the library cannot convert, such as CMYK, ends in jpegFail.
  cinfo.out_color_space = JCS_RGB;
  jpeg_start_decompress(&cinfo);
  result.emplace(static_cast<int>(cinfo.output_width), static_cast<int>(cinfo.output_height));
  row.resize(static_cast<size_t>(cinfo.output_width) * 3);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW p = row.data();
    // Taken before the read, which moves output_scanline on.
    size_t y = cinfo.output_scanline;
    jpeg_read_scanlines(&cinfo, &p, 1);
    // Three bytes a pixel become four: pixel 5 is read from bytes 15 to 17 of `row` and written to
    // 20 to 22, with its alpha at 23.
    uint8_t* dst = result->rgba.data() + y * cinfo.output_width * 4;
    for (size_t x = 0; x < cinfo.output_width; ++x) {
      dst[x * 4] = row[x * 3];
      dst[x * 4 + 1] = row[x * 3 + 1];
      dst[x * 4 + 2] = row[x * 3 + 2];
      dst[x * 4 + 3] = 0xFF;
    }
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return result;
}

std::vector<uint8_t> encodeJpegBitmap(const uikit::Bitmap& bitmap, double quality) {
  if (!bitmap.valid()) return {};
  jpeg_compress_struct cinfo;
  JpegError err;
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = jpegFail;
  err.mgr.output_message = jpegMessage;
  // A null buffer makes jpeg_mem_dest allocate its own with malloc and leave the freeing to us.
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  std::vector<uint8_t> row(static_cast<size_t>(bitmap.width) * 3);
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return {};
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(bitmap.width);
  cinfo.image_height = static_cast<JDIMENSION>(bitmap.height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  jpeg_set_defaults(&cinfo);
  // Must follow jpeg_set_defaults, which sets a quality of its own. 0.9 becomes 90, and 1.7 is
  // held to 100.
  jpeg_set_quality(&cinfo, static_cast<int>(std::lround(std::clamp(quality, 0.0, 1.0) * 100)), TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    const uint8_t* src = bitmap.rgba.data() + static_cast<size_t>(cinfo.next_scanline) * bitmap.width * 4;
    // Transparent pixels are drawn over white, as a picture without alpha shows them.
    for (int x = 0; x < bitmap.width; ++x) {
      // Colours are taken as not premultiplied by alpha. A value of 100 at alpha 128 gives (12800
      // + 32385) / 255 = 177; at alpha 0 the result is 255.
      unsigned a = src[x * 4 + 3];
      for (int k = 0; k < 3; ++k) row[x * 3 + k] = static_cast<uint8_t>((src[x * 4 + k] * a + 255 * (255 - a)) / 255);
    }
    JSAMPROW p = row.data();
    jpeg_write_scanlines(&cinfo, &p, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  // Copied, since a vector cannot take over memory that came from malloc.
  std::vector<uint8_t> out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

}  // namespace

ImageCodec& ImageCodec::shared() {
  std::lock_guard<std::mutex> lock(slotMutex());
  return *slot();
}

void ImageCodec::setShared(std::shared_ptr<ImageCodec> codec) {
  std::lock_guard<std::mutex> lock(slotMutex());
  slot() = codec ? std::move(codec) : std::make_shared<ImageCodec>();
}

std::shared_ptr<uikit::Image> ImageCodec::decode(const std::vector<uint8_t>& bytes, double scale) {
  // Written as a negation so that a NaN scale is refused too.
  if (bytes.empty() || bytes.size() > kMaxInputBytes || !(scale > 0)) return nullptr;
  static const uint8_t pngSig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::optional<uikit::Bitmap> bitmap;
  if (bytes.size() >= 8 && std::memcmp(bytes.data(), pngSig, 8) == 0) {
    bitmap = decodePng(bytes);
  } else if (bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) {
    bitmap = decodeJpeg(bytes);
  }
  // Empty after a failed decode, and also when the bytes carry neither signature.
  if (!bitmap) return nullptr;
  return uikit::Image::fromBitmap(std::move(*bitmap), scale);
}

std::shared_ptr<uikit::Image> ImageCodec::decodeFile(const std::filesystem::path& path, double scale) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return nullptr;
  auto size = std::filesystem::file_size(path, ec);
  if (ec || size == 0 || size > kMaxInputBytes) return nullptr;
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  // Also catches a file that could not be opened, or that has become shorter since its size was
  // taken.
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) return nullptr;
  return decode(bytes, scale);
}

std::shared_ptr<uikit::Image> ImageCodec::redraw(const uikit::Image& image, uikit::Size points) {
  // Half a point is the least that rounds to a whole pixel; the negated form refuses NaN as well.
  if (!(points.width >= 0.5) || !(points.height >= 0.5)) return nullptr;
  auto w = static_cast<int64_t>(std::lround(points.width)), h = static_cast<int64_t>(std::lround(points.height));
  if (!sizeAllowed(static_cast<uint64_t>(w), static_cast<uint64_t>(h))) return nullptr;
  uikit::Bitmap src = image.bitmap();
  uikit::Bitmap out(static_cast<int>(w), static_cast<int>(h));
  // An image without usable pixels still gives a picture of the size asked for, not null.
  if (!src.valid()) return uikit::Image::fromBitmap(std::move(out));
  // Each output pixel takes the average of the source pixels it covers.
  for (int y = 0; y < out.height; ++y) {
    // The products are 64-bit, as row times height can exceed an int. Shrinking 10 rows to 4
    // averages rows 0-1, 2-4, 5-6 and 7-9, with no gap or overlap. When enlarging, the range may
    // be empty, and the max keeps one row: 2 rows drawn as 4 use row 0 twice, then row 1 twice.
    // Columns work alike, so `n` is never zero.
    int y0 = static_cast<int>(static_cast<int64_t>(y) * src.height / out.height);
    int y1 = std::max(y0 + 1, static_cast<int>(static_cast<int64_t>(y + 1) * src.height / out.height));
    for (int x = 0; x < out.width; ++x) {
      int x0 = static_cast<int>(static_cast<int64_t>(x) * src.width / out.width);
      int x1 = std::max(x0 + 1, static_cast<int>(static_cast<int64_t>(x + 1) * src.width / out.width));
      uint64_t sum[4] = {0, 0, 0, 0};
      for (int sy = y0; sy < y1; ++sy)
        for (int sx = x0; sx < x1; ++sx) {
          auto p = src.pixel(sx, sy);
          for (int k = 0; k < 4; ++k) sum[k] += p[k];
        }
      uint64_t n = static_cast<uint64_t>(y1 - y0) * static_cast<uint64_t>(x1 - x0);
      // Each channel, alpha included, is averaged on its own and rounded down: 255 and 0 give 127.
      out.setPixel(x, y, {static_cast<uint8_t>(sum[0] / n), static_cast<uint8_t>(sum[1] / n),
                          static_cast<uint8_t>(sum[2] / n), static_cast<uint8_t>(sum[3] / n)});
    }
  }
  return uikit::Image::fromBitmap(std::move(out));
}

std::vector<uint8_t> ImageCodec::encodePNG(const uikit::Image& image) { return encodePngBitmap(image.bitmap()); }

std::vector<uint8_t> ImageCodec::encodeJPEG(const uikit::Image& image, double quality) {
  return encodeJpegBitmap(image.bitmap(), quality);
}

}  // namespace qf::platform::media
