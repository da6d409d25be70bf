// Animated GIFs of the visible page with giflib.
#include "screen/gif/gif_recording.h"

#include <gif_lib.h>

#include <algorithm>

#include "screen/convert.h"

namespace tropf {

namespace {

// GIF delays are 16-bit centiseconds; a frame longer than this is split.
constexpr std::int64_t kMaxStepsPerFrame = 30000;  // 10 minutes
// 10,000,000 ns are one centisecond. The division drops any remainder, so a step has to be a whole
// number of centiseconds for playback to keep time.
constexpr int kCentisPerStep = static_cast<int>(kRecordStepNs / 10'000'000);

// Three bytes per entry, already widened to the 8 bits a GIF colour table holds. Without a palette
// all entries are black.
std::array<std::uint8_t, 768> PaletteOf(const FrameView& frame) {
  std::array<std::uint8_t, 768> p{};
  if (frame.palette == nullptr) return p;
  for (std::size_t i = 0; i < 256; ++i) {
    p[i * 3 + 0] = EightBitComponent(frame.palette[i].r);
    p[i * 3 + 1] = EightBitComponent(frame.palette[i].g);
    p[i * 3 + 2] = EightBitComponent(frame.palette[i].b);
  }
  return p;
}

// The colour number at each point of the recorded picture.
std::vector<std::uint8_t> RecordedIndices(const FrameView& frame) {
  std::vector<std::uint8_t> out(static_cast<std::size_t>(kRecordWidth) * kRecordHeight, 0);
  if (frame.pixels == nullptr || frame.width <= 0 || frame.height <= 0) return out;
  // Nearest-pixel scaling: the quotient rounds down and stays below frame.height, so no row past
  // the page is read. A page half as high as the recording has each row taken twice.
  for (int y = 0; y < kRecordHeight; ++y) {
    const std::uint8_t* row = frame.pixels + static_cast<std::size_t>(y * frame.height / kRecordHeight) *
                                                 static_cast<std::size_t>(frame.width);
    for (int x = 0; x < kRecordWidth; ++x) {
      out[static_cast<std::size_t>(y) * kRecordWidth + static_cast<std::size_t>(x)] =
          row[x * frame.width / kRecordWidth];
    }
  }
  return out;
}

// Packs each pixel as 0x00RRGGBB. Comparing these instead of colour numbers lets a palette change
// count as a change on the screen even when no pixel was redrawn.
std::vector<std::uint32_t> Colours(const std::vector<std::uint8_t>& indices,
                                   const std::array<std::uint8_t, 768>& palette) {
  std::vector<std::uint32_t> out(indices.size());
  for (std::size_t i = 0; i < indices.size(); ++i) {
    const std::size_t c = std::size_t{indices[i]} * 3;
    out[i] = std::uint32_t{palette[c]} << 16 | std::uint32_t{palette[c + 1]} << 8 | palette[c + 2];
  }
  return out;
}

// The caller owns the map and releases it with GifFreeMapObject; null when giflib cannot allocate
// it.
ColorMapObject* MapOf(const std::array<std::uint8_t, 768>& palette) {
  GifColorType colours[256];
  for (std::size_t i = 0; i < 256; ++i) colours[i] = {palette[i * 3], palette[i * 3 + 1], palette[i * 3 + 2]};
  return GifMakeMapObject(256, colours);
}

// Pixels of the frame's rectangle that the screen shows already become a
// colour number the rectangle does not use, made transparent: long runs of one
// code, which the compression makes nearly free.
void LeaveUnchangedPixels(GifRecordingFrame& f, const std::vector<std::uint32_t>& picture,
                          const std::vector<std::uint32_t>& shown) {
  if (shown.empty()) return;
  std::array<bool, 256> used{};
  for (const std::uint8_t i : f.indices) used[i] = true;
  int free = -1;
  // The search runs down from 255: a rectangle that uses only 0 to 15 gets 255.
  for (int i = 255; i >= 0 && free < 0; --i) {
    if (!used[static_cast<std::size_t>(i)]) free = i;
  }
  if (free < 0) return;
  f.transparent = free;
  for (int y = 0; y < f.h; ++y) {
    // picture and shown cover the whole recording while f.indices covers only the rectangle, hence
    // the two different offsets.
    const std::size_t at = static_cast<std::size_t>(f.y + y) * kRecordWidth + static_cast<std::size_t>(f.x);
    for (int x = 0; x < f.w; ++x) {
      if (picture[at + static_cast<std::size_t>(x)] == shown[at + static_cast<std::size_t>(x)]) {
        f.indices[static_cast<std::size_t>(y * f.w + x)] = static_cast<std::uint8_t>(free);
      }
    }
  }
}

}  // namespace

std::vector<std::uint32_t> RecordedPicture(const FrameView& frame) {
  return Colours(RecordedIndices(frame), PaletteOf(frame));
}

// Drops a recording that was not finished. Finish sets gif_ to null, so the file is not closed
// twice.
GifEncoder::~GifEncoder() {
  if (gif_ != nullptr) {
    int error = 0;
    EGifCloseFile(gif_, &error);
  }
}

// giflib's write callback. UserData is the encoder pointer given to EGifOpen, so the encoder must
// stay at the same address while a recording is open. Returning n reports that everything was
// written.
int GifEncoder::Put(GifFileType* gif, const std::uint8_t* bytes, int n) {
  auto& out = static_cast<GifEncoder*>(gif->UserData)->bytes_;
  out.insert(out.end(), bytes, bytes + n);
  return n;
}

void GifEncoder::Start() {
  if (gif_ != nullptr) Finish();
  bytes_.clear();
  int error = 0;
  gif_ = EGifOpen(this, Put, &error);
  ok_ = gif_ != nullptr;
  begun_ = false;
  shown_.clear();
  waiting_ = GifRecordingFrame{};
  // Selects GIF89a, which the delay, transparency and loop extensions need. It has to come before
  // Begin, because the screen descriptor is written together with the version header.
  if (gif_ != nullptr) EGifSetGifVersion(gif_, true);
}

// Runs once per recording, at the first sample, whose palette becomes the global colour table. ok_
// stays false after a failure, so the later calls in the chain are skipped.
void GifEncoder::Begin(const std::array<std::uint8_t, 768>& palette) {
  global_ = palette;
  ColorMapObject* map = MapOf(palette);
  ok_ = ok_ && map != nullptr && EGifPutScreenDesc(gif_, kRecordWidth, kRecordHeight, 8, 0, map) == GIF_OK;
  GifFreeMapObject(map);
  // Loop for ever.
  static const GifByteType kApp[] = "NETSCAPE2.0";
  // Sub-block number 1, then the repeat count in two bytes, low byte first; a count of 0 repeats
  // without end.
  static const GifByteType kLoop[] = {1, 0, 0};
  ok_ = ok_ && EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
        EGifPutExtensionBlock(gif_, 11, kApp) == GIF_OK && EGifPutExtensionBlock(gif_, 3, kLoop) == GIF_OK &&
        EGifPutExtensionTrailer(gif_) == GIF_OK;
  begun_ = true;
}

// Writes one finished frame: delay and transparency first, then the rectangle and its rows. A
// frame with no steps is the empty placeholder and is skipped.
void GifEncoder::Write(const GifRecordingFrame& f) {
  if (!ok_ || f.steps == 0) return;
  GraphicsControlBlock gcb{};
  // Earlier frames must stay on the screen, since later ones hold only the changed rectangle and
  // let unchanged pixels show through.
  gcb.DisposalMode = DISPOSE_DO_NOT;
  gcb.UserInputFlag = false;
  gcb.DelayTime = static_cast<int>(f.steps) * kCentisPerStep;
  gcb.TransparentColor = f.transparent >= 0 ? f.transparent : NO_TRANSPARENT_COLOR;
  GifByteType ext[4];
  const auto n = static_cast<int>(EGifGCBToExtension(&gcb, ext));
  // A frame carries its own colour table only when its palette differs from the global one, which
  // saves 768 bytes otherwise.
  ColorMapObject* local = f.palette == global_ ? nullptr : MapOf(f.palette);
  ok_ = EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, n, ext) == GIF_OK &&
        EGifPutImageDesc(gif_, f.x, f.y, f.w, f.h, false, local) == GIF_OK;
  if (local != nullptr) GifFreeMapObject(local);
  for (int y = 0; ok_ && y < f.h; ++y) {
    ok_ = EGifPutLine(gif_, const_cast<GifPixelType*>(f.indices.data() + static_cast<std::size_t>(y * f.w)), f.w) ==
          GIF_OK;
  }
}

// Takes one sample lasting the given steps. The delay precedes the pixels in the file and is known
// only once the picture changes, so the newest frame is held in waiting_. An unchanged sample just
// lengthens it; a changed one writes it out and takes its place.
void GifEncoder::Add(const FrameView& frame, std::int64_t steps) {
  if (gif_ == nullptr || steps <= 0) return;
  const std::vector<std::uint8_t> indices = RecordedIndices(frame);
  const std::array<std::uint8_t, 768> palette = PaletteOf(frame);
  std::vector<std::uint32_t> picture = Colours(indices, palette);
  if (!begun_) Begin(palette);

  // The rectangle that changed on the screen.
  int x0 = kRecordWidth, y0 = kRecordHeight, x1 = -1, y1 = -1;
  // Nothing has been shown yet, so the first frame covers the whole picture.
  if (shown_.empty()) {
    x0 = y0 = 0;
    x1 = kRecordWidth - 1;
    y1 = kRecordHeight - 1;
  } else {
    for (int y = 0; y < kRecordHeight; ++y) {
      const std::uint32_t* a = picture.data() + static_cast<std::size_t>(y) * kRecordWidth;
      const std::uint32_t* b = shown_.data() + static_cast<std::size_t>(y) * kRecordWidth;
      if (std::equal(a, a + kRecordWidth, b)) continue;
      y0 = std::min(y0, y);
      y1 = y;
      for (int x = 0; x < kRecordWidth; ++x) {
        if (a[x] != b[x]) {
          x0 = std::min(x0, x);
          x1 = std::max(x1, x);
        }
      }
    }
  }
  // x1 is still -1 when no pixel differs, and the waiting frame then simply goes on.
  if (x1 >= 0) {
    // The old frame must go out before its fields are overwritten below.
    Write(waiting_);
    waiting_.x = x0;
    waiting_.y = y0;
    waiting_.w = x1 - x0 + 1;
    waiting_.h = y1 - y0 + 1;
    waiting_.indices.resize(static_cast<std::size_t>(waiting_.w) * static_cast<std::size_t>(waiting_.h));
    for (int y = 0; y < waiting_.h; ++y) {
      const std::uint8_t* src = indices.data() + static_cast<std::size_t>(y0 + y) * kRecordWidth + x0;
      std::copy(src, src + waiting_.w, waiting_.indices.begin() + static_cast<std::ptrdiff_t>(y * waiting_.w));
    }
    waiting_.palette = palette;
    waiting_.steps = 0;
    // Needs the previous picture, so it runs before shown_ is replaced.
    LeaveUnchangedPixels(waiting_, picture, shown_);
    shown_ = std::move(picture);
  }
  // The waiting frame lasts for these steps, split where a frame's delay ends.
  while (steps > 0) {
    // A new frame given 70000 steps is written at 30000 and again at 60000, and the last 10000
    // stay waiting. A frame that is exactly full is written only when more steps arrive.
    const std::int64_t take = std::min(kMaxStepsPerFrame - waiting_.steps, steps);
    waiting_.steps += take;
    steps -= take;
    if (steps > 0) {
      Write(waiting_);
      // The continuation repaints the top left pixel in its present colour, so nothing visible
      // changes while the delay goes on.
      waiting_ = GifRecordingFrame{0, 0, 1, 1, {indices[0]}, -1, palette, 0};
    }
  }
}

std::vector<std::uint8_t> GifEncoder::Finish() {
  if (gif_ == nullptr) return {};
  if (!begun_) Add(FrameView{}, 1);  // a recording with no sample: one black frame
  // The last frame is still waiting here; without this call it would be lost.
  Write(waiting_);
  int error = 0;
  // Closing appends the GIF trailer through Put, so bytes_ is complete only afterwards. If this or
  // an earlier write failed, the result is empty rather than a partial file.
  const bool closed = EGifCloseFile(gif_, &error) == GIF_OK;
  gif_ = nullptr;
  shown_.clear();
  waiting_ = GifRecordingFrame{};
  std::vector<std::uint8_t> out;
  if (ok_ && closed) out.swap(bytes_);
  bytes_.clear();
  return out;
}

}  // namespace tropf
