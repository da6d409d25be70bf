/*
 * Decodes a whole GIF through giflib, then replays its images in stored order onto one screen
 * buffer and saves a copy of that buffer after each. A file that cannot be opened or decoded
 * yields a default Gif, whose frame list is empty. The giflib handle is closed on both paths that
 * follow a successful open.
 */
#include "support/gif_reader.h"

#include <gif_lib.h>

#include <cstring>

namespace tropf::test {

int Gif::TotalCentis() const {
  int total = 0;
  for (const GifFrame& f : frames) total += f.delayCentis;
  return total;
}

Gif ReadGif(const std::filesystem::path& path) {
  Gif out;
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (gif == nullptr) return out;
  if (DGifSlurp(gif) != GIF_OK) {
    DGifCloseFile(gif, &error);
    return out;
  }
  out.width = gif->SWidth;
  out.height = gif->SHeight;
  // giflib keeps blocks that follow the last image here; those ahead of an image hang on that
  // image and are checked in the loop below.
  for (int i = 0; i < gif->ExtensionBlockCount; ++i) {
    const ExtensionBlock& b = gif->ExtensionBlocks[i];
    if (b.Function == APPLICATION_EXT_FUNC_CODE && b.ByteCount == 11 && std::memcmp(b.Bytes, "NETSCAPE2.0", 11) == 0) {
      out.loops = true;
    }
  }
  std::vector<std::uint32_t> screen(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height), 0);
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    GraphicsControlBlock gcb{};
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    DGifSavedExtensionToGCB(gif, i, &gcb);
    // The loop block comes before the first image in the stream: giflib files it there.
    for (int e = 0; e < image.ExtensionBlockCount; ++e) {
      const ExtensionBlock& b = image.ExtensionBlocks[e];
      if (b.Function == APPLICATION_EXT_FUNC_CODE && b.ByteCount == 11 &&
          std::memcmp(b.Bytes, "NETSCAPE2.0", 11) == 0) {
        out.loops = true;
      }
    }
    const ColorMapObject* map = image.ImageDesc.ColorMap != nullptr ? image.ImageDesc.ColorMap : gif->SColorMap;
    const GifImageDesc& d = image.ImageDesc;
    for (int y = 0; y < d.Height; ++y) {
      for (int x = 0; x < d.Width; ++x) {
        const int c = image.RasterBits[y * d.Width + x];
        // Skipping leaves the pixel an earlier frame painted, or the initial 0.
        if (c == gcb.TransparentColor) continue;
        const GifColorType& rgb = map->Colors[c];
        // On a screen 10 wide, a frame at Left 2, Top 1 puts its x 3, y 0 at index 15.
        screen[static_cast<std::size_t>((d.Top + y) * out.width + d.Left + x)] =
            std::uint32_t{rgb.Red} << 16 | std::uint32_t{rgb.Green} << 8 | rgb.Blue;
      }
    }
    out.frames.push_back(
        {screen, gcb.DelayTime, image.ImageDesc.ColorMap != nullptr, d.Left, d.Top, d.Width, d.Height});
  }
  DGifCloseFile(gif, &error);
  return out;
}

}  // namespace tropf::test
