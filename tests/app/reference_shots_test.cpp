// Every docs/*.replay, run through the replay tool, shows exactly the screens
// committed beside it in docs/reference/<replay>/: the same shots, pixel for
// pixel. A change that alters what any screen looks like fails here.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/replay.h"

namespace tropf {
namespace {

namespace fs = std::filesystem;

// The scripts and reference pictures are read from the source tree, so TROPF_SOURCE_DIR must be
// defined by the build as a string.
const fs::path kDocs = fs::path(TROPF_SOURCE_DIR) / "docs";

// A stem such as "a" stands for both docs/a.replay and the folder docs/reference/a. Directory
// order is unspecified, so sorting keeps the order of the tests stable.
std::vector<std::string> ReplayNames() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(kDocs)) {
    if (entry.path().extension() == ".replay") names.push_back(entry.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::set<std::string> PngNames(const fs::path& dir) {
  std::set<std::string> names;
  // A missing folder counts as empty; a replay without reference pictures then fails in the
  // comparison of names instead of throwing here.
  if (!fs::is_directory(dir)) return names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() == ".png") names.insert(entry.path().filename().string());
  }
  return names;
}

struct Picture {
  unsigned width = 0, height = 0;
  // Three bytes a pixel, row after row without padding: pixel (x, y) starts at 3 * (y * width +
  // x).
  std::vector<png_byte> rgb;
};

// The PNG's pixels as 8-bit RGB; ok false when it cannot be read.
bool ReadPng(const fs::path& path, Picture& picture) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.string().c_str())) return false;
  // Reading the header fills in the file's own format, so RGB is asked for after it, and before
  // PNG_IMAGE_SIZE, which depends on the format: 640 x 480 gives 921600 bytes.
  image.format = PNG_FORMAT_RGB;
  picture.width = image.width;
  picture.height = image.height;
  picture.rgb.resize(PNG_IMAGE_SIZE(image));
  return png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr) != 0;
}

// Empty when the pictures are alike, else what differs.
std::string Difference(const Picture& want, const Picture& got) {
  std::ostringstream why;
  // The sizes must agree before the loop, which indexes the bytes of `got` by the length of
  // `want`.
  if (want.width != got.width || want.height != got.height) {
    why << got.width << " x " << got.height << " pixels instead of " << want.width << " x " << want.height;
    return why.str();
  }
  std::size_t differing = 0, first = 0;
  for (std::size_t i = 0; i < want.rgb.size(); i += 3) {
    if (!std::equal(want.rgb.begin() + static_cast<std::ptrdiff_t>(i),
                    want.rgb.begin() + static_cast<std::ptrdiff_t>(i + 3),
                    got.rgb.begin() + static_cast<std::ptrdiff_t>(i))) {
      // The old value of the counter is tested, so `first` is set once. Byte 1929 is pixel 643,
      // which in a picture 640 wide is reported as (3, 1).
      if (differing++ == 0) first = i / 3;
    }
  }
  if (differing == 0) return "";
  const auto at = [&](const Picture& p) {
    std::ostringstream rgb;
    // Without the conversion to int the stream would print the bytes as characters.
    rgb << int{p.rgb[3 * first]} << "," << int{p.rgb[3 * first + 1]} << "," << int{p.rgb[3 * first + 2]};
    return rgb.str();
  };
  why << differing << " pixels differ; the first at (" << first % want.width << ", " << first / want.width << ") is "
      << at(got) << " instead of " << at(want);
  return why.str();
}

class ReferenceShots : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override {
    out_ = fs::temp_directory_path() /
           ("tropf-reference-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" + GetParam());
    // Pictures left by an interrupted run with the same folder name would otherwise count as shots
    // of this one.
    fs::remove_all(out_);
  }
  void TearDown() override { fs::remove_all(out_); }
  fs::path out_;
};

TEST_P(ReferenceShots, EveryShotIsTheCommittedPicture) {
  const std::string script = (kDocs / (GetParam() + ".replay")).string();
  const fs::path reference = kDocs / "reference" / GetParam();
  const std::string outDir = out_.string();
  // The pointers refer to outDir and script, which must outlive the call; the count 4 passed below
  // must match this array.
  const char* argv[] = {"tropfmeister-replay", "--out", outDir.c_str(), script.c_str()};
  std::istringstream in;
  std::ostringstream out, err;
  ASSERT_EQ(ReplayMain(4, argv, in, out, err), 0) << err.str();

  const std::set<std::string> shots = PngNames(out_);
  // With no shots and no reference pictures the two sets would be equal and the test would pass
  // without comparing anything.
  ASSERT_FALSE(shots.empty()) << script << " takes no shot";
  EXPECT_EQ(shots, PngNames(reference)) << "the shots of " << script << " and the pictures in " << reference.string()
                                        << " should have the same names; commit a new shot's picture there";
  for (const std::string& name : shots) {
    Picture want, got;
    if (!ReadPng(reference / name, want)) continue;  // reported by the names above
    ASSERT_TRUE(ReadPng(out_ / name, got)) << name;
    EXPECT_EQ(Difference(want, got), "") << name;
  }
}

// GoogleTest takes letters, digits and underscores in a parameter's name, so "a-b" becomes "a_b".
// Two replays whose names differ in punctuation alone would clash.
INSTANTIATE_TEST_SUITE_P(Docs, ReferenceShots, ::testing::ValuesIn(ReplayNames()),
                         [](const ::testing::TestParamInfo<std::string>& param) {
                           std::string name = param.param;
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace tropf
