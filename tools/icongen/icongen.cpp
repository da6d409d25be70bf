// Build-time tool: the program's icon in the sizes of the desktop's icon theme
// as PNG files, and the window's own icon as a C++ table.
//
//   tropf_icongen ICON_DIR NAME WINDOW_ICON_CPP
//
// writes ICON_DIR/<N>x<N>/apps/NAME.png for every size and WINDOW_ICON_CPP.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "icongen/icon.h"
#include "screen/convert.h"
#include "screen/headless/headless_host.h"
#include "screen/png/write_png.h"
#include "screen/screen.h"

namespace {

// Turns the icon's colour numbers into 32-bit words through its palette and writes them as C++
// source. A failed open or write sticks to the stream, so the one test at the end covers them all.
bool WriteWindowIcon(const std::string& path, const tropf::icon::Icon& icon) {
  std::vector<std::uint32_t> argb(icon.pixels.size());
  tropf::ConvertPage(icon.View(), argb.data());
  std::ofstream out(path);
  out << "// Made at build time by tropf_icongen: the window's icon, 0xAARRGGBB.\n"
      << "#include \"screen/sdl/window_icon.h\"\n\n"
      << "namespace tropf::sdl {\n\n"
      << "const int kWindowIconSize = " << icon.size << ";\n"
      << "const std::uint32_t kWindowIcon[] = {\n";
  // Each entry takes 11 characters, such as 0xFF102030, with its comma, plus the closing zero.
  char word[16];
  for (std::size_t i = 0; i < argb.size(); ++i) {
    std::snprintf(word, sizeof word, "0x%08X,", static_cast<unsigned>(argb[i]));
    // Eight entries to a line: entry 0 gets the indent, entry 7 the line break. A 64-pixel icon
    // has 4096 entries, a multiple of 8, so the closing brace starts its own line.
    out << (i % 8 == 0 ? "    " : " ") << word << (i % 8 == 7 ? "\n" : "");
  }
  out << "};\n\n}  // namespace tropf::sdl\n";
  // Flushing here brings out errors in buffered text while they can still be returned.
  return static_cast<bool>(out.flush());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: tropf_icongen ICON_DIR NAME WINDOW_ICON_CPP\n");
    return 2;
  }
  const std::filesystem::path dir = argv[1];
  const std::string name = argv[2];
  tropf::HeadlessHost host;
  tropf::StartScreenServices(host);
  for (const int size : tropf::icon::kSizes) {
    const tropf::icon::Icon icon = tropf::icon::DrawIcon(size);
    const std::string sizeName = std::to_string(size) + "x" + std::to_string(size);
    const std::filesystem::path folder = dir / sizeName / "apps";
    // Makes missing parents too, and accepts folders left by an earlier run.
    std::filesystem::create_directories(folder);
    const std::string path = (folder / (name + ".png")).string();
    if (!tropf::WritePng(path, icon.View())) {
      std::fprintf(stderr, "tropf_icongen: cannot write %s\n", path.c_str());
      return 1;
    }
    // The table is written only in the pass for this size, so kSizes must contain it.
    if (size == tropf::icon::kWindowIconSize && !WriteWindowIcon(argv[3], icon)) {
      std::fprintf(stderr, "tropf_icongen: cannot write %s\n", argv[3]);
      return 1;
    }
  }
  return 0;
}
