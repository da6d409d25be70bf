#include "screen/png/write_png.h"

#include <png.h>

#include <cstddef>
#include <cstdio>
#include <vector>

#include "screen/convert.h"

namespace tropf {

bool WritePng(const std::string& path, const FrameView& frame) {
  if (frame.pixels == nullptr || frame.palette == nullptr || frame.width <= 0 || frame.height <= 0) return false;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  bool ok = WritePng(file, frame);
  if (std::fclose(file) != 0) ok = false;
  return ok;
}

bool WritePng(std::FILE* file, const FrameView& frame) {
  if (frame.pixels == nullptr || frame.palette == nullptr || frame.width <= 0 || frame.height <= 0) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
  if (png == nullptr || info == nullptr) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  std::vector<png_byte> row(static_cast<std::size_t>(frame.width) * 3);
  bool ok = true;
  if (setjmp(png_jmpbuf(png))) {
    ok = false;
  } else {
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(frame.width), static_cast<png_uint_32>(frame.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < frame.height; ++y) {
      const std::uint8_t* src = frame.pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.width);
      for (std::size_t x = 0; x < static_cast<std::size_t>(frame.width); ++x) {
        const Rgb& c = frame.palette[src[x]];
        row[x * 3 + 0] = EightBitComponent(c.r);
        row[x * 3 + 1] = EightBitComponent(c.g);
        row[x * 3 + 2] = EightBitComponent(c.b);
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
  }
  png_destroy_write_struct(&png, &info);
  if (std::fflush(file) != 0) ok = false;
  return ok;
}

}  // namespace tropf
