/*
 * Turns pixels into rows of RGB bytes and feeds them to libpng. The overload that takes a path
 * opens and closes the file around the FrameView overload; that one and the 32-bit overload each
 * hand WriteRgbRows a lambda that fills one row. So both kinds of picture share one row buffer,
 * one error path and one final flush, and a failure reaches the caller as false.
 */
#include "screen/png/write_png.h"

#include <png.h>

#include <cstddef>
#include <cstdio>
#include <vector>

#include "screen/convert.h"

namespace tropf {

bool WritePng(const std::string& path, const FrameView& frame) {
  // Checked before fopen, since "wb" would empty an existing file even when there is nothing to
  // draw.
  if (frame.pixels == nullptr || frame.palette == nullptr || frame.width <= 0 || frame.height <= 0) return false;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  bool ok = WritePng(file, frame);
  if (std::fclose(file) != 0) ok = false;
  return ok;
}

namespace {

// Writes an 8-bit RGB PNG whose rows `row` fills (3 bytes a pixel).
template <typename Fill>
bool WriteRgbRows(std::FILE* file, int width, int height, Fill row) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (png == nullptr || info == nullptr) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  // Built before setjmp, so that a jump back from libpng does not skip its destructor.
  std::vector<png_byte> bytes(static_cast<std::size_t>(width) * 3);
  bool ok = true;
  // With no error handler given, libpng reports a failure in the calls below by jumping back here,
  // where setjmp then returns nonzero.
  if (setjmp(png_jmpbuf(png))) {
    ok = false;
  } else {
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
      row(y, bytes.data());
      png_write_row(png, bytes.data());
    }
    png_write_end(png, nullptr);
  }
  png_destroy_write_struct(&png, &info);
  // stdio may still hold the last bytes; flushing shows a full disk in the result although the
  // file stays open.
  if (std::fflush(file) != 0) ok = false;
  return ok;
}

}  // namespace

bool WritePng(std::FILE* file, const FrameView& frame) {
  if (frame.pixels == nullptr || frame.palette == nullptr || frame.width <= 0 || frame.height <= 0) return false;
  return WriteRgbRows(file, frame.width, frame.height, [&](int y, png_byte* out) {
    // Rows follow each other without padding, so row y starts y * width bytes in.
    const std::uint8_t* src = frame.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.width);
    for (std::size_t x = 0; x < static_cast<std::size_t>(frame.width); ++x) {
      const Rgb& c = frame.palette[src[x]];
      out[x * 3 + 0] = EightBitComponent(c.r);
      out[x * 3 + 1] = EightBitComponent(c.g);
      out[x * 3 + 2] = EightBitComponent(c.b);
    }
  });
}

bool WritePng(std::FILE* file, const std::uint32_t* pixels, int width, int height) {
  if (pixels == nullptr || width <= 0 || height <= 0) return false;
  return WriteRgbRows(file, width, height, [&](int y, png_byte* out) {
    const std::uint32_t* src = pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    for (std::size_t x = 0; x < static_cast<std::size_t>(width); ++x) {
      // 0xFF112233 gives 0x11, 0x22, 0x33: the casts keep the low byte and the top byte is
      // dropped.
      out[x * 3 + 0] = static_cast<png_byte>(src[x] >> 16);
      out[x * 3 + 1] = static_cast<png_byte>(src[x] >> 8);
      out[x * 3 + 2] = static_cast<png_byte>(src[x]);
    }
  });
}

}  // namespace tropf
