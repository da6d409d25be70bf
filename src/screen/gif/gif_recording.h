// Recordings as animated GIFs (giflib): frames of 2 centiseconds, a sample
// that shows the same picture as the one before lengthens that frame instead,
// each frame keeps the page's palette (a local colour table where it is not
// the first frame's), and only the rectangle that changed on the screen, after
// the palette, is stored, its unchanged pixels transparent where a colour
// number is free for that. The picture is 640 x 480: a 320 x 200 page is
// enlarged to it as the window shows it, 4:3, each pixel to a block of 2 x 2
// or 2 x 3 (no smoothing, so the page's colours stay). The animation loops.
// A library of its own, so that the screen services need no giflib.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "screen/host.h"
#include "screen/recording.h"

struct GifFileType;

namespace tropf {

inline constexpr int kRecordWidth = 640, kRecordHeight = 480;

// The frame as the recording shows it: kRecordWidth x kRecordHeight colours
// 0xRRGGBB (8 bits each). A frame with nothing to show is black.
std::vector<std::uint32_t> RecordedPicture(const FrameView& frame);

// One frame as it is written: its rectangle of the picture and how long it lasts.
struct GifRecordingFrame {
  int x = 0, y = 0, w = 0, h = 0;
  std::vector<std::uint8_t> indices;  // w * h colour numbers
  int transparent = -1;               // the colour number left for unchanged pixels, or -1
  std::array<std::uint8_t, 768> palette{};
  std::int64_t steps = 0;
};

// Builds the GIF in memory; the host writes it where it belongs.
class GifEncoder {
 public:
  GifEncoder() = default;
  ~GifEncoder();
  GifEncoder(const GifEncoder&) = delete;
  GifEncoder& operator=(const GifEncoder&) = delete;

  void Start();  // drops anything recorded before
  // The page as it is for `steps` samples (kRecordStepNs each) in a row.
  void Add(const FrameView& frame, std::int64_t steps);
  // The whole file; empty when encoding failed or nothing was started.
  std::vector<std::uint8_t> Finish();
  bool Running() const { return gif_ != nullptr; }

 private:
  static int Put(GifFileType* gif, const std::uint8_t* bytes, int n);
  void Begin(const std::array<std::uint8_t, 768>& palette);
  void Write(const GifRecordingFrame& f);

  GifFileType* gif_ = nullptr;
  std::vector<std::uint8_t> bytes_;
  bool ok_ = true;
  bool begun_ = false;
  std::array<std::uint8_t, 768> global_{};
  std::vector<std::uint32_t> shown_;  // the picture as of the frame waiting to be written
  GifRecordingFrame waiting_;
};

}  // namespace tropf
