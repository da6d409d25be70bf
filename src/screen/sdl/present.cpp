/*
 * Shows the visible page in an SDL window in one of two ways and picks the way for this machine.
 * The surface way keeps a copy of the page last shown, rescales the runs of rows that differ from
 * it and passes their rectangles to SDL. The renderer way keeps no such copy: it uploads the page,
 * enlarges it by whole factors into a second texture and has that drawn smoothed to the final
 * size. The choice looks at the environment first and starts a trial renderer only if that leaves
 * hardware possible.
 */
#include "screen/sdl/present.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string_view>

#include "screen/convert.h"
#include "screen/shown_frame.h"

namespace tropf::sdl {

namespace {

// The remembered surface, size, picture and page describe what the last finished Present left in
// the window. Partial redraws build on those pixels, so whatever writes to the surface has to keep
// this record in step or call Invalidate.
class SurfacePresenter : public Presenter {
 public:
  explicit SurfacePresenter(SDL_Window* window) : window_(window) {}

  void Present(const FrameView& frame, bool squarePixels) override {
    // Asked for at each call, since SDL owns the surface and may replace it when the window
    // changes size.
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr) return;
    const bool hasPage = frame.pixels != nullptr && frame.width > 0 && frame.height > 0;
    const Picture picture =
        hasPage ? PlacePicture(surface->w, surface->h, frame.width, frame.height, squarePixels) : Picture{};
    // The address alone does not settle it: a new surface may land where the old one was, so the
    // size counts too. A picture that moved or changed size also makes the old pixels useless.
    const bool fresh = !valid_ || surface != surface_ || surface->w != w_ || surface->h != h_ || !(picture == picture_);
    bool partial = false;  // updates_ has the rectangles written
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    // Later writes stay inside the picture's rectangle, so the borders around it get their black
    // here or not at all.
    if (fresh) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    if (hasPage && picture.rect.w > 0) {
      for (std::size_t i = 0; i < colors_.size(); ++i) colors_[i] = PackColor(frame.palette[i]);
      const Uint32 f = surface->format->format;
      // Both formats hold red, green and blue in the same bits of a 32-bit pixel, so the scaler
      // can write straight into the surface.
      if (f == SDL_PIXELFORMAT_ARGB8888 || f == SDL_PIXELFORMAT_RGB888) {
        // Over the last picture, only the runs of the page's rows that changed
        // since (all of them when the size or the palette changed).
        auto* out = static_cast<std::uint32_t*>(surface->pixels);
        const auto rowBytes = static_cast<std::size_t>(frame.width);
        // A new palette changes the colours while the page's bytes stay the same, so comparing
        // rows alone would miss it.
        const bool whole = fresh || last_.width != frame.width || last_.height != frame.height ||
                           std::memcmp(frame.palette, last_.palette.data(), sizeof(Rgb) * last_.palette.size()) != 0;
        updates_.clear();
        for (int y = 0; y < frame.height;) {
          // `whole` is tested first for a reason: with another page size, the offset into the last
          // page would point at the wrong row or past its end.
          const auto same = [&](int row) {
            const std::size_t at = static_cast<std::size_t>(row) * rowBytes;
            return !whole && std::memcmp(frame.pixels + at, last_.pixels.data() + at, rowBytes) == 0;
          };
          if (same(y)) {
            ++y;
            continue;
          }
          // Neighbouring changed rows go to the scaler together. If rows 10, 11, 12 and 50
          // changed, the loop makes two calls, for 10 to 12 and for 50 to 50.
          int end = y + 1;
          while (end < frame.height && !same(end)) ++end;
          // SDL's pitch is in bytes, the scaler's in 32-bit pixels, hence the division by 4.
          const Scaler::Rows rows = scaler_.ScaleRows(frame.pixels, colors_.data(), frame.width, frame.height, picture,
                                                      out, surface->pitch / 4, y, end - 1);
          // The rows returned count from the picture's top, with both ends included. With the
          // picture at y 40, rows 20 to 25 become a rectangle at y 60, 6 high.
          if (rows.first <= rows.last) {
            updates_.push_back(
                {picture.rect.x, picture.rect.y + rows.first, picture.rect.w, rows.last - rows.first + 1});
          }
          y = end;
        }
        // With no rectangle noted, the update below falls back to the whole picture.
        partial = !updates_.empty();
        // Comes after the comparison above; noted earlier, the page would equal itself and no
        // changed row would be found.
        NoteShown(last_, frame);
      } else {
        // Another pixel format: scale into a buffer of our own and let SDL convert.
        Picture local = picture;
        // The buffer holds the picture without borders, so it starts at 0, 0 and its pitch is the
        // picture's width.
        local.rect.x = local.rect.y = 0;
        scaled_.resize(static_cast<std::size_t>(picture.rect.w) * static_cast<std::size_t>(picture.rect.h));
        scaler_.Scale(frame.pixels, colors_.data(), frame.width, frame.height, local, scaled_.data(), picture.rect.w);
        auto* target = static_cast<std::uint8_t*>(surface->pixels) + picture.rect.y * surface->pitch +
                       picture.rect.x * surface->format->BytesPerPixel;
        SDL_ConvertPixels(picture.rect.w, picture.rect.h, SDL_PIXELFORMAT_ARGB8888, scaled_.data(), picture.rect.w * 4,
                          f, target, surface->pitch);
      }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    // A fresh surface had its borders cleared as well, so the whole window goes out, not just the
    // picture.
    if (fresh || picture.rect.w <= 0) {
      SDL_UpdateWindowSurface(window_);
    } else {
      const SDL_Rect all{picture.rect.x, picture.rect.y, picture.rect.w, picture.rect.h};
      if (partial) {
        SDL_UpdateWindowSurfaceRects(window_, updates_.data(), static_cast<int>(updates_.size()));
      } else {
        SDL_UpdateWindowSurfaceRects(window_, &all, 1);
      }
    }
    // Reached only when the surface was there and could be locked. The early returns leave the old
    // record, and a pending Invalidate, for the next call.
    surface_ = surface;
    w_ = surface->w;
    h_ = surface->h;
    picture_ = picture;
    valid_ = true;
  }

  void Invalidate() override { valid_ = false; }
  PresentPath Path() const override { return PresentPath::Surface; }

 private:
  SDL_Window* window_;
  SDL_Surface* surface_ = nullptr;
  int w_ = 0, h_ = 0;
  Picture picture_{};
  bool valid_ = false;
  Scaler scaler_;
  ShownFrame last_;  // the page as the surface shows it
  // The palette as packed pixels, filled anew in each Present that has a picture to draw.
  std::array<std::uint32_t, 256> colors_{};
  std::vector<std::uint32_t> scaled_;
  std::vector<SDL_Rect> updates_;
};

// Owns the renderer it is given and both textures, but not the window. Each Present draws the
// whole output again, which is why Invalidate has nothing to do.
class RendererPresenter : public Presenter {
 public:
  explicit RendererPresenter(SDL_Renderer* renderer) : renderer_(renderer) {}
  ~RendererPresenter() override {
    // The textures go first: destroying the renderer frees its textures too, and these pointers
    // would then be stale.
    if (page_ != nullptr) SDL_DestroyTexture(page_);
    if (big_ != nullptr) SDL_DestroyTexture(big_);
    SDL_DestroyRenderer(renderer_);
  }

  void Present(const FrameView& frame, bool squarePixels) override {
    int outW = 0, outH = 0;
    // The output size is in pixels, which on a high-DPI display can be more than the window's
    // size.
    if (SDL_GetRendererOutputSize(renderer_, &outW, &outH) != 0) return;
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (frame.pixels != nullptr && frame.width > 0 && frame.height > 0) {
      const Picture picture = PlacePicture(outW, outH, frame.width, frame.height, squarePixels);
      if (Upload(frame)) {
        const SDL_Rect dst{picture.rect.x, picture.rect.y, picture.rect.w, picture.rect.h};
        // A 320 x 200 page with factors 3 and 4 becomes 960 x 800 here; the copy below then fits
        // that to the picture's rectangle.
        SDL_Texture* shown = Enlarge(frame.width * picture.factorX, frame.height * picture.factorY);
        SDL_RenderCopy(renderer_, shown != nullptr ? shown : page_, nullptr, &dst);
      }
    }
    SDL_RenderPresent(renderer_);
  }

  void Invalidate() override {}
  PresentPath Path() const override { return PresentPath::Renderer; }

 private:
  // Brings the page into its texture, made anew when the page's size changes. After a failed
  // creation page_ is null, so the next call tries again.
  bool Upload(const FrameView& frame) {
    if (page_ == nullptr || frame.width != pageW_ || frame.height != pageH_) {
      if (page_ != nullptr) SDL_DestroyTexture(page_);
      page_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, frame.width,
                                frame.height);
      if (page_ == nullptr) return false;
      SDL_SetTextureScaleMode(page_, SDL_ScaleModeNearest);
      pageW_ = frame.width;
      pageH_ = frame.height;
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(page_, nullptr, &pixels, &pitch) != 0) return false;
    // ConvertPage writes its rows without gaps. A page 322 wide needs 1288 bytes a row; if the
    // texture's pitch is 1344, the rows are converted aside and copied one by one.
    if (pitch == frame.width * 4) {
      ConvertPage(frame, static_cast<std::uint32_t*>(pixels));
    } else {
      converted_.resize(static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height));
      ConvertPage(frame, converted_.data());
      for (int y = 0; y < frame.height; ++y) {
        std::memcpy(static_cast<std::uint8_t*>(pixels) + y * pitch, converted_.data() + y * frame.width,
                    static_cast<std::size_t>(frame.width) * 4);
      }
    }
    SDL_UnlockTexture(page_);
    return true;
  }

  // The page enlarged by whole factors into a target texture that is then
  // drawn smoothed; nullptr where the renderer has no target textures.
  SDL_Texture* Enlarge(int w, int h) {
    if (!SDL_RenderTargetSupported(renderer_)) {
      // The page itself is then stretched to the final size in one step, so the smoothing has to
      // happen on it.
      SDL_SetTextureScaleMode(page_, SDL_ScaleModeLinear);
      return nullptr;
    }
    if (big_ == nullptr || w != bigW_ || h != bigH_) {
      if (big_ != nullptr) SDL_DestroyTexture(big_);
      big_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
      if (big_ == nullptr) return nullptr;
      SDL_SetTextureScaleMode(big_, SDL_ScaleModeLinear);
      bigW_ = w;
      bigH_ = h;
    }
    if (SDL_SetRenderTarget(renderer_, big_) != 0) return nullptr;
    SDL_RenderCopy(renderer_, page_, nullptr, nullptr);
    // Back to the window; otherwise the caller's copy and present would still be aimed at the
    // texture.
    SDL_SetRenderTarget(renderer_, nullptr);
    return big_;
  }

  SDL_Renderer* renderer_;
  SDL_Texture* page_ = nullptr;
  SDL_Texture* big_ = nullptr;
  int pageW_ = 0, pageH_ = 0, bigW_ = 0, bigH_ = 0;
  std::vector<std::uint32_t> converted_;
};

bool Contains(const std::string& haystack, const char* needle) {
  std::string h = haystack;
  std::string n = needle;
  // Taken as unsigned char because std::tolower is undefined for negative values other than EOF.
  std::transform(h.begin(), h.end(), h.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return h.find(n) != std::string::npos;
}

// The whole value has to match, case included; an unset variable matches nothing.
bool Named(const char* variable, std::initializer_list<std::string_view> values) {
  const char* v = std::getenv(variable);
  if (v == nullptr) return false;
  for (const std::string_view name : values) {
    if (name == v) return true;
  }
  return false;
}

// Whether graphics hardware may be there to render with, decided without
// starting any GL: a software GL asked for by the environment rules it out,
// and so does a Linux machine without a DRM render node (a GPU's driver makes
// one: /dev/dri/renderD128 and on).
bool MayHaveGraphicsHardware() {
  // Unset, empty and "0" all count as not asking for software.
  const char* software = std::getenv("LIBGL_ALWAYS_SOFTWARE");
  if (software != nullptr && *software != '\0' && std::strcmp(software, "0") != 0) return false;
  if (Named("GALLIUM_DRIVER", {"llvmpipe", "softpipe", "swr"})) return false;
  if (Named("MESA_LOADER_DRIVER_OVERRIDE", {"swrast", "kms_swrast", "llvmpipe", "softpipe"})) return false;
#if defined(__linux__)
  // With the error code given, a missing /dev/dri makes an empty listing rather than an exception,
  // and the answer is false.
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
    if (entry.path().filename().string().starts_with("renderD")) return true;
  }
  return false;
#else
  return true;
#endif
}

// Whether an accelerated renderer runs on graphics hardware, tried on a hidden
// window of its own.
bool HardwareRenderer() {
  SDL_Window* probe = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_HIDDEN);
  if (probe == nullptr) return false;
  bool hardware = false;
  if (SDL_Renderer* r = SDL_CreateRenderer(probe, -1, SDL_RENDERER_ACCELERATED)) {
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(r, &info);
    const std::string name = info.name != nullptr ? info.name : "";
    // SDL calls a GL renderer accelerated even when the driver draws on the CPU, so the driver's
    // own name decides. It can be asked here because creating the renderer made its context
    // current. No name counts as no hardware.
    if (name == "opengl" || name == "opengles2" || name == "opengles") {
      using GetString = const unsigned char* (*)(unsigned int);
      constexpr unsigned int kGlRenderer = 0x1F01;
      auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
      const unsigned char* what = getString != nullptr ? getString(kGlRenderer) : nullptr;
      const std::string gl = what != nullptr ? reinterpret_cast<const char*>(what) : "";
      hardware = !gl.empty() && !Contains(gl, "llvmpipe") && !Contains(gl, "softpipe") && !Contains(gl, "swrast") &&
                 !Contains(gl, "software") && !Contains(gl, "lavapipe");
    } else {
      hardware = name != "software" && !name.empty();
    }
    SDL_DestroyRenderer(r);
  }
  SDL_DestroyWindow(probe);
  return hardware;
}

}  // namespace

std::unique_ptr<Presenter> MakeSurfacePresenter(SDL_Window* window) {
  return std::make_unique<SurfacePresenter>(window);
}

std::unique_ptr<Presenter> MakeRendererPresenter(SDL_Window* window) {
  SDL_Renderer* r = SDL_CreateRenderer(window, -1, 0);
  if (r == nullptr) return nullptr;
  return std::make_unique<RendererPresenter>(r);
}

// Any other value of the variable is ignored, and the machine decides as if it were unset.
PresentPath ChoosePresentPath() {
  if (const char* forced = std::getenv("TROPFMEISTER_PRESENT")) {
    if (std::strcmp(forced, "renderer") == 0) return PresentPath::Renderer;
    if (std::strcmp(forced, "surface") == 0) return PresentPath::Surface;
  }
  // The probe starts a GL driver, whose threads and memory stay for the
  // program's life: only where hardware may answer it.
  return MayHaveGraphicsHardware() && HardwareRenderer() ? PresentPath::Renderer : PresentPath::Surface;
}

}  // namespace tropf::sdl
