// Build-time generator of the program's two code page 437 fonts.
//
//   tropf_fontgen CGA.ttf VGA8.ttf out.cpp
//
// Rasterises the 8x8 set (CGA) at 8 pixels and the 8x16 set (VGA8) at 16 pixels
// with FreeType in monochrome and writes kFont8x8 and kFont8x16 (screen/font.h)
// as a C++ source file. Each glyph row is one byte, bit 7 the leftmost pixel.
//
// A glyph is placed in its cell with the baseline at the font's ascender (row 7
// of an 8x8 cell, row 12 of an 8x16 cell): its top row is ascender - bitmap_top,
// its left column bitmap_left. A code point without a glyph, or a glyph that
// does not fit its cell, stops the generator with a message and status 1.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "screen/cp437.h"

namespace {

constexpr int kCellWidth = 8;

struct Failure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

std::string Hex(unsigned v, int digits) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%0*X", digits, v);
  return buf;
}

// Owns one FreeType library handle and one face for the generator's lifetime.
class Face {
 public:
  Face(FT_Library library, const std::string& path) {
    if (FT_New_Face(library, path.c_str(), 0, &face_) != 0) {
      face_ = nullptr;
      throw Failure("cannot open font " + path);
    }
  }
  ~Face() {
    if (face_ != nullptr) FT_Done_Face(face_);
  }
  Face(const Face&) = delete;
  Face& operator=(const Face&) = delete;
  FT_Face get() const { return face_; }

 private:
  FT_Face face_ = nullptr;
};

class Library {
 public:
  Library() {
    if (FT_Init_FreeType(&library_) != 0) {
      library_ = nullptr;
      throw Failure("cannot start FreeType");
    }
  }
  ~Library() {
    if (library_ != nullptr) FT_Done_FreeType(library_);
  }
  Library(const Library&) = delete;
  Library& operator=(const Library&) = delete;
  FT_Library get() const { return library_; }

 private:
  FT_Library library_ = nullptr;
};

// Bytes that show an empty cell; every other byte must have a visible glyph.
bool IsBlankByte(int b) { return b == 0x00 || b == 0x20 || b == 0xFF; }

// Rasterises all 256 glyphs of one font into cellHeight rows each.
std::vector<std::uint8_t> Rasterise(FT_Library library, const std::string& path, int cellHeight) {
  const Face face(library, path);
  FT_Face f = face.get();
  if (FT_Select_Charmap(f, FT_ENCODING_UNICODE) != 0) throw Failure(path + ": no Unicode character map");
  if (FT_Set_Pixel_Sizes(f, 0, static_cast<FT_UInt>(cellHeight)) != 0) {
    throw Failure(path + ": cannot set a size of " + std::to_string(cellHeight) + " pixels");
  }
  // 26.6 fixed point; FreeType rounds the scaled ascender to whole pixels.
  const int baseline = static_cast<int>(f->size->metrics.ascender >> 6);
  if (baseline <= 0 || baseline > cellHeight) {
    throw Failure(path + ": ascender of " + std::to_string(baseline) + " pixels does not fit a cell of " +
                  std::to_string(cellHeight) + " rows");
  }

  std::vector<std::uint8_t> glyphs(static_cast<std::size_t>(256 * cellHeight), 0);
  for (int b = 0; b < 256; ++b) {
    if (IsBlankByte(b)) continue;
    const char32_t cp = tropf::kCp437ToUnicode[static_cast<std::size_t>(b)];
    const std::string what =
        path + ": byte 0x" + Hex(static_cast<unsigned>(b), 2) + " (U+" + Hex(static_cast<unsigned>(cp), 4) + ")";
    const FT_UInt index = FT_Get_Char_Index(f, cp);
    if (index == 0) throw Failure(what + " has no glyph");
    if (FT_Load_Glyph(f, index, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) {
      throw Failure(what + ": cannot load the glyph");
    }
    FT_GlyphSlot slot = f->glyph;
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) {
      throw Failure(what + ": cannot render the glyph");
    }
    const FT_Bitmap& bm = slot->bitmap;
    if (bm.pixel_mode != FT_PIXEL_MODE_MONO) throw Failure(what + ": not a monochrome bitmap");

    const int top = baseline - slot->bitmap_top;
    const int left = slot->bitmap_left;
    const int rows = static_cast<int>(bm.rows);
    const int width = static_cast<int>(bm.width);
    if (top < 0 || left < 0 || top + rows > cellHeight || left + width > kCellWidth) {
      throw Failure(what + ": glyph of " + std::to_string(width) + "x" + std::to_string(rows) + " at column " +
                    std::to_string(left) + ", row " + std::to_string(top) + " lies outside its " +
                    std::to_string(kCellWidth) + "x" + std::to_string(cellHeight) + " cell");
    }
    const int pitch = bm.pitch < 0 ? -bm.pitch : bm.pitch;
    bool inked = false;
    for (int r = 0; r < rows; ++r) {
      // A negative pitch means the rows are stored bottom row first.
      const unsigned char* src = bm.buffer + static_cast<std::ptrdiff_t>(bm.pitch < 0 ? rows - 1 - r : r) * pitch;
      unsigned row = 0;
      for (int x = 0; x < width; ++x) {
        if ((src[x >> 3] >> (7 - (x & 7))) & 1) row |= 0x80u >> (left + x);
      }
      glyphs[static_cast<std::size_t>(b * cellHeight + top + r)] = static_cast<std::uint8_t>(row);
      inked = inked || row != 0;
    }
    if (!inked) throw Failure(what + " renders as an empty cell");
  }
  return glyphs;
}

void WriteTable(std::ostream& out, const char* name, const std::vector<std::uint8_t>& glyphs, int cellHeight) {
  out << "const std::uint8_t " << name << "[256][" << cellHeight << "] = {\n";
  for (int b = 0; b < 256; ++b) {
    out << "    {";
    for (int r = 0; r < cellHeight; ++r) {
      out << (r == 0 ? "" : ", ") << "0x" << Hex(glyphs[static_cast<std::size_t>(b * cellHeight + r)], 2);
    }
    out << "},  // " << Hex(static_cast<unsigned>(b), 2) << "\n";
  }
  out << "};\n\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s CGA.ttf VGA8.ttf out.cpp\n", argv[0]);
    return 2;
  }
  try {
    std::vector<std::uint8_t> font8x8, font8x16;
    {
      const Library library;
      font8x8 = Rasterise(library.get(), argv[1], 8);
      font8x16 = Rasterise(library.get(), argv[2], 16);
    }
    std::ostringstream text;
    text << "// Generated by tropf_fontgen from " << argv[1] << " and " << argv[2] << ". Do not edit.\n"
         << "#include \"screen/font.h\"\n\n"
         << "namespace tropf {\n\n";
    WriteTable(text, "kFont8x8", font8x8, 8);
    WriteTable(text, "kFont8x16", font8x16, 16);
    text << "}  // namespace tropf\n";

    // Written whole or not at all, so a failed run leaves no half table behind.
    const std::string path = argv[3];
    const std::string temp = path + ".tmp";
    {
      std::ofstream out(temp, std::ios::binary | std::ios::trunc);
      out << text.str();
      out.close();
      if (!out) throw Failure("cannot write " + temp);
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) throw Failure("cannot rename " + temp + " to " + path);
  } catch (const Failure& e) {
    std::fprintf(stderr, "tropf_fontgen: %s\n", e.what());
    return 1;
  }
  return 0;
}
